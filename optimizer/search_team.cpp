#include "optimizer/search_team.h"

#include <algorithm>

namespace optimizer {

uint64_t WorkerSeed(uint64_t seed, int32_t index) {
  // One splitmix64 step over the pair, so that neighbouring seeds and
  // indices give unrelated streams.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(index) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

SearchTeam::SearchTeam(const SearchSettings& settings, BestSquare& best)
    : settings_(settings), best_(best), lead_(settings.Order, settings.Kind), pool_(std::max(settings.Threads, 1)) {
  const AnnealSchedule schedule =
      settings.Schedule.value_or(DefaultSchedule(settings.Order, settings.Kind));
  lead_.ForwardTo(&best_);
  restartFactor_ = schedule.RestartFactor;
  restartMinimum_ = static_cast<uint64_t>(std::max<int64_t>(schedule.RestartMinimum, 0));
  const int32_t threads = std::max(settings.Threads, 1);
  if (settings.Kind == MagicKind::Semi && threads >= 2) {
    magicWorkers_ = std::max(1, threads / 3);
    magicBest_ = std::make_unique<BestSquare>(settings.Order, MagicKind::Magic);
  }
  for (int32_t i = 0; i < threads; ++i) {
    const MagicKind kind = i < magicWorkers_ ? MagicKind::Magic : settings.Kind;
    AnnealSchedule own = i < magicWorkers_ ? DefaultSchedule(settings.Order, kind) : schedule;
    // Every second worker keeps its episodes short: many quick squares for
    // the episodes from the best to work on, beside the deep ones.
    if (i % 2 == 1) own.GrowthDoublings = 0;
    workers_.push_back(std::make_unique<Annealer>(settings.Order, kind, WorkerSeed(settings.Seed, i), own));
    // The first threads take one more when the evaluations do not share out evenly.
    const uint64_t share = settings.Evaluations / static_cast<uint64_t>(threads) +
                           (static_cast<uint64_t>(i) < settings.Evaluations % static_cast<uint64_t>(threads) ? 1 : 0);
    if (settings.Evaluations > 0) workers_.back()->SetEvaluationLimit(std::max<uint64_t>(share, 1));
  }
}

SearchTeam::~SearchTeam() { Stop(); }

void SearchTeam::StartFrom(const std::vector<int32_t>& cells) {
  for (auto& worker : workers_) worker->StartFrom(cells.data());
}

void SearchTeam::Start() {
  // Episodes start from the caller's best square too, when it has one.
  std::vector<int32_t> given;
  const int64_t retention = best_.CopyTo(given);
  if (retention > lead_.Retention()) lead_.Offer(given.data(), retention);
  pool_.Start([this](int worker) {
    Annealer& annealer = *workers_[static_cast<size_t>(worker)];
    if (worker >= magicWorkers_) {
      while (!pool_.Checkpoint() && !annealer.Spent()) {
        annealer.RunEpisode(lead_, pool_);
        EndEpisode();
      }
      return;
    }
    // A magic worker hands its team's best on after every episode and at the end.
    while (!pool_.Checkpoint() && !annealer.Spent()) {
      annealer.RunEpisode(*magicBest_, pool_);
      HandMagicBest();
    }
    HandMagicBest();
  });
}

void SearchTeam::HandMagicBest() {
  if (magicBest_->Retention() <= lead_.Retention()) return;
  const std::lock_guard lock(handMutex_);
  const int64_t retention = magicBest_->CopyTo(handed_);
  if (retention > lead_.Retention()) lead_.Offer(handed_.data(), retention);
}

void SearchTeam::EndEpisode() {
  if (restartFactor_ <= 0) return;
  const std::lock_guard lock(staleMutex_);
  // All workers' evaluations, the long episodes still running among them.
  const uint64_t spent = Evaluations() - generationStart_;
  if (lead_.Improvements() != risesSeen_) {
    risesSeen_ = lead_.Improvements();
    spentAtRise_ = spent;
  }
  const uint64_t stale = spent - spentAtRise_;
  if (lead_.Retention() < 0 || stale < restartMinimum_ ||
      static_cast<double>(stale) < restartFactor_ * static_cast<double>(spentAtRise_))
    return;
  lead_.Clear();
  generationStart_ += spent;
  spentAtRise_ = 0;
}

void SearchTeam::Stop() {
  pool_.RequestStop();
  pool_.Wait();
}

bool SearchTeam::Finished() {
  // The zero timeout makes this a poll. An exception kept from a worker is rethrown here.
  return settings_.Evaluations > 0 && pool_.WaitFor(std::chrono::microseconds(0));
}

uint64_t SearchTeam::Evaluations() const {
  uint64_t total = 0;
  for (const auto& worker : workers_) total += worker->Evaluations();
  return total;
}

}  // namespace optimizer
