#pragma once
// The two kinds of square Brimhold searches: magic (rows, columns and both
// diagonals sum to the magic sum) and semi-magic (rows and columns only).
#include <cstdint>
#include <string_view>

namespace optimizer {

enum class MagicKind { Magic, Semi };

// Lowest and highest order searched.
constexpr int32_t kMinOrder = 4;
constexpr int32_t kMaxOrder = 30;

// The magic lines bit set of the kind (1 rows, 2 columns, 4 diagonals).
constexpr int32_t MagicLinesOf(MagicKind kind) { return kind == MagicKind::Magic ? 7 : 3; }
// "magic" or "semi", as on the command line and in file names.
std::string_view KindName(MagicKind kind);

// Sum of every line of a square of 1..n*n: n(n*n + 1)/2.
constexpr int64_t MagicSumOf(int32_t order) {
  return int64_t{order} * (int64_t{order} * order + 1) / 2;
}

// True when cells[1..n*n] hold each of 1..n*n once.
bool IsPermutation(const int32_t* cells, int32_t order);
// True when cells[1..n*n] hold each of 1..n*n once and every line of the
// kind sums to the magic sum.
bool IsExactlyMagic(const int32_t* cells, int32_t order, MagicKind kind);

}  // namespace optimizer
