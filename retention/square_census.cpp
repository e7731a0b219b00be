/*
 * Plans, splits, estimates and checks an enumeration of squares of 1..n*n that takes one square
 * from each class of eight rotations and reflections. The constructor lists the lines, Plan turns
 * them into a fixed sequence of steps, and ListPieces cuts the search tree after the first free
 * cells; each stage needs what the one before it filled in. ListPieces, PlaceForced and
 * EstimateClasses walk the same steps over the shared free_ and lineSum_, so an accepted Place
 * must be matched by an Unplace. IsOfKind and IsVisitedSquare judge a finished square without that
 * state.
 */
#include "retention/square_census.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace retention {

// The match is exact; for any other text kind keeps its old value.
bool ParseCensusKind(std::string_view text, CensusKind& kind) {
  if (text == "magic") kind = CensusKind::Magic;
  else if (text == "semi") kind = CensusKind::Semi;
  else if (text == "associative") kind = CensusKind::Associative;
  else return false;
  return true;
}

const char* CensusKindName(CensusKind kind) {
  switch (kind) {
    case CensusKind::Magic: return "magic";
    case CensusKind::Semi: return "semi";
    case CensusKind::Associative: return "associative";
  }
  return "";
}

bool CensusKindExists(CensusKind kind, int order) {
  if (order < 3 || order > SquareCensus::kMaxOrder) return false;
  // Associative magic squares do not exist for singly even orders, so order 6 is refused for that
  // kind alone.
  return kind != CensusKind::Associative || order % 4 != 2;
}

SquareCensus::SquareCensus(CensusKind kind, int order, int pieceDepth)
    : kind_(kind), n_(order), cellCount_(order * order), pieceDepth_(pieceDepth) {
  if (!CensusKindExists(kind, order)) throw std::invalid_argument("no census of this kind and order");
  // Order 4 gives 4 * 17 / 2 = 34.
  magicSum_ = n_ * (cellCount_ + 1) / 2;
  for (int r = 0; r < n_; ++r) {
    lineCells_.emplace_back();
    for (int c = 0; c < n_; ++c) lineCells_.back().push_back(static_cast<int8_t>(r * n_ + c));
  }
  for (int c = 0; c < n_; ++c) {
    lineCells_.emplace_back();
    for (int r = 0; r < n_; ++r) lineCells_.back().push_back(static_cast<int8_t>(r * n_ + c));
  }
  // Line numbers are rows 0..n-1, columns n..2n-1, then the diagonals 2n and 2n+1. Semi leaves the
  // diagonals out, so they neither force a cell nor get checked.
  if (kind_ != CensusKind::Semi) {
    lineCells_.emplace_back();
    lineCells_.emplace_back();
    for (int i = 0; i < n_; ++i) {
      lineCells_[static_cast<size_t>(2 * n_)].push_back(static_cast<int8_t>(i * n_ + i));
      lineCells_[static_cast<size_t>(2 * n_ + 1)].push_back(static_cast<int8_t>(i * n_ + n_ - 1 - i));
    }
  }
  // The reverse table, from a cell to its lines: two for most cells, and four for the centre of an
  // odd order when the diagonals count.
  for (size_t l = 0; l < lineCells_.size(); ++l)
    for (const int8_t p : lineCells_[l]) {
      auto& count = cellLineCount_[static_cast<size_t>(p)];
      cellLines_[static_cast<size_t>(p)][static_cast<size_t>(count++)] = static_cast<int8_t>(l);
    }
  Plan();
  // Bit v - 1 stands for number v. Order 8 needs its own case because shifting a 64-bit value by
  // 64 is undefined.
  free_ = cellCount_ == 64 ? ~uint64_t{0} : (uint64_t{1} << cellCount_) - 1;
  std::vector<int8_t> prefix;
  ListPieces(0, 0, prefix);
}

