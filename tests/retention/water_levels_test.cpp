#include "retention/water_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <queue>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/square_state.h"
#include "runtime/script/scripted_runtime.h"

namespace {

using Method = retention::WaterLevels::Method;

// Plain reference: interior levels start at the highest height and are
// lowered by repeated relaxation, level = max(height, lowest neighbour level),
// until a full sweep changes nothing. Border cells keep their height.
std::vector<int32_t> ReferenceLevels(int n, const std::vector<int32_t>& cells) {
  const int32_t top = *std::max_element(cells.begin() + 1, cells.end());
  std::vector<int32_t> level(cells);
  auto at = [n](int r, int c) { return (r - 1) * n + c; };
  for (int r = 2; r <= n - 1; ++r)
    for (int c = 2; c <= n - 1; ++c) level[at(r, c)] = top;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 2; r <= n - 1; ++r) {
      for (int c = 2; c <= n - 1; ++c) {
        const int p = at(r, c);
        const int32_t lowest = std::min({level[at(r - 1, c)], level[at(r + 1, c)],
                                         level[at(r, c - 1)], level[at(r, c + 1)]});
        const int32_t lowered = std::max(cells[p], std::min(level[p], lowest));
        if (lowered != level[p]) {
          level[p] = lowered;
          changed = true;
        }
      }
    }
  }
  return level;
}

int64_t ReferenceRetention(int n, const std::vector<int32_t>& cells,
                           const std::vector<int32_t>& level) {
  int64_t total = 0;
  for (int r = 2; r <= n - 1; ++r)
    for (int c = 2; c <= n - 1; ++c) total += level[(r - 1) * n + c] - cells[(r - 1) * n + c];
  return total;
}

const Method kFloodMethods[] = {Method::None, Method::WorkList, Method::Raster, Method::Buckets,
                                Method::Ranks};
constexpr int kMethodCount = static_cast<int>(Method::Ranks) + 1;

const char* MethodName(Method method) {
  switch (method) {
    case Method::None: return "automatic";
    case Method::Formula: return "formula";
    case Method::WorkList: return "work list";
    case Method::Raster: return "raster scans";
    case Method::Buckets: return "buckets";
    case Method::Ranks: return "ranks";
  }
  return "?";
}

// Parses rows of numbers separated by blanks and "/" into cells 1..n*n.
std::vector<int32_t> Grid(const std::string& text) {
  std::vector<int32_t> cells{0};
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] >= '0' && text[i] <= '9') {
      size_t used = 0;
      cells.push_back(std::stoi(text.substr(i), &used));
      i += used;
    } else {
      ++i;
    }
  }
  return cells;
}

struct WorkedExample {
  const char* name;
  int order;
  const char* cells;
  const char* levels;
  int64_t retention;
};

