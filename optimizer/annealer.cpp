#include "optimizer/annealer.h"

#include <algorithm>
#include <cmath>

#include "optimizer/line_moves.h"

namespace optimizer {

AnnealSchedule DefaultSchedule(int32_t order, MagicKind kind) {
  AnnealSchedule s;
  const double n = order;
  // About five seconds an episode at large orders, where a flood costs more.
  s.StepsPerEpisode = static_cast<int64_t>(std::min(20000 * n * n, 6.0e8 / (n * n)));
  s.GrowthDoublings = order >= 9 ? 6 : 0;
  s.StartTemperature = 0.6 * n;
  s.EndTemperature = 0.02 * n;
  s.StartWeight = 0.5;
  s.EndWeight = 4.0;
  // From order 12 on, the laid out starts (below) find deeper squares than
  // episodes from the shared best (kicks, polishes, shaken starts) in the
  // same time: fifteen one-thread searches ended higher on average when one
  // episode in ten started from the best instead of one in two (magic 12, 14,
  // 16 and 20, semi-magic 12); at orders 10 and 11 both ended alike. The few
  // left keep a search resumed from a square working around it.
  s.RestartFromBest = order >= 12 && kind != MagicKind::Associative ? 0.1 : 0.5;
  s.RestartFactor = 2.0;
  s.RestartMinimum = 1000 * s.StepsPerEpisode;
  s.ShakeExchanges = order;
  s.NearShare = 0.5;
  s.NearSpan = std::max(2, order * order / 16);
  s.LineMoveShare = 0.02;
  // Semi-magic squares have no diagonals for these moves to break.
  s.PairShare = kind == MagicKind::Semi ? 0.3 : 0.15;
  s.GainPerUnit = 4.0 * order;
  s.KickShare = 0.5;
  s.KickSteps = s.StepsPerEpisode / 4;
  s.RepairSteps = 40 * order * order;
  s.PolishShare = 0.5;
  s.PolishTemperature = 0.3 * n;
  s.PolishSteps = s.StepsPerEpisode / 4;
  // At order 9 the best squares lie on wide plateaus: kicks that walk them,
  // given more of the episodes from the best, reach squares that climbing
  // kicks miss. At orders 8, 10, 11 and 12 such kicks ended lower on average.
  if (order == 9) {
    s.KickPlateau = true;
    s.KickShare = 0.75;
    s.PolishShare = 0.2;
  }
  // From order 10 on (semi-magic: 9) the walks settle on few lakes when
  // they start from random arrangements; starts laid out around diamond
  // lakes of 0.4 to 0.6 of the interior reach deeper squares. Fifteen
  // one-thread searches of 200 to 400 million evaluations ended higher on
  // average with them at orders 10, 11, 12 and 16 and semi-magic 9 than with
  // random starts or grown blobs; at magic 9 no higher than random starts.
  if (order >= 10 || (kind == MagicKind::Semi && order >= 9)) {
    s.DesignShare = 1;
    s.DesignTemperature = 0.2 * n;
    s.DesignLakeMin = 0.4;
    s.DesignLakeMax = 0.6;
  }
  // Associative squares walk by symmetric exchanges (a pair of cells and
  // their partners across the centre), which keep every symmetric pair at
  // n*n + 1, and by the magic line moves, whose exchanges of rows and columns
  // with their mirrors keep them too; their polishes are cool walks of
  // symmetric exchanges. Balanced pairs, kicks and laid out lakes would
  // break the pairs. Their episodes keep one length: growing ones ended
  // lower at orders 11 to 13 in ten-minute runs.
  if (kind == MagicKind::Associative) {
    s.PairShare = 0;
    s.KickShare = 0;
    s.DesignShare = 0;
    s.GrowthDoublings = 0;
  }
  return s;
}

Annealer::Annealer(int32_t order, MagicKind kind, uint64_t seed, const AnnealSchedule& schedule)
    : order_(order),
      cellCount_(order * order),
      schedule_(schedule),
      random_(seed),
      cells_(static_cast<size_t>(order) * order + 1, 0),
      position_(static_cast<size_t>(order) * order + 1, 0),
      previous_(static_cast<size_t>(order) * order + 1, 0),
      kickStart_(static_cast<size_t>(order) * order + 1, 0),
      rowOf_(static_cast<size_t>(order) + 1, 0),
      colOf_(static_cast<size_t>(order) + 1, 0),
      kind_(kind) {
  levels_.Prepare(order);
  lines_.Prepare(order, kind);
  design_.Prepare(order);
}

// Copies n*n + 1 entries, so the caller's array needs the unused entry 0 as well. The start serves
// the next episode only; ChooseStart clears the flag when it looks at it.
void Annealer::StartFrom(const int32_t* cells) {
  std::copy_n(cells, cells_.size(), cells_.begin());
  startGiven_ = true;
}

// Needed whenever cells_ was filled as a whole rather than by tracked exchanges. The cells must
// hold each number from 1 to n*n once, or position_ keeps stale entries.
int64_t Annealer::Restart() {
  const int32_t* cells = cells_.data();
  lines_.Reset(cells);
  int32_t* position = position_.data();
  for (int32_t p = 1; p <= cellCount_; ++p) position[cells[p]] = p;
  return Retention();
}

int64_t Annealer::Retention() {
  CountEvaluation();
  return levels_.Reset(cells_.data());
}

// Changes cells_ alone and leaves the old square in previous_. The caller has to reset the line
// sums and levels, and then either rebuild position_ or copy previous_ back.
void Annealer::PermuteLines() {
  DrawLineMove(order_, kind_, random_, rowOf_.data(), colOf_.data());
  std::copy(cells_.begin(), cells_.end(), previous_.begin());
  ApplyLineMove(order_, rowOf_.data(), colOf_.data(), previous_.data(), cells_.data());
}

// Picks two exchanges between the same two parallel lines, at positions j and k, so that the
// second makes up for what the first does to their sums. With 9 over 4 at j the shift is 5; a k
// with 3 over 8 gives a miss of 5 + 3 - 8 = 0, and the upper line keeps 9 + 3 = 4 + 8. Each
// exchange stays inside one crossing line, whose sum cannot change; diagonals can. The order must
// be at least 2.
void Annealer::DrawBalancedPairs(int32_t& a1, int32_t& b1, int32_t& a2, int32_t& b2) {
  const int32_t n = order_;
  const uint32_t un = static_cast<uint32_t>(n);
  const int32_t i = static_cast<int32_t>(random_.Below(un));
  // Drawing from n - 1 values and stepping over i gives a second line that differs from the first
  // without drawing again.
  int32_t i2 = static_cast<int32_t>(random_.Below(un - 1));
  if (i2 >= i) ++i2;
  const int32_t j = static_cast<int32_t>(random_.Below(un));
  // Rows: cell (line, position); columns: (position, line).
  const bool rows = random_.Below(2) == 0;
  const auto cell = [&](int32_t line, int32_t at) { return lines_.LineCell(rows ? line : n + line, at); };
  const int32_t* cells = cells_.data();
  const int32_t shift = cells[cell(i, j)] - cells[cell(i2, j)];
  // The scan for k begins at a random position, so that equally good positions are not decided by
  // their index.
  const int32_t start = static_cast<int32_t>(random_.Below(un));
  int32_t best = -1;
  int32_t bestMiss = 0;
  for (int32_t t = 0; t < n; ++t) {
    const int32_t k = start + t < n ? start + t : start + t - n;
    if (k == j) continue;
    const int32_t miss = std::abs(shift + cells[cell(i, k)] - cells[cell(i2, k)]);
    if (best < 0 || miss < bestMiss) {
      best = k;
      bestMiss = miss;
      if (miss == 0) break;
    }
  }
  a1 = cell(i, j);
  b1 = cell(i2, j);
  a2 = cell(i, best);
  b2 = cell(i2, best);
}

// The centre of an odd square needs no test: once all other pairs add up to N + 1, only the middle
// number is left for it. For N = 9 that is 45 - 4 * 10 = 5.
bool Annealer::Symmetric() const {
  const int32_t* cells = cells_.data();
  for (int32_t p = 1; p <= cellCount_ / 2; ++p)
    if (cells[p] + cells[PartnerCell(p, cellCount_)] != cellCount_ + 1) return false;
  return true;
}

Annealer::Start Annealer::ChooseStart(const BestSquare& best) {
  const bool associative = kind_ == MagicKind::Associative;
  int32_t* cells = cells_.data();
  if (best.Generation() != generation_) {
    generation_ = best.Generation();
    doublings_ = 0;
  }
  if (startGiven_) {
    startGiven_ = false;
    // A walk by symmetric exchanges stays associative only from an associative start.
    if (!associative || Symmetric()) return Start::Fresh;
  }
  if (best.Retention() >= 0 && random_.Uniform() < schedule_.RestartFromBest &&
      best.CopyTo(cells_) >= 0) {
    if (random_.Uniform() < schedule_.KickShare) return Start::Kicks;
    if (random_.Uniform() < schedule_.PolishShare) return Start::Polish;
    for (int32_t i = 0; i < schedule_.ShakeExchanges; ++i) {
      const int32_t a = 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(cellCount_)));
      const int32_t b = 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(cellCount_)));
      std::swap(cells[a], cells[b]);
      if (associative) std::swap(cells[PartnerCell(a, cellCount_)], cells[PartnerCell(b, cellCount_)]);
    }
    // A shake that met a cell's own partner, or the centre, may have broken
    // the symmetry: then start afresh instead.
    if (!associative || Symmetric()) return Start::Shaken;
  }
  if (associative) {
    // The pairs v, N+1-v in random order on the pairs of symmetric cells,
    // each either way round; the middle number in the centre (odd n).
    for (int32_t p = 1; p <= cellCount_ / 2; ++p) cells[p] = p;
    random_.Shuffle(cells + 1, static_cast<uint32_t>(cellCount_ / 2));
    for (int32_t p = 1; p <= cellCount_ / 2; ++p) {
      if (random_.Below(2) == 1) cells[p] = cellCount_ + 1 - cells[p];
      cells[PartnerCell(p, cellCount_)] = cellCount_ + 1 - cells[p];
    }
    if (cellCount_ % 2 == 1) cells[cellCount_ / 2 + 1] = (cellCount_ + 1) / 2;
    return Start::Fresh;
  }
  if (schedule_.DesignShare > 0 && random_.Uniform() < schedule_.DesignShare) {
    design_.Draw(random_, schedule_.DesignLakeMin, schedule_.DesignLakeMax, cells);
    return Start::Designed;
  }
  for (int32_t p = 1; p <= cellCount_; ++p) cells[p] = p;
  random_.Shuffle(cells + 1, static_cast<uint32_t>(cellCount_));
  return Start::Fresh;
}

