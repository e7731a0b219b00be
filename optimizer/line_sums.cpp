#include "optimizer/line_sums.h"

#include <algorithm>
#include <cstdlib>

namespace optimizer {

void LineSums::Prepare(int32_t order, MagicKind kind) {
  const int32_t n = order;
  order_ = n;
  const bool diagonals = kind != MagicKind::Semi;
  lineTotal_ = diagonals ? 2 * n + 2 : 2 * n;
  cellLines_.assign((static_cast<size_t>(n) * n + 1) * kLinesPerCell, 0);
  lineCount_.assign(static_cast<size_t>(n) * n + 1, 0);
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= n; ++c) {
      const int32_t p = (r - 1) * n + c;
      int32_t* lines = &cellLines_[static_cast<size_t>(p) * kLinesPerCell];
      uint8_t& count = lineCount_[static_cast<size_t>(p)];
      lines[count++] = r - 1;
      lines[count++] = n + c - 1;
      if (diagonals && r == c) lines[count++] = 2 * n;
      if (diagonals && r + c == n + 1) lines[count++] = 2 * n + 1;
    }
  }
  deviation_.assign(static_cast<size_t>(lineTotal_), 0);
  penalty_ = 0;
}

void LineSums::Reset(const int32_t* cells) {
  const int32_t n = order_;
  const int64_t sum = MagicSumOf(n);
  std::fill(deviation_.begin(), deviation_.end(), -sum);
  for (int32_t p = 1; p <= n * n; ++p) {
    const int32_t* lines = &cellLines_[static_cast<size_t>(p) * kLinesPerCell];
    for (int i = 0; i < lineCount_[static_cast<size_t>(p)]; ++i) {
      deviation_[static_cast<size_t>(lines[i])] += cells[p];
    }
  }
  penalty_ = 0;
  for (const int64_t d : deviation_) penalty_ += std::llabs(d);
}

}  // namespace optimizer
