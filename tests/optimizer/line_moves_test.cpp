// Line moves on magic squares of even and odd orders: every square they reach
// keeps every line of its kind at the magic sum (and an associative square
// its symmetric pairs), and the moves do reach squares other than the start.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "optimizer/line_moves.h"
#include "optimizer/magic_kind.h"
#include "rng/random_source.h"

namespace {

using optimizer::MagicKind;
using Cells = std::vector<int32_t>;

// A magic square of 1..n*n: the staircase for odd n, for n a multiple of
// four the numbers in order with the cells of both diagonals of each 4 x 4
// block complemented.
Cells MagicSquare(int32_t n) {
  Cells cells(static_cast<size_t>(n * n) + 1, 0);
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t c = 0; c < n; ++c) {
      int32_t value = 0;
      if (n % 2 == 1) {
        value = n * ((r + c + 1 + n / 2) % n) + ((r + 2 * c + n - 2 * (n / 2)) % n) + 1;
      } else {
        const int32_t plain = r * n + c + 1;
        const bool onBlockDiagonal = (r % 4 == c % 4) || (r % 4 + c % 4 == 3);
        value = onBlockDiagonal ? n * n + 1 - plain : plain;
      }
      cells[static_cast<size_t>(r * n + c + 1)] = value;
    }
  }
  return cells;
}

TEST(LineMoves, FixturesAreAssociative) {
  for (const int32_t n : {4, 5, 7, 8, 9, 12}) {
    EXPECT_TRUE(optimizer::IsExactlyMagic(MagicSquare(n).data(), n, MagicKind::Associative)) << n;
  }
}

TEST(LineMoves, KeepEveryLineOfTheKindAndMoveTheSquare) {
  for (const MagicKind kind : {MagicKind::Magic, MagicKind::Semi, MagicKind::Associative}) {
    for (const int32_t n : {4, 5, 7, 8, 9, 12}) {
      SCOPED_TRACE(testing::Message() << "order " << n << " " << optimizer::KindName(kind));
      rng::RandomSource random(static_cast<uint64_t>(n) * 31 + static_cast<uint64_t>(kind));
      Cells cells = MagicSquare(n), next(cells.size(), 0);
      std::vector<int32_t> rowOf(static_cast<size_t>(n) + 1), colOf(static_cast<size_t>(n) + 1);
      std::set<Cells> reached;
      bool rowsMoved = false, columnsMoved = false;
      for (int move = 0; move < 300; ++move) {
        optimizer::DrawLineMove(n, kind, random, rowOf.data(), colOf.data());
        for (int32_t k = 1; k <= n; ++k) {
          rowsMoved |= rowOf[static_cast<size_t>(k)] != k;
          columnsMoved |= colOf[static_cast<size_t>(k)] != k;
        }
        optimizer::ApplyLineMove(n, rowOf.data(), colOf.data(), cells.data(), next.data());
        cells.swap(next);
        ASSERT_TRUE(optimizer::IsExactlyMagic(cells.data(), n, kind)) << "after move " << move;
        reached.insert(cells);
      }
      EXPECT_TRUE(rowsMoved);
      EXPECT_TRUE(columnsMoved);
      // The magic moves make a group of 2^(n/2) (n/2)! orderings, 8 at
      // orders 4 and 5; the semi ones reorder rows and columns freely.
      EXPECT_GE(reached.size(), 8u);
    }
  }
}

}  // namespace