const WorkedExample kWorkedExamples[] = {
    {"order 3 pit", 3, "9 9 9 / 9 1 9 / 9 9 9", "9 9 9 / 9 9 9 / 9 9 9", 8},
    {"order 3 centre drains over its side neighbour", 3, "2 7 6 / 9 5 1 / 4 3 8",
     "2 7 6 / 9 5 1 / 4 3 8", 0},
    {"order 4 without inner cells", 4, "5 16 15 6 / 9 1 2 14 / 10 3 4 13 / 7 11 12 8",
     "5 16 15 6 / 9 9 9 14 / 10 9 9 13 / 7 11 12 8", 26},
    {"order 5 spills over one low border cell", 5,
     "9 9 9 9 9 / 9 1 1 1 9 / 9 1 1 1 9 / 9 1 1 1 9 / 9 9 9 2 9",
     "9 9 9 9 9 / 9 2 2 2 9 / 9 2 2 2 9 / 9 2 2 2 9 / 9 9 9 2 9", 9},
    {"order 5 high centre", 5, "9 9 9 9 9 / 9 1 1 1 9 / 9 1 9 1 9 / 9 1 1 1 9 / 9 9 9 9 9",
     "9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9", 64},
    {"no drainage across a corner", 5,
     "1 9 9 9 9 / 9 1 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9",
     "1 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9 / 9 9 9 9 9", 8},
    {"all cells equal", 6,
     "7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7",
     "7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7 / 7 7 7 7 7 7", 0},
    {"plateau at its spill height holds nothing", 5,
     "9 9 4 9 9 / 9 4 4 4 9 / 9 4 4 4 9 / 9 4 4 4 9 / 9 9 9 9 9",
     "9 9 4 9 9 / 9 4 4 4 9 / 9 4 4 4 9 / 9 4 4 4 9 / 9 9 9 9 9", 0},
    {"pit inside a plateau fills to the spill height", 6,
     "8 8 8 8 8 8 / 8 5 5 5 5 8 / 8 5 2 3 5 8 / 8 5 5 5 5 8 / 8 5 5 5 5 8 / 8 8 5 8 8 8",
     "8 8 8 8 8 8 / 8 5 5 5 5 8 / 8 5 5 5 5 8 / 8 5 5 5 5 8 / 8 5 5 5 5 8 / 8 8 5 8 8 8", 5},
    {"low border cells keep their height beside a deep interior", 4,
     "0 1 0 1 / 1 9 9 0 / 0 9 9 1 / 1 0 1 0", "0 1 0 1 / 1 9 9 0 / 0 9 9 1 / 1 0 1 0", 0},
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, LevelsAndRetention) {
  const WorkedExample& example = GetParam();
  const std::vector<int32_t> cells = Grid(example.cells);
  const std::vector<int32_t> expected = Grid(example.levels);
  ASSERT_EQ(cells.size(), static_cast<size_t>(example.order * example.order + 1));
  ASSERT_EQ(expected.size(), cells.size());
  // Each method on the square as given and on the square stretched by the
  // strictly increasing map h -> h * 10^8 + 7, whose span is far beyond the
  // cell count (so height buckets give way to ranks); the levels map the same way.
  const bool flat =
      std::all_of(cells.begin() + 1, cells.end(), [&](int32_t h) { return h == cells[1]; });
  for (int32_t scale : {1, 100000000}) {
    const int32_t offset = scale == 1 ? 0 : 7;
    std::vector<int32_t> stretched(cells.size(), 0);
    for (size_t p = 1; p < cells.size(); ++p) stretched[p] = cells[p] * scale + offset;
    for (Method method : kFloodMethods) {
      retention::WaterLevels levels;
      levels.ForceMethod(method);
      levels.Prepare(example.order, offset, 16 * scale + offset);
      levels.ComputeWaterLevels(stretched.data());
      Method used = method;
      if (example.order == 3) {
        used = Method::Formula;
      } else if (method == Method::Buckets && scale > 1 && !flat) {
        used = Method::Ranks;
      }
      if (method != Method::None) {
        EXPECT_EQ(levels.LastMethod(), used);
      }
      for (size_t p = 1; p < cells.size(); ++p) {
        EXPECT_EQ(levels.WaterLevel[p], expected[p] * scale + offset)
            << "cell " << p << ", scale " << scale << ", " << MethodName(method);
      }
      EXPECT_EQ(levels.SquareRetention(), example.retention * scale) << MethodName(method);
      EXPECT_EQ(levels.SquareRetention(stretched.data()), example.retention * scale);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Retention, WorkedExamples, ::testing::ValuesIn(kWorkedExamples),
                         [](const auto& test) {
                           std::string name;
                           for (const char* s = test.param.name; *s; ++s)
                             name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                           return name;
                         });

// Squares of the survey's number modes, drawn with the test's own generator.
enum class Numbers { RandomSmallRange, RandomMillion, WideTies, DistinctWide, Consecutive };

struct RandomSquare {
  int32_t low;
  int32_t high;
  std::vector<int32_t> cells;
};

RandomSquare MakeSquare(std::mt19937_64& gen, int n, Numbers numbers) {
  const int cellCount = n * n;
  RandomSquare square;
  square.cells.assign(cellCount + 1, 0);
  switch (numbers) {
    case Numbers::RandomSmallRange: {
      // Few distinct heights: plateaus and ties everywhere.
      const int32_t range = 1 + static_cast<int32_t>(gen() % 6);
      square.low = static_cast<int32_t>(gen() % 3);
      square.high = square.low + range - 1;
      for (int p = 1; p <= cellCount; ++p)
        square.cells[p] = square.low + static_cast<int32_t>(gen() % range);
      break;
    }
    case Numbers::RandomMillion:
      square.low = 1;
      square.high = 1000000;
      for (int p = 1; p <= cellCount; ++p) square.cells[p] = 1 + static_cast<int32_t>(gen() % 1000000);
      break;
    case Numbers::WideTies:
      // Few heights spread far apart: ties that the ranking must order.
      square.low = 0;
      square.high = 7 * 131071 + 1;
      for (int p = 1; p <= cellCount; ++p)
        square.cells[p] = static_cast<int32_t>(gen() % 8) * 131071 + static_cast<int32_t>(gen() % 2);
      break;
    case Numbers::DistinctWide: {
      square.low = 0;
      square.high = 2000000000;
      std::unordered_set<int32_t> used;
      for (int p = 1; p <= cellCount;) {
        const int32_t v = static_cast<int32_t>(gen() % 2000000001u);
        if (used.insert(v).second) square.cells[p++] = v;
      }
      break;
    }
    case Numbers::Consecutive:
      square.low = static_cast<int32_t>(gen() % 5);
      square.high = square.low + cellCount - 1;
      std::iota(square.cells.begin() + 1, square.cells.end(), square.low);
      std::shuffle(square.cells.begin() + 1, square.cells.end(), gen);
      break;
  }
  return square;
}

struct SweepCase {
  const char* name;
  Numbers numbers;
  uint64_t seed;
};

const SweepCase kSweepCases[] = {
    {"RandomSmallRange", Numbers::RandomSmallRange, 11},
    {"RandomMillion", Numbers::RandomMillion, 12},
    {"WideTies", Numbers::WideTies, 15},
    {"DistinctWide", Numbers::DistinctWide, 13},
    {"Consecutive", Numbers::Consecutive, 14},
};

class AgainstReference : public ::testing::TestWithParam<SweepCase> {};

// Thousands of seeded squares of orders 3..60; one engine per order is
// reused over many squares, as in a survey run.
TEST_P(AgainstReference, SameLevelsOnSeededSquares) {
  const SweepCase& sweep = GetParam();
  std::mt19937_64 gen(sweep.seed);
  int used[kMethodCount] = {};  // squares flooded by each Method
  for (int n = 3; n <= 60; ++n) {
    const int squares = n <= 12 ? 60 : 20;
    RandomSquare first = MakeSquare(gen, n, sweep.numbers);
    retention::WaterLevels levels[std::size(kFloodMethods)];
    for (size_t m = 0; m < std::size(kFloodMethods); ++m) {
      levels[m].ForceMethod(kFloodMethods[m]);
      levels[m].Prepare(n, first.low, first.high);
    }
    for (int s = 0; s < squares; ++s) {
      const RandomSquare square = s == 0 ? first : MakeSquare(gen, n, sweep.numbers);
      const std::vector<int32_t> expected = ReferenceLevels(n, square.cells);
      const int64_t retention = ReferenceRetention(n, square.cells, expected);
      for (retention::WaterLevels& engine : levels) {
        engine.ComputeWaterLevels(square.cells.data());
        ++used[static_cast<int>(engine.LastMethod())];
        ASSERT_EQ(engine.WaterLevel, expected)
            << "order " << n << ", square " << s << ", " << MethodName(engine.LastMethod());
        ASSERT_EQ(engine.SquareRetention(), retention) << "order " << n << ", square " << s;
      }
    }
  }
  EXPECT_GT(used[static_cast<int>(Method::Formula)], 0);
  EXPECT_GT(used[static_cast<int>(Method::WorkList)], 0);
  EXPECT_GT(used[static_cast<int>(Method::Raster)], 0);
  EXPECT_GT(used[static_cast<int>(Method::Ranks)], 0);
  // Height buckets serve every square whose heights span a few times N or less.
  if (sweep.numbers == Numbers::RandomSmallRange || sweep.numbers == Numbers::Consecutive) {
    EXPECT_GT(used[static_cast<int>(Method::Buckets)], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Retention, AgainstReference, ::testing::ValuesIn(kSweepCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Heights far outside the declared range, and the extremes of int32, still
// give the exact levels: the queue is chosen from the square itself.
TEST(WaterLevelsRange, CellsOutsideTheDeclaredRange) {
  std::mt19937_64 gen(7);
  struct Case {
    int n;
    int32_t low, high;            // declared
    int32_t cellLow, cellHigh;    // drawn
  };
  const Case cases[] = {
      {6, 1000, 1035, 0, 35},            // search numbers 0..N-1 below LowNumber
      {9, 0, 80, 0, 500000},             // far above HighNumber
      {7, 0, 10, INT32_MAX - 3, INT32_MAX},
      {8, 0, INT32_MAX, 0, INT32_MAX},   // span of 2^31 - 1: ranked
  };
  for (const Case& c : cases) {
    retention::WaterLevels levels;
    levels.Prepare(c.n, c.low, c.high);
    for (int s = 0; s < 50; ++s) {
      std::vector<int32_t> cells(c.n * c.n + 1, 0);
      std::uniform_int_distribution<int32_t> draw(c.cellLow, c.cellHigh);
      for (size_t p = 1; p < cells.size(); ++p) cells[p] = draw(gen);
      if (s % 2 == 0) {  // make sure both extremes occur
        cells[1] = c.cellLow;
        cells[c.n * c.n] = c.cellHigh;
      }
      levels.ComputeWaterLevels(cells.data());
      ASSERT_EQ(levels.WaterLevel, ReferenceLevels(c.n, cells)) << "order " << c.n;
    }
  }
}

// Orders beyond 255 no longer fit the 16-bit flood arrays; the 32-bit ones
// give the same levels on height buckets and on ranks (heights up to a
// million are ranked in two digits packed beside 17-bit cell numbers, wider
// ones in 64-bit records).
TEST(WaterLevelsRange, OrdersBeyondSixteenBitIndices) {
  std::mt19937_64 gen(21);
  const int n = 260;
  for (Numbers numbers : {Numbers::Consecutive, Numbers::RandomMillion, Numbers::DistinctWide}) {
    const RandomSquare square = MakeSquare(gen, n, numbers);
    retention::WaterLevels levels;
    levels.Prepare(n, square.low, square.high);
    levels.ComputeWaterLevels(square.cells.data());
    EXPECT_EQ(levels.LastMethod(),
              numbers == Numbers::Consecutive ? Method::Buckets : Method::Ranks);
    const std::vector<int32_t> expected = ReferenceLevels(n, square.cells);
    EXPECT_EQ(levels.WaterLevel, expected);
    EXPECT_EQ(levels.SquareRetention(), ReferenceRetention(n, square.cells, expected));
  }
}

// Textbook priority flood on a binary heap: the reference for the large
// squares, where the relaxation above would take thousands of sweeps.
std::vector<int32_t> HeapReferenceLevels(int n, const std::vector<int32_t>& cells) {
  using Entry = std::pair<int32_t, int>;  // (level, cell)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  std::vector<int32_t> level(cells);
  std::vector<char> reached(cells.size(), 0);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      if (r != 1 && r != n && c != 1 && c != n) continue;
      const int p = (r - 1) * n + c;
      reached[p] = 1;
      queue.push({cells[p], p});
    }
  }
  while (!queue.empty()) {
    const auto [z, p] = queue.top();
    queue.pop();
    const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
    for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      if (r + dr < 1 || r + dr > n || c + dc < 1 || c + dc > n) continue;
      const int q = p + dr * n + dc;
      if (reached[q]) continue;
      reached[q] = 1;
      level[q] = std::max(cells[q], z);
      queue.push({level[q], q});
    }
  }
  return level;
}

// Wide heights of a large square: up to four million they are sorted in two
// digits beside 19-bit cell numbers and flooded on the heights themselves,
// wider ones are ranked in 64-bit records and flooded on ranks.
TEST(WaterLevelsRange, LargeSquaresOfWideHeights) {
  std::mt19937_64 gen(23);
  const int n = 600;
  for (int32_t high : {4000000, 2000000000}) {
    std::vector<int32_t> cells(n * n + 1, 0);
    std::uniform_int_distribution<int32_t> draw(0, high);
    for (size_t p = 1; p < cells.size(); ++p) cells[p] = draw(gen);
    retention::WaterLevels levels;
    levels.Prepare(n, 0, high);
    levels.ComputeWaterLevels(cells.data());
    EXPECT_EQ(levels.LastMethod(), Method::Ranks);
    EXPECT_EQ(levels.WaterLevel, HeapReferenceLevels(n, cells)) << "heights up to " << high;
  }
}

enum class Shape { Staircase, Permutation, WideRandom, Plateaus };

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::Staircase: return "staircase";
    case Shape::Permutation: return "permutation";
    case Shape::WideRandom: return "wide random";
    case Shape::Plateaus: return "plateaus";
  }
  return "?";
}

// Staircase: walls of 9 and one corridor of 0 that leaves the border at the
// single low border cell (row 1, column n-1, height 1) and steps down and left
// in turn, one cell at a time. Every step against the direction of the last
// raster scan waits for the next scan, so from order 13 up the corridor needs
// more scans than the cap allows. Plateaus: 4 x 4 blocks of one random height
// 0..5, so pits and spills are whole areas of equal heights.
std::vector<int32_t> ShapedSquare(std::mt19937_64& gen, int n, Shape shape) {
  const int cellCount = n * n;
  std::vector<int32_t> cells(cellCount + 1, 0);
  auto at = [n](int r, int c) { return (r - 1) * n + c; };
  switch (shape) {
    case Shape::Staircase: {
      std::fill(cells.begin() + 1, cells.end(), 9);
      cells[at(1, n - 1)] = 1;
      int r = 2, c = n - 1;
      cells[at(r, c)] = 0;
      while (r < n - 1 && c > 2) {
        cells[at(++r, c)] = 0;
        cells[at(r, --c)] = 0;
      }
      break;
    }
    case Shape::Permutation:
      std::iota(cells.begin() + 1, cells.end(), 1);
      std::shuffle(cells.begin() + 1, cells.end(), gen);
      break;
    case Shape::WideRandom:
      for (int p = 1; p <= cellCount; ++p) cells[p] = static_cast<int32_t>(gen() % 2000000001u);
      break;
    case Shape::Plateaus: {
      const int blocks = (n + 3) / 4;
      std::vector<int32_t> block(static_cast<size_t>(blocks * blocks));
      for (int32_t& h : block) h = static_cast<int32_t>(gen() % 6);
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) cells[at(r, c)] = block[((r - 1) / 4) * blocks + (c - 1) / 4];
      break;
    }
  }
  return cells;
}

