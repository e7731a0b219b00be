// Partial statistics merged in any order and split in any way give what one
// pass over the squares in order gives, extremes of equal retention included.
#include "survey/partial_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int32_t kCells = 4;  // 2 x 2: any cells do, the partials only copy them

struct Square {
  int64_t index, retention;
  std::vector<int32_t> cells, levels;
};

void Record(survey::PartialResult& p, const Square& s) {
  p.Record(s.index, s.retention, s.cells.data(), s.levels.data());
}

survey::PartialResult Fresh() {
  survey::PartialResult p;
  p.Create(kCells, 20, 2);
  return p;
}

void ExpectSame(const survey::PartialResult& a, const survey::PartialResult& b) {
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Total, b.Total);
  EXPECT_EQ(a.Histogram, b.Histogram);
  for (auto [x, y] : {std::pair{&a.Min, &b.Min}, std::pair{&a.Max, &b.Max}}) {
    EXPECT_EQ(x->Retention, y->Retention);
    EXPECT_EQ(x->Index, y->Index);
    EXPECT_EQ(x->Cells, y->Cells);
    EXPECT_EQ(x->Levels, y->Levels);
  }
}

TEST(PartialResult, AnySplitAndMergeOrderGivesTheSequentialResult) {
  // Few distinct retentions, so that both extremes are reached many times.
  std::mt19937_64 gen(3);
  std::vector<Square> squares;
  for (int64_t i = 0; i < 300; ++i) {
    Square s{i, static_cast<int64_t>(gen() % 6) * 7, {}, {}};
    s.cells.assign(kCells + 1, static_cast<int32_t>(i));
    s.levels.assign(kCells + 1, static_cast<int32_t>(i + 1000));
    squares.push_back(s);
  }
  survey::PartialResult sequential = Fresh();
  for (const Square& s : squares) Record(sequential, s);
  const auto firstMinimum = std::find_if(squares.begin(), squares.end(), [&](const Square& s) {
    return s.retention == sequential.Min.Retention;
  });
  ASSERT_EQ(sequential.Min.Index, firstMinimum - squares.begin());

  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    // Squares dealt to three workers in blocks of random length, each worker
    // in index order; handed on at random points, merged in random order.
    std::vector<survey::PartialResult> workers(3, Fresh()), outboxes(3, Fresh());
    survey::PartialResult merged = Fresh();
    size_t i = 0;
    while (i < squares.size()) {
      const size_t w = gen() % 3, length = 1 + gen() % 40;
      for (size_t k = 0; k < length && i < squares.size(); ++k) Record(workers[w], squares[i++]);
      if (gen() % 2) outboxes[w].MoveCountsFrom(workers[w]);
      if (gen() % 3 == 0) merged.MoveCountsFrom(outboxes[gen() % 3]);
    }
    std::vector<size_t> order(3);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), gen);
    for (size_t w : order) {
      outboxes[w].MoveCountsFrom(workers[w]);
      merged.MoveCountsFrom(outboxes[w]);
    }
    ExpectSame(merged, sequential);
    EXPECT_EQ(workers[0].Count + outboxes[0].Count, 0);
  }
}

// Counts move and leave zeros behind; extremes stay with the giver, handed on
// once.
TEST(PartialResult, MovingCountsEmptiesTheGiver) {
  survey::PartialResult a = Fresh(), b = Fresh();
  const std::vector<int32_t> cells(kCells + 1, 5), levels(kCells + 1, 6);
  a.Record(7, 13, cells.data(), levels.data());
  a.Record(8, 1, cells.data(), levels.data());
  b.MoveCountsFrom(a);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.Total, formats::ExactTotal());
  EXPECT_EQ(a.Histogram, std::vector<int64_t>(21, 0));
  EXPECT_EQ(a.Max.Index, 7);
  EXPECT_FALSE(a.Max.Fresh);
  EXPECT_EQ(b.Count, 2);
  EXPECT_EQ(b.Total, formats::ExactTotal(14));
  EXPECT_EQ(b.Histogram[a.ClassOf(13)], 1);
  EXPECT_EQ(b.Histogram[a.ClassOf(1)], 1);
  EXPECT_EQ(b.Min.Index, 8);
  EXPECT_TRUE(b.Min.Fresh);
}

}  // namespace