// The cells in the order of assignment. A cell that is the last open cell of
// a line is forced; otherwise the open cell on the line with the fewest open
// cells is taken next (more lines first, then the lowest position), which
// completes lines as early as possible.
void SquareCensus::Plan() {
  // For a magic square of order 3 the plan starts with cell 4, which lies on four lines, then
  // takes corner 0; the main diagonal then has one open cell, so 8 is forced, and 2 is the next
  // free choice.
  const bool associative = kind_ == CensusKind::Associative;
  std::vector<bool> assigned(static_cast<size_t>(cellCount_), false);
  std::vector<int> open(lineCells_.size(), n_);
  // The class representative: top-left smallest corner, right of it below below it.
  const int8_t corner = 0, right = 1, below = static_cast<int8_t>(n_);
  const std::array<std::array<int8_t, 2>, 4> rules = {{
      {corner, static_cast<int8_t>(n_ - 1)},
      {corner, static_cast<int8_t>(cellCount_ - n_)},
      {corner, static_cast<int8_t>(cellCount_ - 1)},
      {right, below},
  }};
  auto linesOf = [&](int p) {
    return std::vector<int8_t>(cellLines_[static_cast<size_t>(p)].begin(),
                               cellLines_[static_cast<size_t>(p)].begin() + cellLineCount_[static_cast<size_t>(p)]);
  };
  int assignedCount = 0;
  while (assignedCount < cellCount_) {
    Step s;
    int chosen = -1;
    // A forced cell first.
    for (size_t l = 0; l < lineCells_.size() && chosen < 0; ++l) {
      if (open[l] != 1) continue;
      for (const int8_t p : lineCells_[l])
        if (!assigned[static_cast<size_t>(p)]) chosen = p, s.forcingLine = static_cast<int8_t>(l);
    }
    if (chosen < 0) {
      // The associative centre has only one number.
      const int centre = cellCount_ / 2;
      // Opposite cells add up to n*n + 1 and the centre is its own opposite, so it must be half of
      // that, 13 at order 5. No line is forced at the start, so this becomes the first step.
      if (associative && n_ % 2 == 1 && !assigned[static_cast<size_t>(centre)]) {
        chosen = centre;
        s.fixedValue = static_cast<int8_t>((cellCount_ + 1) / 2);
      } else {
        int bestOpen = 1 << 20, bestLines = -1;
        for (int p = 0; p < cellCount_; ++p) {
          if (assigned[static_cast<size_t>(p)]) continue;
          int fewest = 1 << 20;
          for (const int8_t l : linesOf(p)) fewest = std::min(fewest, open[static_cast<size_t>(l)]);
          const int lines = cellLineCount_[static_cast<size_t>(p)];
          if (fewest < bestOpen || (fewest == bestOpen && lines > bestLines))
            chosen = p, bestOpen = fewest, bestLines = lines;
        }
      }
    }
    s.cell = static_cast<int8_t>(chosen);
    std::vector<int> placed = {chosen};
    const int partner = cellCount_ - 1 - chosen;
    // In an associative square a number settles the opposite cell too, so both cells are assigned
    // in one step.
    if (associative && partner != chosen) {
      s.partner = static_cast<int8_t>(partner);
      placed.push_back(partner);
    }
    // A cell and its partner can share a line, such as a diagonal. It is listed once here, and its
    // open count is read only after both cells have been taken off.
    std::vector<int8_t> touched;
    for (const int p : placed) {
      assigned[static_cast<size_t>(p)] = true;
      ++assignedCount;
      for (const int8_t l : linesOf(p)) {
        --open[static_cast<size_t>(l)];
        if (std::find(touched.begin(), touched.end(), l) == touched.end()) touched.push_back(l);
      }
    }
    for (const int8_t l : touched) {
      // The forcing line is left out because its last number is computed from the sum and so
      // completes it by construction; other lines filled by this step still have to be compared
      // with the magic sum.
      if (open[static_cast<size_t>(l)] == 0 && l != s.forcingLine)
        s.completes[static_cast<size_t>(s.completeCount++)] = l;
      // Lines with exactly one open cell go into neither list: that cell will be forced, and its
      // number is range-checked then.
      if (open[static_cast<size_t>(l)] >= 2) {
        s.bounded[static_cast<size_t>(s.boundedCount)] = l;
        s.openCells[static_cast<size_t>(s.boundedCount++)] = static_cast<int8_t>(open[static_cast<size_t>(l)]);
      }
    }
    for (const auto& rule : rules) {
      // A rule is attached to the step that places the later of its two cells, when both numbers
      // are first known. If partners are placed together both halves of the test hold, yet the
      // rule is added once.
      const bool closesNow = (std::find(placed.begin(), placed.end(), rule[0]) != placed.end() &&
                              assigned[static_cast<size_t>(rule[1])]) ||
                             (std::find(placed.begin(), placed.end(), rule[1]) != placed.end() &&
                              assigned[static_cast<size_t>(rule[0])]);
      if (closesNow) s.rules[static_cast<size_t>(s.ruleCount++)] = rule;
    }
    steps_.push_back(s);
  }
}

