#include "optimizer/lake_design.h"

#include <algorithm>
#include <cmath>

namespace optimizer {

void LakeDesign::Prepare(int32_t order) {
  order_ = order;
  const size_t cells = static_cast<size_t>(order) * order + 1;
  inLake_.assign(cells, 0);
  touching_.assign(cells, 0);
  lake_.reserve(cells);
  wall_.reserve(cells);
  rest_.reserve(cells);
  middle_.reserve(cells);
  nearest_.reserve(cells);
}

void LakeDesign::Draw(rng::RandomSource& random, double minShare, double maxShare, int32_t* cells) {
  const int32_t n = order_;
  const int32_t count = n * n;
  const int32_t inner = (n - 2) * (n - 2);
  const int32_t size = std::clamp(
      static_cast<int32_t>((minShare + (maxShare - minShare) * random.Uniform()) * inner), 1,
      inner);
  // Every lake cell but those nearest the centre has a neighbour one step
  // nearer, which the lake holds too: the diamond hangs together, and a
  // centre among the interior cells keeps it off the border.
  const double middle = (n - 1) / 2.0;
  const double r0 = middle + random.Uniform() - 0.5;
  const double c0 = middle + random.Uniform() - 0.5;
  // Cell (r, c) is r * n + c + 1; the four beside it are ±1 and ±n.
  nearest_.clear();
  for (int32_t r = 1; r < n - 1; ++r)
    for (int32_t c = 1; c < n - 1; ++c)
      // The small random part puts ties in random order.
      nearest_.emplace_back(std::abs(r - r0) + std::abs(c - c0) + 1e-6 * random.Uniform(),
                            r * n + c + 1);
  const auto end = nearest_.begin() + size;  // size <= the interior cells
  std::nth_element(nearest_.begin(), end - 1, nearest_.end());
  std::fill(inLake_.begin(), inLake_.end(), 0);
  std::fill(touching_.begin(), touching_.end(), 0);
  for (auto it = nearest_.begin(); it != end; ++it) {
    const int32_t p = it->second, r = (p - 1) / n, c = (p - 1) % n;
    inLake_[static_cast<size_t>(p)] = 1;
    if (r > 0) ++touching_[static_cast<size_t>(p - n)];
    if (r < n - 1) ++touching_[static_cast<size_t>(p + n)];
    if (c > 0) ++touching_[static_cast<size_t>(p - 1)];
    if (c < n - 1) ++touching_[static_cast<size_t>(p + 1)];
  }
  lake_.clear();
  wall_.clear();
  rest_.clear();
  for (int32_t p = 1; p <= count; ++p) {
    if (inLake_[static_cast<size_t>(p)] != 0)
      lake_.push_back(p);
    else
      (touching_[static_cast<size_t>(p)] > 0 ? wall_ : rest_).push_back(p);
  }
  for (std::vector<int32_t>* part : {&lake_, &wall_, &rest_})
    random.Shuffle(part->data(), static_cast<uint32_t>(part->size()));
  int32_t low = 1;
  for (const int32_t p : lake_) cells[p] = low++;
  int32_t high = count;
  for (const int32_t p : wall_) cells[p] = high--;
  middle_.clear();
  for (int32_t v = low; v <= high; ++v) middle_.push_back(v);
  random.Shuffle(middle_.data(), static_cast<uint32_t>(middle_.size()));
  for (size_t i = 0; i < rest_.size(); ++i) cells[rest_[i]] = middle_[i];
}

}  // namespace optimizer
