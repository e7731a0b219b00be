#include <algorithm>

#include "square_test_support.h"

namespace coretest {

namespace {

int Sign(int64_t x) { return (x > 0) - (x < 0); }

// One draw of 0..k-1 from the square's generator.
int64_t Draw(const core::SquareState& s, int32_t k) { return s.Random->Below(static_cast<uint32_t>(k)); }

int64_t& At(std::vector<int64_t>& v, int64_t i) { return v[static_cast<size_t>(i)]; }
int32_t& CellAt(core::SquareState& s, int64_t i) { return s.Cells[static_cast<size_t>(i)]; }

// Rows (byRows) or columns: line `line`, position t, as a cell index.
int64_t LineCell(int64_t n, bool byRows, int64_t line, int64_t t) {
  return byRows ? (line - 1) * n + t : (t - 1) * n + line;
}

void ReferenceBalanceLines(core::SquareState& s, bool byRows) {
  const int64_t n = s.Order;
  const int64_t limit = n * n * (n / 2);
  std::vector<int64_t> diff(static_cast<size_t>(n) + 1);
  s.BalanceOk = 255;
  for (int64_t i = n; i >= 2; --i) {
    const int64_t b = s.LineOrder[static_cast<size_t>(i)];
    bool done = false;
    for (int64_t j = i - 1; j >= 1 && !done; --j) {
      const int64_t c = s.LineOrder[static_cast<size_t>(j)];
      int64_t d = -s.MagicSum;
      for (int64_t t = 1; t <= n; ++t) d += CellAt(s, LineCell(n, byRows, b, t));
      for (int64_t t = 1; t <= n; ++t) {
        const int64_t pb = LineCell(n, byRows, b, t), pc = LineCell(n, byRows, c, t);
        At(diff, t) = int64_t{CellAt(s, pb)} - CellAt(s, pc);
        if ((s.LakeFlag & 1) && (s.LakeMask[static_cast<size_t>(pb)] != 0 ||
                                 s.LakeMask[static_cast<size_t>(pc)] != 0)) {
          At(diff, t) = 0;
        }
      }
      if (s.MagicLines > 3) {
        At(diff, b) = At(diff, c) = At(diff, n + 1 - b) = At(diff, n + 1 - c) = 0;
      }
      if (d == 0) {
        done = true;
        break;
      }
      for (int64_t k = 0; k < limit && d != 0; ++k) {
        const int64_t t = Draw(s, static_cast<int32_t>(n)) + 1;
        if (Sign(At(diff, t)) == Sign(d)) {
          d -= At(diff, t);
          At(diff, t) = -At(diff, t);
          std::swap(CellAt(s, LineCell(n, byRows, b, t)), CellAt(s, LineCell(n, byRows, c, t)));
        }
      }
      if (d == 0) done = true;
    }
    if (!done) {
      s.BalanceOk = 0;
      return;
    }
  }
}

}  // namespace

void ReferenceFill(core::SquareState& s) {
  const int64_t n = s.Order, cells = s.CellCount, range = s.NumberRange, low = s.LowNumber;
  if (s.NumberMode == 0) {
    int64_t total = 0;
    for (int64_t j = 1; j <= cells; ++j) {
      CellAt(s, j) = static_cast<int32_t>(Draw(s, static_cast<int32_t>(range)) + low);
      total += CellAt(s, j);
    }
    if (s.MagicLines <= 0) return;
    while (total % n > 0) {
      const int64_t k = Draw(s, static_cast<int32_t>(cells)) + 1;
      total -= CellAt(s, k);
      CellAt(s, k) = static_cast<int32_t>(Draw(s, static_cast<int32_t>(range)) + low);
      total += CellAt(s, k);
    }
    s.MagicSum = total / n;
    return;
  }
  if (s.NumberMode != 1 && s.NumberMode != 2) return;
  std::vector<int64_t> pool(static_cast<size_t>(range) + 1);
  for (int64_t i = range - 1; i >= 0; --i) At(pool, i + 1) = low + i;
  int64_t remaining = range, total = 0;
  for (int64_t j = 1; j <= cells; ++j) {
    const int64_t k = Draw(s, static_cast<int32_t>(remaining)) + 1;
    CellAt(s, j) = static_cast<int32_t>(At(pool, k));
    total += At(pool, k);
    At(pool, k) = At(pool, remaining);
    remaining -= 1;
  }
  if (s.NumberMode == 2) {
    s.MagicSum = n * (n * n + 1) / 2 + n * (low - 1);
    return;
  }
  if (s.MagicLines <= 0) return;
  while (total % n > 0) {
    const int64_t a = Draw(s, static_cast<int32_t>(remaining)) + 1;
    const int64_t b = Draw(s, static_cast<int32_t>(cells)) + 1;
    total = total - CellAt(s, b) + At(pool, a);
    const int64_t keep = CellAt(s, b);
    CellAt(s, b) = static_cast<int32_t>(At(pool, a));
    At(pool, a) = keep;
  }
  s.MagicSum = total / n;
}

void ReferenceBalanceRows(core::SquareState& s) { ReferenceBalanceLines(s, true); }
void ReferenceBalanceColumns(core::SquareState& s) { ReferenceBalanceLines(s, false); }

void ReferenceBalanceDiagonals(core::SquareState& s) {
  const int64_t n = s.Order, cells = s.CellCount;
  const int64_t limit = n * n * (n / 2);
  const int64_t mid = (n % 2 != 0) ? n / 2 : n;
  auto mask = [&](int64_t p) { return s.LakeMask[static_cast<size_t>(p)]; };
  s.BalanceOk = 255;
  int64_t d = -s.MagicSum;
  for (int64_t p = 1; p <= cells; p += n + 1) d += CellAt(s, p);
  if (d != 0) {
    for (int64_t k = 0; k < limit && d != 0; ++k) {
      const int64_t r = Draw(s, static_cast<int32_t>(n));
      const int64_t p = r * (n + 1) + 1;
      if (mask(p) != 0) continue;
      const int64_t q0 = Draw(s, static_cast<int32_t>(cells));
      if (q0 / n == q0 % n) continue;
      const int64_t q = q0 + 1;
      if (mask(q) == 0) {
        const int64_t diff = int64_t{CellAt(s, p)} - CellAt(s, q);
        if (Sign(diff) == Sign(d)) {
          d -= diff;
          std::swap(CellAt(s, p), CellAt(s, q));
        }
      }
    }
    if (d != 0) {
      s.BalanceOk = 0;
      return;
    }
  }
  int64_t e = -s.MagicSum;
  for (int64_t r = 0; r < n; ++r) e += CellAt(s, n + r * (n - 1));
  if (e == 0) return;
  for (int64_t k = 0; k < limit && e != 0; ++k) {
    const int64_t r = Draw(s, static_cast<int32_t>(n));
    if (r == mid) continue;
    const int64_t p = r * n + n - r;
    if (mask(p) != 0) continue;
    const int64_t q0 = Draw(s, static_cast<int32_t>(cells));
    if (q0 / n == q0 % n || q0 / n + q0 % n == n - 1) continue;
    const int64_t q = q0 + 1;
    if (mask(q) == 0) {
      const int64_t diff = int64_t{CellAt(s, p)} - CellAt(s, q);
      if (Sign(diff) == Sign(e)) {
        e -= diff;
        std::swap(CellAt(s, p), CellAt(s, q));
      }
    }
  }
  if (e != 0) s.BalanceOk = 0;
}

core::LakeCuts ReferenceFillLake(core::SquareState& s) {
  const int64_t n = s.Order, cells = s.CellCount, range = s.NumberRange;
  const int64_t a = Draw(s, static_cast<int32_t>(n - 2)) + 2;
  int64_t b = Draw(s, static_cast<int32_t>(n - a)) + 2;
  const int64_t c = Draw(s, static_cast<int32_t>(n - a)) + 2;
  int64_t d = Draw(s, static_cast<int32_t>(n - std::max(b, c))) + 2;
  if (a == n - 1 && d == n - 1) d -= 1;
  if (c == n - 1 && b == n - 1) b -= 1;
  for (int64_t p = 1; p <= cells; ++p) s.LakeMask[static_cast<size_t>(p)] = 0;
  auto mark = [&](int64_t r, int64_t col) { s.LakeMask[static_cast<size_t>((r - 1) * n + col)] = 1; };
  for (int64_t col = a; col <= n - b + 1; ++col) mark(1, col);
  for (int64_t col = c; col <= n - d + 1; ++col) mark(n, col);
  for (int64_t r = a; r <= n - c + 1; ++r) mark(r, 1);
  for (int64_t r = b; r <= n - d + 1; ++r) mark(r, n);
  for (int64_t k = 0; k < a; ++k) mark(1 + k, a - k);
  for (int64_t k = 0; k < b; ++k) mark(1 + k, n - b + 1 + k);
  for (int64_t k = 0; k < c; ++k) mark(n - k, c - k);
  for (int64_t k = 0; k < d; ++k) mark(n - k, n - d + 1 + k);
  const int64_t ring = 4 * n - (a + b + c + d);
  std::vector<int64_t> pool(static_cast<size_t>(range) + 1);
  for (int64_t i = range - 1; i >= 0; --i) At(pool, i + 1) = s.LowNumber + i;
  int64_t ringLeft = ring, otherLeft = range - ring;
  for (int64_t p = 1; p <= cells; ++p) {
    if (s.LakeMask[static_cast<size_t>(p)] != 0) {
      const int64_t j = Draw(s, static_cast<int32_t>(ringLeft)) + (range - ring) + 1;
      CellAt(s, p) = static_cast<int32_t>(At(pool, j));
      At(pool, j) = At(pool, (range - ring) + ringLeft);
      ringLeft -= 1;
    } else {
      const int64_t j = Draw(s, static_cast<int32_t>(otherLeft)) + 1;
      CellAt(s, p) = static_cast<int32_t>(At(pool, j));
      At(pool, j) = At(pool, otherLeft);
      otherLeft -= 1;
    }
  }
  s.MagicSum = n * (cells + 1) / 2 + n * (s.LowNumber - 1);
  return core::LakeCuts{static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                        static_cast<int32_t>(d)};
}

}  // namespace coretest