// Every method forced, one engine per method and order reused over all the
// shapes (the staircase first, so a fallback is followed by raster squares),
// each compared with the heap flood. The method that ran is checked as well:
// raster scans serve orders 5 to 95 unless the staircase exceeds their cap,
// and the square is then flooded with the queue its heights call for; orders
// 3 and 4 have their formulas.
TEST(WaterLevelsMethods, EveryMethodMatchesTheHeapFlood) {
  std::mt19937_64 gen(31);
  const Shape shapes[] = {Shape::Staircase, Shape::Permutation, Shape::WideRandom,
                          Shape::Plateaus};
  for (int n : {3, 4, 25, 26, 95, 96, 255, 256, 1000}) {
    retention::WaterLevels engines[std::size(kFloodMethods)];
    for (size_t m = 0; m < std::size(kFloodMethods); ++m) {
      engines[m].ForceMethod(kFloodMethods[m]);
      engines[m].Prepare(n, 0, 2000000000);
    }
    for (Shape shape : shapes) {
      const std::vector<int32_t> cells = ShapedSquare(gen, n, shape);
      const std::vector<int32_t> expected = HeapReferenceLevels(n, cells);
      const int64_t retention = ReferenceRetention(n, cells, expected);
      const bool wide = shape == Shape::WideRandom;
      const Method flood = wide ? Method::Ranks : Method::Buckets;
      const bool rasterSettles =
          n <= retention::RasterLevels::kMaxOrder && !(shape == Shape::Staircase && n >= 13);
      for (size_t m = 0; m < std::size(kFloodMethods); ++m) {
        const Method method = kFloodMethods[m];
        // The sorted work list inserts in time proportional to its length;
        // it only ever serves orders up to 12.
        if (method == Method::WorkList && n > 256) continue;
        retention::WaterLevels& engine = engines[m];
        engine.ComputeWaterLevels(cells.data());
        Method used = method;
        if (n == 3 || (n == 4 && method == Method::None)) {
          used = Method::Formula;
        } else if (method == Method::None || method == Method::Raster) {
          used = rasterSettles ? Method::Raster : flood;
        } else if (method == Method::Buckets) {
          used = flood;
        }
        const std::string where = std::string("order ") + std::to_string(n) + ", " +
                                  ShapeName(shape) + ", " + MethodName(method);
        EXPECT_EQ(engine.LastMethod(), used) << where << " ran " << MethodName(engine.LastMethod());
        ASSERT_EQ(engine.WaterLevel, expected) << where;
        EXPECT_EQ(engine.SquareRetention(), retention) << where;
      }
    }
  }
}

