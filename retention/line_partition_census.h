#pragma once
// Enumeration of every magic square of 1..n*n (rows, columns and both
// diagonals at the magic sum M) of orders 4 and 5, by line partitions.
//
// Method: the rows of a magic square are a partition R of 1..n*n into n sets
// of n numbers that add up to M, and so are its columns (C); every row meets
// every column in one cell, so R and C are orthogonal: each set of R meets
// each set of C in exactly one number, the cell m[a][b] of row set a and
// column set b. A square with its row sets in the order sigma (position ->
// set) and its columns in the order tau is the cell (i, j) = m[sigma(i)][tau(j)].
// Its main diagonal is the transversal pi = tau o sigma^-1 of m, its
// anti-diagonal rho = pi o iota, where the involution iota = sigma o rev o
// sigma^-1 pairs the sets at positions i and n-1-i. So the magic squares of
// an orthogonal pair are the transversals pi of sum M, with the involutions
// iota for which rho also sums to M, each with the orders sigma that realise
// iota (tau = pi o sigma).
//
// The eight rotations and reflections: a transpose swaps R and C, so only
// pairs with R < C are listed; turning half round reverses sigma and tau and
// keeps pi and iota; a mirror swaps pi and rho. One square of each class of
// eight is therefore the one with R < C, pi < rho (as sequences) and sigma's
// first pair of positions in ascending order, and these are the squares
// visited.
//
// Row partitions are listed from their set holding 1, then the set holding
// the smallest number left, and so on; the pieces are the choices of the
// first two sets, in that order, so that the pieces in order visit the squares
// of one unsplit enumeration. Nothing is allocated while enumerating but the
// per-partition lists, whose capacity is kept.
#include <array>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace retention {

class LinePartitionCensus {
 public:
  static constexpr int kMaxOrder = 5;

  // Orders 4 and 5.
  explicit LinePartitionCensus(int order);

  int Order() const { return n_; }
  int64_t PieceCount() const { return static_cast<int64_t>(pieces_.size()); }

  // As SquareCensus::EnumeratePiece: visit(cells) for each square of one
  // class, cells[0..n*n-1] row by row; false when stop() asked to stop (tested
  // once per row partition).
  template <class Visit, class Stop>
  bool EnumeratePiece(int64_t piece, Visit&& visit, Stop&& stop);

 private:
  using Partition = std::array<uint32_t, kMaxOrder>;

  void ListLines();
  // The row partitions that begin with the piece's two sets.
  template <class Each>
  void CompletePartition(Partition& sets, int filled, uint32_t used, Each& each) const;
  template <class Visit>
  void VisitPartition(const Partition& rows, Visit& visit);
  template <class Visit>
  void VisitPair(const Partition& rows, const Partition& columns, Visit& visit);
  template <class Visit>
  void VisitTransversal(const std::array<int8_t, kMaxOrder>& pi, Visit& visit);

  int n_ = 0, cellCount_ = 0;
  int32_t magicSum_ = 0;
  uint32_t all_ = 0;
  // The n-sets of sum M by their smallest number (bit v - 1 for number v).
  std::vector<std::vector<uint32_t>> linesFrom_;
  std::vector<std::array<uint32_t, 2>> pieces_;
  // The fixed-point-free (even n) or one-point (odd n) involutions of 0..n-1,
  // with their pairs.
  struct Involution {
    std::array<int8_t, kMaxOrder> image{};
    std::array<std::array<int8_t, 2>, 2> pairs{};
    int8_t fixed = -1;
  };
  std::vector<Involution> involutions_;

  // Per partition and pair: the sets orthogonal to the rows by smallest
  // number, the cell matrix, and the square being visited.
  std::vector<std::vector<uint32_t>> crossing_;
  std::array<std::array<int32_t, kMaxOrder>, kMaxOrder> m_{};
  std::array<int32_t, kMaxOrder * kMaxOrder> cells_{};
};

// ---- template definitions -----------------------------------------------------

template <class Each>
void LinePartitionCensus::CompletePartition(Partition& sets, int filled, uint32_t used,
                                            Each& each) const {
  if (used == all_ || filled >= kMaxOrder) {
    if (used == all_) each(sets);
    return;
  }
  const int lowest = std::countr_zero(~used);
  for (const uint32_t line : linesFrom_[static_cast<size_t>(lowest)]) {
    if (line & used) continue;
    sets[static_cast<size_t>(filled)] = line;
    CompletePartition(sets, filled + 1, used | line, each);
  }
}

