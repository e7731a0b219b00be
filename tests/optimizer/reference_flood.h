#pragma once
// Plain references for the optimizer tests: water retention by growing the
// square from its lowest cell up (a cell's level is the first height at which
// it joins a group of cells that touches the border), and line sums counted
// directly.
#include <cstdint>
#include <vector>

namespace optimizer_test {

// cells[1..n*n], row by row.
int64_t ReferenceRetention(const std::vector<int32_t>& cells, int n);
// 1 rows, 2 columns, 4 both diagonals: the kinds of lines that all sum to
// n(n*n + 1)/2, when the cells hold 1..n*n once; -1 otherwise.
int MagicLineKinds(const std::vector<int32_t>& cells, int n);

}  // namespace optimizer_test