// Random exchanges that do not raise the penalty are kept, including equal ones, which let the
// search move sideways. Neither levels_ nor position_ is maintained here, so the caller must flood
// the square again before using its retention. False means that steps ran out or the team halted.
bool Annealer::Repair(int64_t steps, parallel::WorkerPool& team) {
  int32_t* cells = cells_.data();
  int64_t penalty = lines_.Penalty();
  for (int64_t step = 0; penalty > 0 && step < steps; ++step) {
    if ((step & 4095) == 0 && Halted(team)) return false;
    const int32_t a = DrawCell();
    const int32_t b = DrawOtherCell(a);
    const int32_t delta = cells[b] - cells[a];
    const int64_t newPenalty = lines_.Exchange(a, b, delta);
    if (newPenalty <= penalty) {
      std::swap(cells[a], cells[b]);
      penalty = newPenalty;
    } else {
      lines_.Exchange(a, b, -delta);
    }
  }
  return penalty == 0;
}

void Annealer::TryMove(const CellPair* moves, int count, Walk& walk, BestSquare& best) {
  int32_t* cells = cells_.data();
  int32_t delta[2];
  int32_t shift = 0;
  int64_t newPenalty = walk.penalty;
  for (int i = 0; i < count; ++i) {
    delta[i] = cells[moves[i].b] - cells[moves[i].a];
    newPenalty = lines_.Exchange(moves[i].a, moves[i].b, delta[i]);
    shift += std::abs(delta[i]);
  }
  // The acceptance threshold is drawn first: a move whose penalty alone
  // puts it beyond what its exchanges plausibly gain in water is turned
  // down without a flood.
  const double threshold = walk.temperature * std::log(random_.Uniform() + 0x1.0p-60);
  const double needed = threshold + walk.weight * static_cast<double>(newPenalty - walk.penalty);
  if (needed > schedule_.GainPerUnit * shift) {
    for (int i = count - 1; i >= 0; --i) lines_.Exchange(moves[i].a, moves[i].b, -delta[i]);
    return;
  }
  int64_t newRetention = 0;
  for (int i = 0; i < count; ++i) {
    std::swap(cells[moves[i].a], cells[moves[i].b]);
    newRetention = i == 0 ? levels_.Exchange(moves[i].a, moves[i].b)
                          : levels_.AlsoExchange(moves[i].a, moves[i].b);
  }
  CountEvaluation();
  if (static_cast<double>(newRetention - walk.retention) >= needed) {
    int32_t* position = position_.data();
    for (int i = 0; i < count; ++i) std::swap(position[cells[moves[i].a]], position[cells[moves[i].b]]);
    walk.penalty = newPenalty;
    walk.retention = newRetention;
    if (walk.penalty == 0 && walk.retention > best.Retention()) best.Offer(cells, walk.retention, generation_);
  } else {
    for (int i = count - 1; i >= 0; --i) {
      std::swap(cells[moves[i].a], cells[moves[i].b]);
      lines_.Exchange(moves[i].a, moves[i].b, -delta[i]);
    }
    levels_.Undo();
  }
}

