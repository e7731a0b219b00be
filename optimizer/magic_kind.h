#pragma once
// The kinds of square Brimhold searches: magic (rows, columns and both
// diagonals sum to the magic sum), semi-magic (rows and columns only) and
// associative (magic, and every two cells symmetric about the centre add up
// to n*n + 1).
#include <cstdint>
#include <string_view>

namespace optimizer {

enum class MagicKind { Magic, Semi, Associative };

// Lowest and highest order searched.
constexpr int32_t kMinOrder = 4;
constexpr int32_t kMaxOrder = 30;

// The magic lines bit set of the kind (1 rows, 2 columns, 4 diagonals).
constexpr int32_t MagicLinesOf(MagicKind kind) { return kind == MagicKind::Semi ? 3 : 7; }
// "magic", "semi" or "associative", as on the command line and in file names.
std::string_view KindName(MagicKind kind);
// "magic", "semi-magic", "associative": as captions say it.
std::string_view KindWords(MagicKind kind);
// Associative squares exist for no order 2 more than a multiple of 4.
constexpr bool KindExists(MagicKind kind, int32_t order) {
  return kind != MagicKind::Associative || order % 4 != 2;
}
// The cell symmetric to p (1..N) about the centre.
constexpr int32_t PartnerCell(int32_t p, int32_t cellCount) { return cellCount + 1 - p; }

// Sum of every line of a square of 1..n*n: n(n*n + 1)/2.
constexpr int64_t MagicSumOf(int32_t order) {
  return int64_t{order} * (int64_t{order} * order + 1) / 2;
}

// True when cells[1..n*n] hold each of 1..n*n once.
bool IsPermutation(const int32_t* cells, int32_t order);
// True when cells[1..n*n] hold each of 1..n*n once and every line of the
// kind sums to the magic sum (and, associative, symmetric cells to n*n + 1).
bool IsExactlyMagic(const int32_t* cells, int32_t order, MagicKind kind);

}  // namespace optimizer
