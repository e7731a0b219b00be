#include "retention/line_partition_census.h"

#include <stdexcept>

namespace retention {

LinePartitionCensus::LinePartitionCensus(int order)
    : n_(order), cellCount_(order * order), magicSum_(order * (order * order + 1) / 2) {
  if (order < 4 || order > kMaxOrder) throw std::invalid_argument("line partitions: orders 4 and 5");
  all_ = (uint32_t{1} << cellCount_) - 1;
  ListLines();
  crossing_.resize(static_cast<size_t>(cellCount_));

  // Pieces: the set holding 1, then the set holding the smallest number left.
  for (const uint32_t first : linesFrom_[0]) {
    const int lowest = std::countr_zero(~first);
    for (const uint32_t second : linesFrom_[static_cast<size_t>(lowest)])
      if (!(second & first)) pieces_.push_back({first, second});
  }

  // Involutions: the pairs of 0..n-1 (and the one fixed point when n is odd).
  for (int fixed = (n_ % 2 == 1 ? 0 : -1); fixed < (n_ % 2 == 1 ? n_ : 0); ++fixed) {
    std::array<int8_t, 4> rest{};
    int k = 0;
    for (int a = 0; a < n_; ++a)
      if (a != fixed) rest[static_cast<size_t>(k++)] = static_cast<int8_t>(a);
    // The three pairings of rest[0..3]: rest[0] with rest[1], [2] or [3].
    for (int partner = 1; partner <= 3; ++partner) {
      Involution iota;
      iota.fixed = static_cast<int8_t>(fixed);
      const int8_t a = rest[0], b = rest[static_cast<size_t>(partner)];
      std::array<int8_t, 2> other{};
      int o = 0;
      for (int i = 1; i <= 3; ++i)
        if (i != partner) other[static_cast<size_t>(o++)] = rest[static_cast<size_t>(i)];
      iota.pairs = {{{a, b}, {other[0], other[1]}}};
      if (fixed >= 0) iota.image[static_cast<size_t>(fixed)] = static_cast<int8_t>(fixed);
      for (const auto& pair : iota.pairs) {
        iota.image[static_cast<size_t>(pair[0])] = pair[1];
        iota.image[static_cast<size_t>(pair[1])] = pair[0];
      }
      involutions_.push_back(iota);
    }
  }
}

// Every n-set of 1..n*n with sum M, as a bit set, listed under its smallest number.
void LinePartitionCensus::ListLines() {
  linesFrom_.assign(static_cast<size_t>(cellCount_), {});
  auto choose = [&](auto& self, int from, int left, int32_t sum, uint32_t set) -> void {
    if (left == 0) {
      if (sum == magicSum_) linesFrom_[static_cast<size_t>(std::countr_zero(set))].push_back(set);
      return;
    }
    for (int v = from; v <= cellCount_ && sum + v <= magicSum_; ++v)
      self(self, v + 1, left - 1, sum + v, set | (uint32_t{1} << (v - 1)));
  };
  choose(choose, 1, n_, 0, 0);
}

}  // namespace retention