// The pieces in enumeration order: every choice of numbers for the first
// free cells that passes the checks of the steps up to them.
void SquareCensus::ListPieces(int step, int freeIndex, std::vector<int8_t>& prefix) {
  // The cut comes right after the last free cell, before the forced cells behind it are tried, so
  // a piece may turn out to hold no square.
  if (freeIndex == pieceDepth_ || step == static_cast<int>(steps_.size())) {
    pieceValues_.insert(pieceValues_.end(), prefix.begin(), prefix.end());
    // Each piece owns pieceDepth_ slots; when the steps run out first, the unused ones are filled
    // with 0, which is no valid number.
    pieceValues_.resize(static_cast<size_t>(pieceCount_ + 1) * static_cast<size_t>(pieceDepth_), 0);
    ++pieceCount_;
    return;
  }
  const Step& s = steps_[static_cast<size_t>(step)];
  if (s.forcingLine >= 0 || s.fixedValue != 0) {
    const int32_t v =
        s.fixedValue != 0 ? s.fixedValue : magicSum_ - lineSum_[static_cast<size_t>(s.forcingLine)];
    // With sum 34, a line standing at 25 forces 9, while one standing at 15 would need 19 and ends
    // this branch at order 4. A refused Place gets no Unplace, here and in the other walks.
    if (v < 1 || v > cellCount_ || !Place(s, v)) return;
    ListPieces(step + 1, freeIndex, prefix);
    Unplace(s);
    return;
  }
  // The loop works on a copy of free_, which Place and Unplace change meanwhile. Taking the lowest
  // bit first lists the pieces in ascending order of their numbers.
  for (uint64_t candidates = free_; candidates; candidates &= candidates - 1) {
    const int32_t v = std::countr_zero(candidates) + 1;
    if (!Place(s, v)) continue;
    prefix.push_back(static_cast<int8_t>(v));
    ListPieces(step + 1, freeIndex + 1, prefix);
    prefix.pop_back();
    Unplace(s);
  }
}

// Places the forced cells from `step` on up to the next free cell, recording
// each placed step; returns that free step (steps_.size() at the end), or -1
// when a forced cell has no number (its placed steps are then undone).
int SquareCensus::PlaceForced(int step, std::vector<int>& placed) {
  // Only steps recorded after this mark are undone on failure, so the caller's own entries in
  // placed survive.
  const size_t mark = placed.size();
  for (; step < static_cast<int>(steps_.size()); ++step) {
    const Step& s = steps_[static_cast<size_t>(step)];
    if (s.forcingLine < 0 && s.fixedValue == 0) return step;
    const int32_t v =
        s.fixedValue != 0 ? s.fixedValue : magicSum_ - lineSum_[static_cast<size_t>(s.forcingLine)];
    if (v < 1 || v > cellCount_ || !Place(s, v)) {
      UndoSteps(placed, mark);
      return -1;
    }
    placed.push_back(step);
  }
  return step;
}