bool Annealer::RepairKick(int64_t floor, int64_t& penalty, int64_t& retention) {
  int32_t* cells = cells_.data();
  int32_t* position = position_.data();
  const uint32_t lines = static_cast<uint32_t>(lines_.LineCount());
  for (int64_t step = 0; penalty > 0 && step < schedule_.RepairSteps; ++step) {
    const int32_t line = static_cast<int32_t>(random_.Below(lines));
    const int64_t deviation = lines_.Deviation(line);
    if (deviation == 0) continue;
    // A cell of the line trades with the number that moves the line towards
    // its sum by 1..|deviation|.
    const int32_t c = lines_.LineCell(line, static_cast<int32_t>(random_.Below(static_cast<uint32_t>(order_))));
    const int64_t reach = std::min<int64_t>(deviation < 0 ? -deviation : deviation, cellCount_);
    const int32_t shift = 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(reach)));
    const int32_t number = deviation > 0 ? cells[c] - shift : cells[c] + shift;
    if (number < 1 || number > cellCount_) continue;
    const int32_t d = position[number];
    const int32_t delta = cells[d] - cells[c];
    const int64_t newPenalty = lines_.Exchange(c, d, delta);
    if (newPenalty > penalty) {
      lines_.Exchange(c, d, -delta);
      continue;
    }
    if (KeepFrom(c, d, delta, floor, retention)) penalty = newPenalty;
  }
  return penalty == 0;
}

