#include "core/number_pool.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Kind = core::NumberPool::Kind;

// Random reads and writes against a plain array, through several resets; the
// small cell count makes the sparse table grow several times.
TEST(NumberPool, DenseAndSparseBehaveLikeAPlainArray) {
  struct Case {
    Kind kind;
    uint32_t range;
    int32_t cells;
    int32_t low;
  };
  const Case cases[] = {
      {Kind::Dense, 1000, 100, 0},
      {Kind::Sparse, 1000, 100, 0},
      {Kind::Sparse, 2000000000u, 16, 7},
      {Kind::Sparse, 2147483648u, 4, 0},  // 0..2,147,483,647
      {Kind::Sparse, 100000, 2, 2147383648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " range " << c.range);
    core::NumberPool pool;
    pool.Create(c.range, c.cells, c.kind);
    EXPECT_EQ(pool.IsDense(), c.kind == Kind::Dense);
    std::mt19937_64 gen(c.range);
    std::vector<std::pair<uint32_t, int32_t>> written;
    for (int round = 0; round < 3; ++round) {
      pool.Reset(c.low);
      written.clear();
      // Indices near both ends and random ones; 300 writes, far beyond 4 * cells.
      for (int k = 0; k < 300; ++k) {
        uint32_t i = k % 3 == 0 ? c.range - static_cast<uint32_t>(k % 50)
                                : 1 + static_cast<uint32_t>(gen() % c.range);
        const int32_t v = static_cast<int32_t>(gen() & 0x7fffffff);
        pool.Set(i, v);
        written.emplace_back(i, v);
      }
      // The last write to an index wins; every other index keeps low + i - 1.
      for (size_t k = 0; k < written.size(); ++k) {
        bool later = false;
        for (size_t m = k + 1; m < written.size(); ++m) later |= written[m].first == written[k].first;
        if (!later) {
          EXPECT_EQ(pool.Get(written[k].first), written[k].second);
        }
      }
      for (uint32_t probe : {1u, 2u, c.range / 2, c.range - 100}) {
        bool touched = false;
        for (const auto& w : written) touched |= w.first == probe;
        if (!touched) {
          EXPECT_EQ(pool.Get(probe), static_cast<int32_t>(int64_t{c.low} + probe - 1));
        }
      }
    }
    // After a reset nothing written before is visible.
    pool.Reset(c.low);
    for (const auto& w : written) {
      EXPECT_EQ(pool.Get(w.first), static_cast<int32_t>(int64_t{c.low} + w.first - 1));
    }
    EXPECT_EQ(pool.IsDense() ? 0u : pool.StoredEntries(), 0u);
  }
}

TEST(NumberPool, AutoKeepsMemoryProportionalToTheSquare) {
  struct Case {
    uint32_t range;
    int32_t cells;
    bool dense;
  };
  const Case cases[] = {
      {9, 9, true},
      {40000, 10000, true},
      {2000000001u, 10000, false},
      {2147483648u, 1000000, false},
  };
  for (const Case& c : cases) {
    core::NumberPool pool;
    pool.Create(c.range, c.cells);
    EXPECT_EQ(pool.IsDense(), c.dense) << c.range;
    if (!c.dense) {
      EXPECT_GE(pool.SparseCapacity(), 4u * static_cast<size_t>(c.cells));
      EXPECT_LE(pool.SparseCapacity(), 8u * static_cast<size_t>(c.cells));
    }
  }
}

}  // namespace