// The scans from bounds: any start at least the levels settles on the
// levels (from the levels themselves in the two scans that confirm them),
// with the bounds and the levels in one array as the level tracker keeps
// them; a start whose drainage winds beyond the cap is refused and leaves
// the levels as they were.
TEST(RasterLevels, FromAnyUpperBoundSettleOnTheLevels) {
  std::mt19937_64 gen(37);
  for (const int n : {5, 12, 30}) {
    retention::RasterLevels raster;
    raster.Prepare(n);
    for (const Shape shape : {Shape::Permutation, Shape::WideRandom, Shape::Plateaus}) {
      const std::vector<int32_t> cells = ShapedSquare(gen, n, shape);
      const std::vector<int32_t> expected = HeapReferenceLevels(n, cells);
      const std::string where = std::string("order ") + std::to_string(n) + ", " + ShapeName(shape);
      std::vector<int32_t> level = expected;
      ASSERT_TRUE(raster.ComputeLevelsBelow(cells.data(), level.data(), level.data(), n + 8));
      EXPECT_EQ(level, expected) << where << ", from the levels";
      EXPECT_EQ(raster.LastScans(), 2) << where;
      // Some levels raised, up to the highest height, and the border left wrong.
      const int32_t top = *std::max_element(cells.begin() + 1, cells.end());
      for (size_t p = 1; p < level.size(); ++p) {
        if (gen() % 3 == 0) level[p] = std::max(level[p], static_cast<int32_t>(gen() % (top + 1u)));
        if (gen() % 5 == 0) level[p] = INT32_MAX;
      }
      level[1] = INT32_MAX;
      ASSERT_TRUE(raster.ComputeLevelsBelow(cells.data(), level.data(), level.data(), n + 8));
      EXPECT_EQ(level, expected) << where << ", from raised levels";
    }
  }
  // The staircase's corridor needs more scans than a cap of 4 from above.
  const int n = 16;
  std::mt19937_64 unused(1);
  const std::vector<int32_t> stairs = ShapedSquare(unused, n, Shape::Staircase);
  retention::RasterLevels raster;
  raster.Prepare(n);
  std::vector<int32_t> level(stairs.size(), INT32_MAX);
  std::vector<int32_t> before = level;
  EXPECT_FALSE(raster.ComputeLevelsBelow(stairs.data(), level.data(), level.data(), 4));
  EXPECT_EQ(level, before);
}