bool Annealer::KeepFrom(int32_t a, int32_t b, int32_t delta, int64_t floor, int64_t& retention) {
  int32_t* cells = cells_.data();
  std::swap(cells[a], cells[b]);
  const int64_t newRetention = levels_.Exchange(a, b);
  CountEvaluation();
  if (newRetention < floor) {
    levels_.Undo();
    std::swap(cells[a], cells[b]);
    lines_.Exchange(a, b, -delta);
    return false;
  }
  int32_t* position = position_.data();
  std::swap(position[cells[a]], position[cells[b]]);
  retention = newRetention;
  return true;
}

void Annealer::RunKicks(BestSquare& best, parallel::WorkerPool& team) {
  int32_t* cells = cells_.data();
  std::copy(cells_.begin(), cells_.end(), kickStart_.begin());
  int64_t base = Restart();
  // The water a kick and its repair must keep: above the base's, or at it on plateaus.
  const int64_t rise = schedule_.KickPlateau ? 0 : 1;
  for (int64_t kick = 0; kick < schedule_.KickSteps; ++kick) {
    // A kick and its repair can flood thousands of times: look at the team after each.
    if (Halted(team)) return;
    const int32_t a = DrawCell();
    const int32_t b = DrawOtherCell(a);
    const int32_t delta = cells[b] - cells[a];
    int64_t newPenalty = lines_.Exchange(a, b, delta);
    int64_t newRetention = 0;
    const int64_t floor = base + rise;
    if (!KeepFrom(a, b, delta, floor, newRetention)) continue;
    if (RepairKick(floor, newPenalty, newRetention)) {
      base = newRetention;
      std::copy(cells_.begin(), cells_.end(), kickStart_.begin());
      if (base > best.Retention()) best.Offer(cells, base, generation_);
      continue;
    }
    // Back to the square the kick started from; the levels are flooded afresh.
    std::copy(kickStart_.begin(), kickStart_.end(), cells_.begin());
    Restart();
  }
}

