#include "survey/partial_result.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace survey {

void ExtremeSquare::Take(int64_t retention, int64_t index, const int32_t* cells,
                         const int32_t* levels) {
  Retention = retention;
  Index = index;
  std::copy_n(cells, Cells.size(), Cells.begin());
  std::copy_n(levels, Levels.size(), Levels.begin());
  Fresh = true;
}

void PartialResult::Create(int32_t cellCount, int64_t topClass, int64_t classWidth) {
  const size_t cells = static_cast<size_t>(std::max(cellCount, 0)) + 1;
  for (ExtremeSquare* e : {&Min, &Max}) {
    *e = ExtremeSquare{};
    e->Cells.assign(cells, 0);
    e->Levels.assign(cells, 0);
  }
  Histogram.assign(static_cast<size_t>(std::max<int64_t>(topClass, 0)) + 1, 0);
  classWidth_ = std::max<int64_t>(classWidth, 1);
  Count = 0;
  Total = formats::ExactTotal();
  low_ = INT64_MAX;
  high_ = -1;
}

void PartialResult::MoveCountsInto(int64_t& count, formats::ExactTotal& total,
                                   std::vector<int64_t>& histogram) {
  count += Count;
  total.Add(Total);
  Count = 0;
  Total = formats::ExactTotal();
  for (int64_t k = low_; k <= high_; ++k) {
    int64_t& from = Histogram[static_cast<size_t>(k)];
    histogram[static_cast<size_t>(k)] += from;
    from = 0;
  }
  low_ = INT64_MAX;
  high_ = -1;
}

void PartialResult::MoveCountsFrom(PartialResult& other) {
  low_ = std::min(low_, other.low_);
  high_ = std::max(high_, other.high_);
  other.MoveCountsInto(Count, Total, Histogram);
  for (auto [mine, theirs, lower] : {std::tuple{&Min, &other.Min, true}, std::tuple{&Max, &other.Max, false}}) {
    if (!theirs->Fresh) continue;
    theirs->Fresh = false;
    if (mine->BeatenBy(theirs->Retention, theirs->Index, lower)) mine->Take(*theirs);
  }
}

}  // namespace survey
