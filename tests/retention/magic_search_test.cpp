#include "retention/magic_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/square_state.h"
#include "runtime/script/scripted_runtime.h"

namespace {

// A runtime, a square of order n and the survey's two counters.
struct SearchFixture {
  explicit SearchFixture(int n, uint64_t seed) : square(runtime), search(square, count, done) {
    runtime.SeedRandom(seed);
    square.Order = n;
    square.CellCount = n * n;
    square.LowNumber = 1;
    square.HighNumber = n * n;
    square.NumberMode = 2;
    square.MagicLines = 7;
    square.Cells.assign(n * n + 1, 0);
    search.CreateArrays();
  }

  // NumberFree is 1 exactly on 0..N-1 and CellUses is all 0.
  ::testing::AssertionResult AtRest() const {
    const int32_t cellCount = square.CellCount;
    const int32_t bound = search.NumberFree.Bound();
    for (int32_t v = -bound; v <= bound; ++v) {
      const int expected = (v >= 0 && v <= cellCount - 1) ? 1 : 0;
      if (search.NumberFree[v] != expected)
        return ::testing::AssertionFailure() << "NumberFree[" << v << "] = " << int{search.NumberFree[v]};
    }
    for (int32_t p = 1; p <= cellCount; ++p) {
      if (search.CellUses[p] != 0)
        return ::testing::AssertionFailure() << "CellUses[" << p << "] = " << int{search.CellUses[p]};
    }
    return ::testing::AssertionSuccess();
  }

  rt::ScriptedRuntime runtime;
  core::SquareState square;
  int64_t count = 0;
  int64_t done = 0;
  retention::MagicSearch search;
};

// The square in Cells is a permutation of 0..N-1 whose rows, columns and
// both diagonals all add up to `sum`.
::testing::AssertionResult IsMagicPermutation(int n, const std::vector<int32_t>& cells, int sum) {
  const int cellCount = n * n;
  std::vector<int32_t> sorted(cells.begin() + 1, cells.begin() + 1 + cellCount);
  std::sort(sorted.begin(), sorted.end());
  for (int v = 0; v < cellCount; ++v) {
    if (sorted[v] != v) return ::testing::AssertionFailure() << "not a permutation of 0..N-1";
  }
  auto at = [&](int r, int c) { return cells[(r - 1) * n + c]; };
  int diagonal = 0, anti = 0;
  for (int i = 1; i <= n; ++i) {
    int row = 0, column = 0;
    for (int j = 1; j <= n; ++j) {
      row += at(i, j);
      column += at(j, i);
    }
    if (row != sum) return ::testing::AssertionFailure() << "row " << i << " adds up to " << row;
    if (column != sum)
      return ::testing::AssertionFailure() << "column " << i << " adds up to " << column;
    diagonal += at(i, i);
    anti += at(i, n + 1 - i);
  }
  if (diagonal != sum) return ::testing::AssertionFailure() << "diagonal adds up to " << diagonal;
  if (anti != sum) return ::testing::AssertionFailure() << "anti-diagonal adds up to " << anti;
  return ::testing::AssertionSuccess();
}

struct OrderCase {
  int n;
  int sum;        // n(N - 1)/2
  int64_t count;  // squares to find
};

const OrderCase kOrders[] = {{4, 30, 300}, {5, 60, 120}, {6, 105, 40}, {7, 168, 12}, {8, 252, 3}};

class SearchByOrder : public ::testing::TestWithParam<OrderCase> {};

// Every counted square is magic in all 2n + 2 lines, counted once, and found
// with every line placed exactly once: an interior cell is then used by its
// row, its column and the diagonals through it (the centre of an odd order by
// four lines, so it was drawn once and reused).
TEST_P(SearchByOrder, CountsOnlyMagicSquares) {
  const OrderCase& order = GetParam();
  const int n = order.n;
  SearchFixture f(n, 1000 + n);
  f.count = order.count;
  int64_t found = 0;
  f.search.OnSquareFound = [&] {
    ++found;
    ASSERT_EQ(f.done, found);
    ASSERT_LE(f.done, f.count);
    ASSERT_TRUE(IsMagicPermutation(n, f.square.Cells, order.sum)) << "square " << found;
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        const bool interior = r > 1 && r < n && c > 1 && c < n;
        const int lines = interior ? 2 + (r == c) + (r + c == n + 1) : 0;
        ASSERT_EQ(f.search.CellUses[(r - 1) * n + c], lines) << "cell (" << r << ", " << c << ")";
      }
    }
  };
  f.search.SearchMagicSquares();
  EXPECT_EQ(found, order.count);
  EXPECT_EQ(f.done, order.count);
  EXPECT_EQ(f.square.MagicSum, order.sum);
  EXPECT_EQ(f.search.MagicSum(), order.sum);
  EXPECT_EQ(f.search.NumberFree.Bound(), order.sum);
  EXPECT_TRUE(f.AtRest());
  // One ProcessEvents after each PlaceMainDiagonal, and at least one call.
  EXPECT_GE(f.runtime.ProcessEventsCalls(), 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, SearchByOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& test) { return "Order" + std::to_string(test.param.n); });

