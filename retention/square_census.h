#pragma once
// Enumeration of every square of 1..n*n of one magic kind: magic (rows,
// columns and both diagonals), semi-magic (rows and columns) or associative
// (magic, and cells symmetric about the centre add up to n*n + 1).
//
// Method: backtracking over a fixed plan of cells. The plan takes a free cell
// whose lines have the fewest cells left, and a cell that is the last open
// cell of one of its lines is forced: it takes the line's remainder, which
// must be a free number. In the associative kind a cell's partner across the
// centre takes n*n + 1 minus its number at the same step. A line with two
// open cells is bounded by the smallest and largest pair of free numbers.
//
// The eight rotations and reflections map a square of the kind to seven
// others, all distinct (the numbers are distinct, so no symmetry fixes a
// square), and all hold the same water. The enumeration therefore visits one
// square of each class of eight: the one whose top-left corner is the
// smallest of its four corners and whose cell right of it is smaller than the
// cell below it.
//
// The work is split into pieces, each fixing the numbers of the plan's first
// free cells; the pieces in their order visit the squares in exactly the order
// of one unsplit enumeration, so a result taken "first in piece order" is the
// same on any number of threads. Nothing is allocated while enumerating.
#include <array>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace retention {

enum class CensusKind { Magic, Semi, Associative };

// "magic", "semi", "associative"; false for any other text.
bool ParseCensusKind(std::string_view text, CensusKind& kind);
const char* CensusKindName(CensusKind kind);
// True when squares of the kind exist at order n and 1..n*n fits the
// enumeration (n up to 8): associative squares exist for no order 2 mod 4.
bool CensusKindExists(CensusKind kind, int order);

class SquareCensus {
 public:
  static constexpr int kMaxOrder = 8;
  static constexpr int kMaxCells = kMaxOrder * kMaxOrder;

  // The plan for the kind at order n (CensusKindExists must hold), split into
  // pieces at the first `pieceDepth` free cells of the plan (0: one piece).
  SquareCensus(CensusKind kind, int order, int pieceDepth);

  int Order() const { return n_; }
  CensusKind Kind() const { return kind_; }
  int64_t PieceCount() const { return pieceCount_; }

  // Each square of one class visits visit(cells), cells[0..n*n-1] row by row.
  // The pieces of all classes are 0..PieceCount()-1; piece p visits its
  // squares in enumeration order. Returns false when `stop()` asked to stop
  // (tested between the numbers of the plan's free cells).
  template <class Visit, class Stop>
  bool EnumeratePiece(int64_t piece, Visit&& visit, Stop&& stop);

  // True when cells[0..n*n-1] is a square of the census's kind: numbers
  // 1..n*n once each, every line of the kind at the magic sum, associative
  // pairs at n*n + 1. A plain check, for tests and a debug pass.
  bool IsOfKind(const int32_t* cells) const;
  // True when it is also the one of its class that the enumeration visits
  // (the corner rule).
  bool IsVisitedSquare(const int32_t* cells) const;

  // The estimated number of squares visited in all pieces: the mean, over
  // `paths` random paths from the first cell, of the product of the numbers
  // each free cell could take on the path (0 for a path that dead-ends).
  double EstimateClasses(int paths, uint64_t seed);

 private:
  struct Step {
    int8_t cell = 0;
    int8_t partner = -1;      // associative: assigned with the cell
    int8_t forcingLine = -1;  // -1: a free cell; else its value completes this line
    int8_t fixedValue = 0;    // not 0: the cell's only number (the associative centre)
    // Lines completed at this step, other than the forcing line: their sums are checked.
    std::array<int8_t, 8> completes{};
    int8_t completeCount = 0;
    // Lines left with open cells after this step, and how many: the remainder
    // of each must be the sum of that many free numbers.
    std::array<int8_t, 8> bounded{};
    std::array<int8_t, 8> openCells{};
    int8_t boundedCount = 0;
    // Order rules of the class representative that this step's cells close:
    // value of `smaller` < value of `larger`.
    std::array<std::array<int8_t, 2>, 4> rules{};
    int8_t ruleCount = 0;
  };

  void Plan();
  void ListPieces(int step, int freeIndex, std::vector<int8_t>& prefix);
  template <class Visit, class Stop>
  bool Descend(int step, int freeIndex, const int8_t* fixed, int fixedCount, Visit& visit,
               Stop& stop);
  // Places v (and its partner) at the step's cells; false when a check fails
  // (the placement is then undone).
  bool Place(const Step& s, int32_t v);
  void Unplace(const Step& s);
  int PlaceForced(int step, std::vector<int>& placed);
  void UndoSteps(std::vector<int>& placed, size_t mark);

  CensusKind kind_;
  int n_ = 0, cellCount_ = 0;
  int32_t magicSum_ = 0;
  int pieceDepth_ = 0;
  std::vector<Step> steps_;
  // Lines: cells of each, and the lines of each cell.
  std::vector<std::vector<int8_t>> lineCells_;
  std::array<std::array<int8_t, 4>, kMaxCells> cellLines_{};
  std::array<int8_t, kMaxCells> cellLineCount_{};
  // The pieces' fixed numbers, pieceDepth_ per piece.
  std::vector<int8_t> pieceValues_;
  int64_t pieceCount_ = 0;

  // Enumeration state.
  std::array<int32_t, kMaxCells> cells_{};
  std::array<int32_t, 2 * kMaxOrder + 2> lineSum_{};
  uint64_t free_ = 0;  // bit v - 1 set: number v is free
};

