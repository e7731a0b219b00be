#pragma once
// The census of one kind and order: which enumeration serves it, and whether
// it can run here at all.
//
// Magic squares of orders 4 and 5 are listed by line partitions, the
// fastest way known here (order 5: 275 million classes of eight); every other
// kind and order by the cell backtracking of SquareCensus. A census runs
// for orders 3 and 4 of every kind and order 5 of magic and associative
// squares (semi-magic squares of order 5, and anything of order 6 and up, are
// far too many); for the rest the backtracking estimates the count.
#include <cstdint>
#include <variant>

#include "retention/line_partition_census.h"
#include "retention/square_census.h"

namespace retention {

// True for the kinds and orders a census runs for (see above).
bool CensusRuns(CensusKind kind, int order);
// The estimated number of squares of the kind and order, rotations and
// reflections included, from random paths through the backtracking (Knuth's
// estimate of a search tree's leaves); CensusKindExists must hold.
double EstimateCensusSquares(CensusKind kind, int order);

class CensusEngine {
 public:
  // CensusRuns(kind, order) must hold.
  CensusEngine(CensusKind kind, int order);

  int64_t PieceCount() const {
    return std::visit([](const auto& method) { return method.PieceCount(); }, method_);
  }
  // Visits the squares of piece p, one per class of eight, in a fixed order;
  // false when stop() asked to stop.
  template <class Visit, class Stop>
  bool EnumeratePiece(int64_t piece, Visit&& visit, Stop&& stop) {
    return std::visit([&](auto& method) { return method.EnumeratePiece(piece, visit, stop); },
                      method_);
  }

 private:
  std::variant<SquareCensus, LinePartitionCensus> method_;
};

}  // namespace retention