void SquareCensus::UndoSteps(std::vector<int>& placed, size_t mark) {
  while (placed.size() > mark) {
    Unplace(steps_[static_cast<size_t>(placed.back())]);
    placed.pop_back();
  }
}

// Each path goes from free cell to free cell, counting the numbers that
// survive the forced cells up to the next free one and taking one of them at
// random; the product of the counts is the path's estimate.
double SquareCensus::EstimateClasses(int paths, uint64_t seed) {
  // The same seed repeats the same paths. The sum is divided by paths at the end, so paths must be
  // positive.
  std::mt19937_64 random(seed);
  std::vector<int32_t> options;
  std::vector<int> placed;
  double sum = 0;
  for (int path = 0; path < paths; ++path) {
    // Each path starts from an empty square, whatever state was left before.
    free_ = cellCount_ == 64 ? ~uint64_t{0} : (uint64_t{1} << cellCount_) - 1;
    lineSum_.fill(0);
    placed.clear();
    double weight = 1;
    int step = PlaceForced(0, placed);
    while (step >= 0 && step < static_cast<int>(steps_.size())) {
      const Step& s = steps_[static_cast<size_t>(step)];
      options.clear();
      for (uint64_t candidates = free_; candidates; candidates &= candidates - 1) {
        const int32_t v = std::countr_zero(candidates) + 1;
        if (!Place(s, v)) continue;
        const size_t mark = placed.size();
        // A number counts as an option only if the forced cells behind it can be filled too; the
        // trial is then undone so that the next number meets the same state.
        if (PlaceForced(step + 1, placed) >= 0) {
          options.push_back(v);
          UndoSteps(placed, mark);
        }
        Unplace(s);
      }
      if (options.empty()) {
        step = -1;
        break;
      }
      // A path that meets 16, 10 and then 3 options had a chance of 1 in 480 of being taken, so it
      // stands for 480 squares.
      weight *= static_cast<double>(options.size());
      // The result needs no test: this number was accepted above from the same state, and so were
      // the forced cells that follow.
      Place(s, options[random() % options.size()]);
      placed.push_back(step);
      step = PlaceForced(step + 1, placed);
    }
    // A dead end adds nothing but still counts in the divisor; leaving it out would push the
    // estimate up.
    if (step >= 0) sum += weight;
    UndoSteps(placed, 0);
  }
  return sum / paths;
}

bool SquareCensus::IsOfKind(const int32_t* cells) const {
  uint64_t seen = 0;
  for (int p = 0; p < cellCount_; ++p) {
    // The range test has to come before the shift, which needs a count of 0..63.
    if (cells[p] < 1 || cells[p] > cellCount_) return false;
    seen |= uint64_t{1} << (cells[p] - 1);
  }
  // A repeated number sets the same bit twice, so fewer than n*n bits mean a duplicate.
  if (std::popcount(seen) != cellCount_) return false;
  for (const auto& line : lineCells_) {
    int32_t sum = 0;
    for (const int8_t p : line) sum += cells[p];
    if (sum != magicSum_) return false;
  }
  if (kind_ == CensusKind::Associative)
    for (int p = 0; p < cellCount_; ++p)
      if (cells[p] + cells[cellCount_ - 1 - p] != cellCount_ + 1) return false;
  return true;
}

bool SquareCensus::IsVisitedSquare(const int32_t* cells) const {
  if (!IsOfKind(cells)) return false;
  // These are the four rules given to the steps in Plan and must stay in line with them. The
  // numbers are distinct, so the corner tests leave one square and its transpose, and comparing
  // the two neighbours of the corner picks one of them.
  const int32_t corner = cells[0];
  return corner < cells[n_ - 1] && corner < cells[cellCount_ - n_] && corner < cells[cellCount_ - 1] &&
         cells[1] < cells[n_];
}

}  // namespace retention
