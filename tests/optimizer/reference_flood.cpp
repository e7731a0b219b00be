#include "reference_flood.h"

#include <algorithm>
#include <numeric>

namespace optimizer_test {

int64_t ReferenceRetention(const std::vector<int32_t>& cells, int n) {
  const int count = n * n;
  std::vector<int> parent(count + 1), order(count);
  std::vector<bool> added(count + 1, false), drains(count + 1, false);
  std::vector<int64_t> level(count + 1, -1);
  std::iota(parent.begin(), parent.end(), 0);
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cells[a] < cells[b]; });
  auto find = [&](int p) {
    while (parent[p] != p) p = parent[p] = parent[parent[p]];
    return p;
  };
  auto border = [&](int p) {
    const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
    return r == 1 || r == n || c == 1 || c == n;
  };
  for (size_t i = 0; i < order.size();) {
    // All cells of one height join together.
    const int32_t height = cells[order[i]];
    size_t j = i;
    for (; j < order.size() && cells[order[j]] == height; ++j) {
      const int p = order[j];
      added[p] = true;
      drains[p] = border(p);
      const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
      const int neighbours[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
      for (const auto& q : neighbours) {
        if (q[0] < 1 || q[0] > n || q[1] < 1 || q[1] > n) continue;
        const int other = (q[0] - 1) * n + q[1];
        if (!added[other]) continue;
        const int a = find(p), b = find(other);
        if (a != b) {
          parent[a] = b;
          drains[b] = drains[b] || drains[a];
        }
      }
      drains[find(p)] = drains[find(p)] || border(p);
    }
    for (int p = 1; p <= count; ++p) {
      if (added[p] && level[p] < 0 && drains[find(p)]) level[p] = height;
    }
    i = j;
  }
  int64_t total = 0;
  for (int p = 1; p <= count; ++p) total += level[p] - cells[p];
  return total;
}

int MagicLineKinds(const std::vector<int32_t>& cells, int n) {
  std::vector<int32_t> sorted(cells.begin() + 1, cells.begin() + 1 + n * n);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n * n; ++i)
    if (sorted[static_cast<size_t>(i)] != i + 1) return -1;
  const int64_t sum = int64_t{n} * (int64_t{n} * n + 1) / 2;
  bool rows = true, columns = true;
  int64_t main = 0, anti = 0;
  for (int i = 0; i < n; ++i) {
    int64_t row = 0, column = 0;
    for (int j = 0; j < n; ++j) {
      row += cells[static_cast<size_t>(i * n + j + 1)];
      column += cells[static_cast<size_t>(j * n + i + 1)];
    }
    rows = rows && row == sum;
    columns = columns && column == sum;
    main += cells[static_cast<size_t>(i * n + i + 1)];
    anti += cells[static_cast<size_t>(i * n + (n - 1 - i) + 1)];
  }
  return (rows ? 1 : 0) | (columns ? 2 : 0) | (main == sum && anti == sum ? 4 : 0);
}

}  // namespace optimizer_test
