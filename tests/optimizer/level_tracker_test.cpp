// The level trackers against full floods: after every exchange and every
// undo their retention (and the level tracker's levels) equal those of the
// square flooded afresh.
#include "optimizer/level_tracker.h"
#include "optimizer/level_set_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "reference_flood.h"
#include "retention/water_levels.h"
#include "rng/random_source.h"

namespace {

using Cells = std::vector<int32_t>;

Cells Shuffled(int n, rng::RandomSource& random) {
  Cells cells(static_cast<size_t>(n * n) + 1, 0);
  for (int p = 1; p <= n * n; ++p) cells[static_cast<size_t>(p)] = p;
  for (int p = n * n; p >= 2; --p) {
    std::swap(cells[static_cast<size_t>(p)], cells[1 + random.Below(static_cast<uint32_t>(p))]);
  }
  return cells;
}

// The highest numbers on the border, the rest shuffled inside: one lake over
// the whole interior, so that exchanges open and close deep basins.
Cells Bowl(int n, rng::RandomSource& random) {
  Cells cells = Shuffled(n, random);
  std::vector<int> border, inside;
  for (int p = 1; p <= n * n; ++p) {
    const int r = (p - 1) / n, c = (p - 1) % n;
    (r == 0 || c == 0 || r == n - 1 || c == n - 1 ? border : inside).push_back(p);
  }
  int value = n * n;
  for (const int p : border) cells[static_cast<size_t>(p)] = value--;
  for (const int p : inside) cells[static_cast<size_t>(p)] = value--;
  for (size_t i = inside.size(); i > 1; --i) {
    std::swap(cells[static_cast<size_t>(inside[i - 1])],
              cells[static_cast<size_t>(inside[random.Below(static_cast<uint32_t>(i))])]);
  }
  return cells;
}

void ExpectMatchesFreshFlood(const optimizer::LevelTracker& tracker, const Cells& cells, int n,
                             retention::WaterLevels& water, int step) {
  ASSERT_EQ(tracker.Heights(), cells) << "step " << step;
  water.ComputeWaterLevels(cells.data());
  for (int p = 1; p <= n * n; ++p) {
    const int r = (p - 1) / n, c = (p - 1) % n;
    if (r == 0 || c == 0 || r == n - 1 || c == n - 1) continue;
    ASSERT_EQ(tracker.Levels()[static_cast<size_t>(p)], water.WaterLevel[static_cast<size_t>(p)])
        << "order " << n << " step " << step << " cell " << p;
  }
  ASSERT_EQ(tracker.Retention(), optimizer_test::ReferenceRetention(cells, n))
      << "order " << n << " step " << step;
}

// Moves of random exchanges (any two cells, or two close numbers, which
// mostly move a lake's floor or wall a little), one to three exchanges a
// move, half of the moves undone; `check(step)` after every exchange and
// every undo, with cells following the tracker's square.
template <class Tracker, class Check>
void DriveMoves(Tracker& tracker, Cells& cells, int n, rng::RandomSource& random, Check check) {
  Cells position(cells.size());
  const uint32_t count = static_cast<uint32_t>(n * n);
  for (int step = 0; step < 3000; ++step) {
    const Cells before = cells;
    const int exchanges = 1 + static_cast<int>(random.Below(3));
    for (int e = 0; e < exchanges; ++e) {
      for (int p = 1; p <= n * n; ++p) position[static_cast<size_t>(cells[static_cast<size_t>(p)])] = p;
      const int a = 1 + static_cast<int>(random.Below(count));
      int b = 1 + static_cast<int>(random.Below(count));
      if (random.Below(2) == 0) {
        const int w = std::clamp(cells[static_cast<size_t>(a)] + static_cast<int>(random.Below(7)) - 3, 1, n * n);
        b = position[static_cast<size_t>(w)];
      }
      const int64_t retention = e == 0 ? tracker.Exchange(a, b) : tracker.AlsoExchange(a, b);
      std::swap(cells[static_cast<size_t>(a)], cells[static_cast<size_t>(b)]);
      ASSERT_EQ(retention, tracker.Retention());
      ASSERT_NO_FATAL_FAILURE(check(step));
    }
    if (random.Below(2) == 0) {
      tracker.Undo();
      cells = before;
      ASSERT_NO_FATAL_FAILURE(check(step));
    }
  }
}

// The level tracker under such moves: with the default limit, with every
// change flooded locally, and with each handed to a whole flood after a few
// cells (a drain's from its levels so far).
TEST(LevelTracker, ExchangesAndUndoMatchAFreshFlood) {
  for (const int n : {3, 4, 5, 6, 8, 11, 12, 16}) {
    for (const int limit : {-1, 1 << 20, 2}) {
      for (const bool bowl : {false, true}) {
        rng::RandomSource random(static_cast<uint64_t>(n) * 977 + bowl);
        Cells cells = bowl ? Bowl(n, random) : Shuffled(n, random);
        retention::WaterLevels water;
        water.Prepare(n, 1, n * n);
        optimizer::LevelTracker tracker;
        tracker.Prepare(n);
        if (limit >= 0) tracker.SetRegionLimit(limit);
        tracker.Reset(cells.data());
        ASSERT_NO_FATAL_FAILURE(ExpectMatchesFreshFlood(tracker, cells, n, water, -1));
        ASSERT_NO_FATAL_FAILURE(DriveMoves(tracker, cells, n, random, [&](int step) {
          ExpectMatchesFreshFlood(tracker, cells, n, water, step);
        }));
      }
    }
  }
}

// The level sets in one or two words under the same moves: the retention
// is the reference flood's after every exchange and undo.
template <class Mask>
void ExpectLevelSetsMatchAFreshFlood(std::initializer_list<int> orders) {
  for (const int n : orders) {
    for (const bool bowl : {false, true}) {
      rng::RandomSource random(static_cast<uint64_t>(n) * 131 + bowl);
      Cells cells = bowl ? Bowl(n, random) : Shuffled(n, random);
      optimizer::LevelSetTracker<Mask> tracker;
      tracker.Prepare(n);
      ASSERT_EQ(tracker.Reset(cells.data()), optimizer_test::ReferenceRetention(cells, n));
      ASSERT_NO_FATAL_FAILURE(DriveMoves(tracker, cells, n, random, [&](int step) {
        ASSERT_EQ(tracker.Retention(), optimizer_test::ReferenceRetention(cells, n))
            << "order " << n << " step " << step;
      }));
    }
  }
}

TEST(LevelSetTracker, ExchangesAndUndoMatchAFreshFlood) {
  ExpectLevelSetsMatchAFreshFlood<uint64_t>({3, 4, 5, 6, 7, 8});
  ExpectLevelSetsMatchAFreshFlood<optimizer::Mask128>({3, 5, 8, 9, 10, 11});
}

}  // namespace