// After every call of PlaceMainDiagonal all numbers are free again and no
// cell is in use, whether or not the call found squares.
TEST(MagicSearchState, RestoredAfterEveryMainDiagonal) {
  for (int n : {4, 5, 6}) {
    SearchFixture f(n, 77 + n);
    int64_t squares = 0;
    f.search.OnSquareFound = [&] { ++squares; };
    // Most diagonals lead to no square; go on until calls with and without
    // squares have both been seen.
    int calls = 0, emptyCalls = 0;
    while ((squares < 3 || emptyCalls < 3) && calls < 200000) {
      f.count = f.done + 1;  // stop descending once one more square is found
      const int64_t before = f.done;
      f.search.PlaceMainDiagonal();
      ++calls;
      emptyCalls += f.done == before;
      ASSERT_TRUE(f.AtRest()) << "order " << n << ", call " << calls;
    }
    EXPECT_EQ(squares, f.done);
    EXPECT_GE(squares, 3) << "order " << n;
    EXPECT_GE(emptyCalls, 3) << "order " << n;
  }
}

// SquareCount <= 0: PlaceMainDiagonal runs once (one ProcessEvents, and the
// generator advanced by exactly the draws of one main diagonal), nothing is
// counted.
TEST(MagicSearchCount, NothingCountedWithoutSquaresToFind) {
  for (int64_t wanted : {int64_t{0}, int64_t{-3}}) {
    for (int n : {4, 5, 8}) {
      SearchFixture f(n, 5 + n);
      f.count = wanted;
      f.done = 17;  // the search starts its own count
      int calls = 0;
      f.search.OnSquareFound = [&] { ++calls; };
      rng::RandomSource expected = f.runtime.Random();
      f.search.SearchMagicSquares();
      EXPECT_EQ(calls, 0);
      EXPECT_EQ(f.done, 0);
      EXPECT_EQ(f.runtime.ProcessEventsCalls(), 1);
      EXPECT_TRUE(f.AtRest());
      // The main diagonal draws its n - 2 inner numbers, each until a free one comes.
      const uint32_t cellCount = static_cast<uint32_t>(n * n);
      std::vector<bool> used(cellCount, false);
      for (int i = 0; i < n - 2; ++i) {
        uint32_t v;
        do {
          v = expected.Below(cellCount);
        } while (used[v]);
        used[v] = true;
      }
      EXPECT_EQ(f.runtime.Random().Next(), expected.Next()) << "order " << n;
    }
  }
}

// The count stops exactly at SquareCount, for small counts too.
TEST(MagicSearchCount, NeverMoreThanSquareCount) {
  for (int n : {4, 5}) {
    for (int64_t wanted : {1, 2, 5, 33}) {
      SearchFixture f(n, 300 + wanted);
      f.count = wanted;
      int64_t calls = 0;
      f.search.OnSquareFound = [&] { ++calls; };
      f.search.SearchMagicSquares();
      EXPECT_EQ(calls, wanted) << "order " << n;
      EXPECT_EQ(f.done, wanted);
      EXPECT_TRUE(f.AtRest());
    }
  }
}

// Window events are handled between two main diagonals: a key queued for
// the 5th ProcessEvents call arrives while the search runs, and a handler
// that ends the program stops the search there.
TEST(MagicSearchEvents, HandledBetweenMainDiagonals) {
  {
    SearchFixture f(4, 41);
    f.count = 400;
    std::vector<int64_t> doneAtKey;
    rt::WindowHandlers handlers;
    handlers.KeyPress = [&](int) { doneAtKey.push_back(f.done); };
    f.runtime.SetHandlers(handlers);
    f.runtime.QueueKey(rt::kEscKey, 5);
    f.search.SearchMagicSquares();
    ASSERT_EQ(doneAtKey.size(), 1u);
    EXPECT_LT(doneAtKey[0], f.count) << "the key came only after the search";
    EXPECT_EQ(f.done, f.count);
    EXPECT_GE(f.runtime.ProcessEventsCalls(), 5);
  }
  {
    SearchFixture f(5, 42);
    f.count = 1000000;
    rt::WindowHandlers handlers;
    handlers.KeyPress = [&](int) { f.runtime.EndProgram(); };
    f.runtime.SetHandlers(handlers);
    f.runtime.QueueKey(rt::kEscKey, 3);
    const rt::RunOutcome outcome = f.runtime.RunProgram([&] { f.search.SearchMagicSquares(); });
    EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram);
    EXPECT_EQ(f.runtime.ProcessEventsCalls(), 3);
    EXPECT_LT(f.done, f.count);
  }
}

// A random search: the squares found at order 4 are not all the same.
TEST(MagicSearchSampling, FindsDifferentSquares) {
  SearchFixture f(4, 99);
  f.count = 200;
  std::vector<std::vector<int32_t>> seen;
  f.search.OnSquareFound = [&] { seen.push_back(f.square.Cells); };
  f.search.SearchMagicSquares();
  std::sort(seen.begin(), seen.end());
  const auto distinct = std::unique(seen.begin(), seen.end()) - seen.begin();
  EXPECT_GT(distinct, 20);
}

}  // namespace