// Keys 0..N-1 are swept only when each occurs once. A permutation with some
// keys moved one up and as many one down keeps its span and its sum but has
// repeated keys; it must be flooded on the buckets all the same. Each engine
// first floods a true permutation, so levels left over from it would show.
TEST(WaterLevelsMethods, RepeatedKeysThatLookLikeAPermutation) {
  std::mt19937_64 gen(41);
  for (int n : {5, 26, 100, 256}) {
    const int cellCount = n * n;
    for (Method method : {Method::None, Method::Buckets}) {
      retention::WaterLevels levels;
      levels.ForceMethod(method);
      levels.Prepare(n, 0, cellCount - 1);
      for (int s = 0; s < 6; ++s) {
        std::vector<int32_t> cells(cellCount + 1, 0);
        std::iota(cells.begin() + 1, cells.end(), 0);
        std::shuffle(cells.begin() + 1, cells.end(), gen);
        if (s > 0) {
          // Cells holding 1..N-3 are moved, so 0 and N-1 stay in place.
          std::vector<int> movable;
          for (int p = 1; p <= cellCount; ++p)
            if (cells[p] >= 1 && cells[p] <= cellCount - 3) movable.push_back(p);
          std::shuffle(movable.begin(), movable.end(), gen);
          const int pairs = std::min<int>(static_cast<int>(movable.size()) / 2, 1 + cellCount / 50);
          for (int i = 0; i < pairs; ++i) {
            ++cells[movable[2 * i]];
            --cells[movable[2 * i + 1]];
          }
        }
        levels.ComputeWaterLevels(cells.data());
        const std::vector<int32_t> expected = HeapReferenceLevels(n, cells);
        const std::string where = "order " + std::to_string(n) + ", square " + std::to_string(s) +
                                  ", " + MethodName(method);
        if (n > retention::RasterLevels::kMaxOrder || method == Method::Buckets) {
          EXPECT_EQ(levels.LastMethod(), Method::Buckets) << where;
        }
        ASSERT_EQ(levels.WaterLevel, expected) << where;
        EXPECT_EQ(levels.SquareRetention(), ReferenceRetention(n, cells, expected)) << where;
      }
    }
  }
}

// Prepared from the square's options before each square, the engine follows a
// change of order, and SquareRetention reads the cells it was last given.
TEST(WaterLevelsOptions, FollowsTheSquaresOptions) {
  rt::ScriptedRuntime runtime;
  core::SquareState square(runtime);
  retention::WaterLevels levels;
  std::mt19937_64 gen(3);
  for (int n : {5, 5, 12, 3, 7}) {
    square.Order = n;
    square.CellCount = n * n;
    square.LowNumber = 1;
    square.HighNumber = n * n;
    square.Cells.assign(n * n + 1, 0);
    std::iota(square.Cells.begin() + 1, square.Cells.end(), 1);
    std::shuffle(square.Cells.begin() + 1, square.Cells.end(), gen);
    levels.Prepare(square.Options());
    levels.ComputeWaterLevels(square.Cells.data());
    EXPECT_EQ(levels.PreparedOrder(), n);
    const std::vector<int32_t> expected = ReferenceLevels(n, square.Cells);
    EXPECT_EQ(levels.WaterLevel, expected) << "order " << n;
    EXPECT_EQ(levels.SquareRetention(), ReferenceRetention(n, square.Cells, expected));
  }
}

}  // namespace
