/*
 * Helpers for the survey tests: they find result files by the end of their names and work out
 * water retention independently, as a yardstick for the program's results. File names come back
 * sorted, since a directory is listed in no fixed order. ReferenceRetention sums how far the
 * levels from ReferenceLevels stand above the inner cells. Squares are passed row by row from
 * index 1.
 */
#include "survey_test_support.h"

#include <filesystem>

namespace survey_test {

std::vector<std::string> FilesEndingIn(const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  // A folder that was never made counts as empty; the iterator would throw.
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (name.ends_with(suffix)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string OnlyFileIn(const std::string& folder, const std::string& suffix) {
  const std::vector<std::string> names = FilesIn(folder, suffix);
  // No match and several matches both give an empty string.
  return names.size() == 1 ? names[0] : std::string();
}

std::vector<int64_t> ReferenceLevels(const std::vector<int32_t>& cells, int n) {
  const int count = n * n;
  int64_t top = 0;
  for (int p = 1; p <= count; ++p) top = std::max<int64_t>(top, cells[p]);
  std::vector<int64_t> level(count + 1, 0);
  auto border = [n](int r, int c) { return r == 1 || c == 1 || r == n || c == n; };
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      const int p = (r - 1) * n + c;
      // Inner cells start at the highest number and can only sink, while border cells keep their
      // own height.
      level[p] = border(r, c) ? cells[p] : std::max<int64_t>(top, cells[p]);
    }
  for (bool changed = true; changed;) {
    changed = false;
    for (int r = 2; r < n; ++r)
      for (int c = 2; c < n; ++c) {
        const int p = (r - 1) * n + c;
        const int64_t lowest =
            std::min({level[p - 1], level[p + 1], level[p - n], level[p + n]});
        // Water sinks to the lowest neighbour's level but never below the cell itself. Passes
        // repeat until one changes nothing, since a lower level may have to travel across several
        // cells.
        const int64_t next = std::max<int64_t>(cells[p], lowest);
        if (next < level[p]) level[p] = next, changed = true;
      }
  }
  return level;
}

int64_t ReferenceRetention(const std::vector<int32_t>& cells, int n) {
  const std::vector<int64_t> level = ReferenceLevels(cells, n);
  int64_t total = 0;
  for (int r = 2; r < n; ++r)
    for (int c = 2; c < n; ++c) total += level[(r - 1) * n + c] - cells[(r - 1) * n + c];
  return total;
}

}  // namespace survey_test
