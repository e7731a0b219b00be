#include "optimizer/lake_design.h"

#include <algorithm>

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
}

void LakeDesign::Draw(rng::RandomSource& random, double minShare, double maxShare, int32_t* cells) {
  const int32_t n = order_;
  const int32_t count = n * n;
  const auto interior = [n](int32_t r, int32_t c) {
    return r > 0 && c > 0 && r < n - 1 && c < n - 1;
  };
  std::fill(inLake_.begin(), inLake_.end(), 0);
  std::fill(touching_.begin(), touching_.end(), 0);
  const int32_t inner = (n - 2) * (n - 2);
  const int32_t size = std::clamp(
      static_cast<int32_t>((minShare + (maxShare - minShare) * random.Uniform()) * inner), 1,
      inner);
  // Cell (r, c) is r * n + c + 1; the four beside it are ±1 and ±n.
  const auto add = [&](int32_t p) {
    inLake_[static_cast<size_t>(p)] = 1;
    const int32_t r = (p - 1) / n, c = (p - 1) % n;
    if (r > 0) ++touching_[static_cast<size_t>(p - n)];
    if (r < n - 1) ++touching_[static_cast<size_t>(p + n)];
    if (c > 0) ++touching_[static_cast<size_t>(p - 1)];
    if (c < n - 1) ++touching_[static_cast<size_t>(p + 1)];
  };
  // One of the (up to) four middle cells.
  const int32_t r0 = std::max(1, n / 2 - 1 + static_cast<int32_t>(random.Below(2)));
  const int32_t c0 = std::max(1, n / 2 - 1 + static_cast<int32_t>(random.Below(2)));
  add(r0 * n + c0 + 1);
  const auto weight = [&](int32_t p) -> uint32_t {
    const int32_t r = (p - 1) / n, c = (p - 1) % n;
    if (inLake_[static_cast<size_t>(p)] != 0 || !interior(r, c)) return 0;
    const uint32_t m = touching_[static_cast<size_t>(p)];
    return m * m * m;
  };
  for (int32_t grown = 1; grown < size; ++grown) {
    uint32_t total = 0;
    for (int32_t p = 1; p <= count; ++p) total += weight(p);
    if (total == 0) break;
    uint32_t pick = random.Below(total);
    for (int32_t p = 1; p <= count; ++p) {
      const uint32_t w = weight(p);
      if (pick < w) {
        add(p);
        break;
      }
      pick -= w;
    }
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