// ---- template definitions -----------------------------------------------------

inline bool SquareCensus::Place(const Step& s, int32_t v) {
  const uint64_t bit = uint64_t{1} << (v - 1);
  if (!(free_ & bit)) return false;
  uint64_t taken = bit;
  int32_t w = 0;
  if (s.partner >= 0) {
    w = cellCount_ + 1 - v;
    const uint64_t partnerBit = uint64_t{1} << (w - 1);
    if (w == v || !(free_ & partnerBit)) return false;
    taken |= partnerBit;
  }
  free_ &= ~taken;
  cells_[static_cast<size_t>(s.cell)] = v;
  for (int k = 0; k < cellLineCount_[static_cast<size_t>(s.cell)]; ++k)
    lineSum_[static_cast<size_t>(cellLines_[static_cast<size_t>(s.cell)][static_cast<size_t>(k)])] += v;
  if (s.partner >= 0) {
    cells_[static_cast<size_t>(s.partner)] = w;
    for (int k = 0; k < cellLineCount_[static_cast<size_t>(s.partner)]; ++k)
      lineSum_[static_cast<size_t>(cellLines_[static_cast<size_t>(s.partner)][static_cast<size_t>(k)])] += w;
  }
  bool ok = true;
  for (int k = 0; ok && k < s.completeCount; ++k)
    ok = lineSum_[static_cast<size_t>(s.completes[static_cast<size_t>(k)])] == magicSum_;
  for (int k = 0; ok && k < s.ruleCount; ++k)
    ok = cells_[static_cast<size_t>(s.rules[static_cast<size_t>(k)][0])] <
         cells_[static_cast<size_t>(s.rules[static_cast<size_t>(k)][1])];
  // k open cells take k different free numbers: the rest lies between the
  // sums of the k smallest and the k largest.
  for (int k = 0; ok && k < s.boundedCount; ++k) {
    const int32_t rest = magicSum_ - lineSum_[static_cast<size_t>(s.bounded[static_cast<size_t>(k)])];
    int32_t low = 0, high = 0;
    uint64_t up = free_, down = free_;
    for (int i = 0; i < s.openCells[static_cast<size_t>(k)]; ++i) {
      if (!up) return Unplace(s), false;
      low += std::countr_zero(up) + 1;
      up &= up - 1;
      const int top = 63 - std::countl_zero(down);
      high += top + 1;
      down &= ~(uint64_t{1} << top);
    }
    ok = rest >= low && rest <= high;
  }
  if (!ok) Unplace(s);
  return ok;
}

inline void SquareCensus::Unplace(const Step& s) {
  const int32_t v = cells_[static_cast<size_t>(s.cell)];
  uint64_t taken = uint64_t{1} << (v - 1);
  for (int k = 0; k < cellLineCount_[static_cast<size_t>(s.cell)]; ++k)
    lineSum_[static_cast<size_t>(cellLines_[static_cast<size_t>(s.cell)][static_cast<size_t>(k)])] -= v;
  if (s.partner >= 0) {
    const int32_t w = cells_[static_cast<size_t>(s.partner)];
    taken |= uint64_t{1} << (w - 1);
    for (int k = 0; k < cellLineCount_[static_cast<size_t>(s.partner)]; ++k)
      lineSum_[static_cast<size_t>(cellLines_[static_cast<size_t>(s.partner)][static_cast<size_t>(k)])] -= w;
  }
  free_ |= taken;
}

template <class Visit, class Stop>
bool SquareCensus::Descend(int step, int freeIndex, const int8_t* fixed, int fixedCount,
                           Visit& visit, Stop& stop) {
  if (step == static_cast<int>(steps_.size())) {
    visit(static_cast<const int32_t*>(cells_.data()));
    return true;
  }
  const Step& s = steps_[static_cast<size_t>(step)];
  if (s.forcingLine >= 0 || s.fixedValue != 0) {
    const int32_t v =
        s.fixedValue != 0 ? s.fixedValue : magicSum_ - lineSum_[static_cast<size_t>(s.forcingLine)];
    if (v < 1 || v > cellCount_ || !Place(s, v)) return true;
    const bool go = Descend(step + 1, freeIndex, fixed, fixedCount, visit, stop);
    Unplace(s);
    return go;
  }
  if (freeIndex < fixedCount) {
    if (!Place(s, fixed[freeIndex])) return true;
    const bool go = Descend(step + 1, freeIndex + 1, fixed, fixedCount, visit, stop);
    Unplace(s);
    return go;
  }
  if (stop()) return false;
  for (uint64_t candidates = free_; candidates; candidates &= candidates - 1) {
    const int32_t v = std::countr_zero(candidates) + 1;
    if (!Place(s, v)) continue;
    const bool go = Descend(step + 1, freeIndex + 1, fixed, fixedCount, visit, stop);
    Unplace(s);
    if (!go) return false;
  }
  return true;
}

template <class Visit, class Stop>
bool SquareCensus::EnumeratePiece(int64_t piece, Visit&& visit, Stop&& stop) {
  free_ = cellCount_ == 64 ? ~uint64_t{0} : (uint64_t{1} << cellCount_) - 1;
  lineSum_.fill(0);
  const int8_t* fixed = pieceValues_.data() + piece * pieceDepth_;
  return Descend(0, 0, fixed, pieceDepth_, visit, stop);
}

}  // namespace retention