void Annealer::RunEpisode(BestSquare& best, parallel::WorkerPool& team) {
  const Start start = ChooseStart(best);
  if (start == Start::Kicks) {
    RunKicks(best, team);
    return;
  }
  const bool polish = start == Start::Polish;
  int32_t* cells = cells_.data();
  const double startWeight = polish ? schedule_.EndWeight : schedule_.StartWeight;
  const double startTemperature = polish                       ? schedule_.PolishTemperature
                                  : start == Start::Designed ? schedule_.DesignTemperature
                                                             : schedule_.StartTemperature;
  Walk walk;
  walk.weight = startWeight;
  walk.retention = Restart();
  walk.penalty = lines_.Penalty();
  int32_t* position = position_.data();
  const uint32_t nearShare = static_cast<uint32_t>(schedule_.NearShare * 100);
  const int32_t nearSpan = std::max(schedule_.NearSpan, 1);
  const uint32_t lineMoveShare = static_cast<uint32_t>(schedule_.LineMoveShare * 1000);
  const uint32_t pairShare = polish && kind_ != MagicKind::Associative
                                 ? 1000
                                 : static_cast<uint32_t>(schedule_.PairShare * 1000);
  if (walk.penalty == 0) best.Offer(cells, walk.retention, generation_);

  int64_t steps = std::max<int64_t>(polish ? schedule_.PolishSteps : schedule_.StepsPerEpisode, 1);
  if (!polish) {
    steps <<= doublings_;
    if (doublings_ < schedule_.GrowthDoublings) ++doublings_;
  }
  const double cooling = std::pow(schedule_.EndTemperature / startTemperature,
                                  1.0 / static_cast<double>(steps));
  const double strengthening =
      std::pow(schedule_.EndWeight / startWeight, 1.0 / static_cast<double>(steps));
  walk.temperature = startTemperature;

  for (int64_t step = 0; step < steps; ++step) {
    if ((step & 1023) == 0 && Halted(team)) return;
    walk.temperature *= cooling;
    walk.weight *= strengthening;
    if (random_.Below(1000) < lineMoveShare) {
      PermuteLines();
      lines_.Reset(cells);
      const int64_t newPenalty = lines_.Penalty();
      const int64_t newRetention = Retention();
      const double threshold = walk.temperature * std::log(random_.Uniform() + 0x1.0p-60);
      if (static_cast<double>(newRetention - walk.retention) >=
          threshold + walk.weight * static_cast<double>(newPenalty - walk.penalty)) {
        for (int32_t p = 1; p <= cellCount_; ++p) position[cells[p]] = p;
        walk.penalty = newPenalty;
        walk.retention = newRetention;
        if (walk.penalty == 0 && walk.retention > best.Retention()) best.Offer(cells, walk.retention, generation_);
      } else {
        std::copy(previous_.begin(), previous_.end(), cells_.begin());
        lines_.Reset(cells);
        levels_.Reset(cells);
      }
      continue;
    }
    if (pairShare > 0 && random_.Below(1000) < pairShare) {
      CellPair moves[2];
      DrawBalancedPairs(moves[0].a, moves[0].b, moves[1].a, moves[1].b);
      TryMove(moves, 2, walk, best);
      continue;
    }
    const int32_t a = DrawCell();
    if (kind_ == MagicKind::Associative) {
      // a with b and their partners; a cell with its own partner alone. The
      // centre of an odd square keeps its number.
      const int32_t b = DrawOtherCell(a);
      const int32_t a2 = PartnerCell(a, cellCount_), b2 = PartnerCell(b, cellCount_);
      if (a == a2 || b == b2) continue;
      const CellPair moves[2] = {{a, b}, {a2, b2}};
      TryMove(moves, b == a2 ? 1 : 2, walk, best);
      continue;
    }
    int32_t b = 0;
    if (random_.Below(100) < nearShare) {
      // A partner whose number is close to a's: small shifts of the line sums.
      const int32_t v = cells[a] + 1 + static_cast<int32_t>(random_.Below(2 * nearSpan + 1)) - nearSpan - 1;
      const int32_t w = v >= cells[a] ? v + 1 : v;
      if (w >= 1 && w <= cellCount_) b = position[w];
    }
    if (b == 0) b = DrawOtherCell(a);
    const CellPair move{a, b};
    TryMove(&move, 1, walk, best);
  }
  // The repair's single exchanges would break an associative square's symmetry.
  if (walk.penalty > 0 && kind_ != MagicKind::Associative && Repair(100 * int64_t{cellCount_} * cellCount_, team)) {
    best.Offer(cells, Retention(), generation_);
  }
}

}  // namespace optimizer