template <class Visit>
void LinePartitionCensus::VisitPartition(const Partition& rows, Visit& visit) {
  const size_t n = std::min(static_cast<size_t>(n_), static_cast<size_t>(kMaxOrder));
  for (auto& list : crossing_) list.clear();
  for (const auto& from : linesFrom_)
    for (const uint32_t line : from) {
      bool crosses = true;
      for (size_t a = 0; crosses && a < n; ++a) crosses = std::popcount(line & rows[a]) == 1;
      if (crosses) crossing_[static_cast<size_t>(std::countr_zero(line))].push_back(line);
    }
  // Column partitions C > R: their set holding 1 differs from the rows' (the
  // two meet in one number), so C > R when that set is the larger.
  Partition columns{};
  auto complete = [&](auto& self, int filled, uint32_t used) -> void {
    if (used == all_ || filled >= kMaxOrder) {
      if (used == all_) VisitPair(rows, columns, visit);
      return;
    }
    const int lowest = std::countr_zero(~used);
    for (const uint32_t line : crossing_[static_cast<size_t>(lowest)]) {
      if ((line & used) || (filled == 0 && line < rows[0])) continue;
      columns[static_cast<size_t>(filled)] = line;
      self(self, filled + 1, used | line);
    }
  };
  complete(complete, 0, 0);
}

template <class Visit>
void LinePartitionCensus::VisitPair(const Partition& rows, const Partition& columns, Visit& visit) {
  const int n = n_;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      m_[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          std::countr_zero(rows[static_cast<size_t>(a)] & columns[static_cast<size_t>(b)]) + 1;
  // Transversals pi of sum M, row set a to column set pi[a].
  std::array<int8_t, kMaxOrder> pi{};
  auto place = [&](auto& self, int a, uint32_t usedColumns, int32_t sum) -> void {
    if (a == n - 1) {
      const int b = std::countr_zero(~usedColumns);
      if (sum + m_[static_cast<size_t>(a)][static_cast<size_t>(b)] != magicSum_) return;
      pi[static_cast<size_t>(a)] = static_cast<int8_t>(b);
      VisitTransversal(pi, visit);
      return;
    }
    for (int b = 0; b < n; ++b) {
      if (usedColumns >> b & 1) continue;
      pi[static_cast<size_t>(a)] = static_cast<int8_t>(b);
      self(self, a + 1, usedColumns | (1u << b), sum + m_[static_cast<size_t>(a)][static_cast<size_t>(b)]);
    }
  };
  place(place, 0, 0, 0);
}

template <class Visit>
void LinePartitionCensus::VisitTransversal(const std::array<int8_t, kMaxOrder>& pi, Visit& visit) {
  const int n = n_;
  const size_t un = static_cast<size_t>(n);
  for (const Involution& iota : involutions_) {
    std::array<int8_t, kMaxOrder> rho{};
    int32_t sum = 0;
    for (size_t a = 0; a < un; ++a) {
      rho[a] = pi[static_cast<size_t>(iota.image[a])];
      sum += m_[a][static_cast<size_t>(rho[a])];
    }
    if (sum != magicSum_) continue;
    if (!std::lexicographical_compare(pi.begin(), pi.begin() + n, rho.begin(), rho.begin() + n)) continue;
    // The orders sigma that realise iota, up to reversal: the fixed set in the
    // middle (odd n), each pair of iota at one of the two pairs of positions
    // (0, n-1) and (1, n-2), the first pair's smaller set first.
    for (int swap = 0; swap < 2; ++swap) {
      const auto& outer = iota.pairs[static_cast<size_t>(swap)];
      const auto& inner = iota.pairs[static_cast<size_t>(1 - swap)];
      for (int turn = 0; turn < 2; ++turn) {
        std::array<int8_t, kMaxOrder> sigma{};
        sigma[0] = outer[0];
        sigma[un - 1] = outer[1];
        sigma[1] = inner[static_cast<size_t>(turn)];
        sigma[un - 2] = inner[static_cast<size_t>(1 - turn)];
        if (n == 5) sigma[2] = iota.fixed;
        for (size_t i = 0; i < un; ++i) {
          const auto& row = m_[static_cast<size_t>(sigma[i])];
          for (size_t j = 0; j < un; ++j)
            cells_[i * un + j] = row[static_cast<size_t>(pi[static_cast<size_t>(sigma[j])])];
        }
        visit(static_cast<const int32_t*>(cells_.data()));
      }
    }
  }
}

template <class Visit, class Stop>
bool LinePartitionCensus::EnumeratePiece(int64_t piece, Visit&& visit, Stop&& stop) {
  const auto& first = pieces_[static_cast<size_t>(piece)];
  Partition rows{};
  rows[0] = first[0];
  rows[1] = first[1];
  bool go = true;
  auto each = [&](const Partition& sets) {
    if (!go || (go = !stop()) == false) return;
    VisitPartition(sets, visit);
  };
  CompletePartition(rows, 2, first[0] | first[1], each);
  return go;
}

}  // namespace retention
