#pragma once
// The search threads of one run, one worker pool: each worker runs its own
// Annealer on its own seed until stopped, and all share one BestSquare, the
// team's lead, which forwards what it keeps to the caller's.
// Workers 1, 3, 5, ... run the schedule without its growth (GrowthDoublings),
// so short episodes go on beside the growing ones.
// Every magic square is semi-magic, so a semi-magic search on several
// threads gives a third of them (at least one) to a magic search of their
// own, with a best square of their own: each new magic best is offered to the
// semi-magic lead, and the semi-magic walks restart from it (also right after
// the lead starts over). The semi-magic
// search then ends no lower than its magic workers, however its own walks do. The team's owner (the program's
// main thread) only starts, stops and reads counters; it never waits on a
// search thread while the search runs.
// A search whose best has not risen for long starts over from fresh squares
// (RestartFactor), keeping its record in the caller's best: deep bests
// otherwise hold every episode that starts from them in one basin.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "optimizer/annealer.h"
#include "optimizer/best_square.h"
#include "parallel/worker_pool.h"

namespace optimizer {

struct SearchSettings {
  int32_t Order = 8;
  MagicKind Kind = MagicKind::Magic;
  int32_t Threads = 1;
  uint64_t Seed = 1;
  // The annealing schedule; unset: DefaultSchedule of the order and kind.
  std::optional<AnnealSchedule> Schedule;
  // Squares to evaluate in all, shared out among the threads; 0: until
  // stopped. With one thread the search then ends on the same square for a
  // seed every time; with several, the threads' shared best depends on
  // their timing.
  uint64_t Evaluations = 0;
};

// The seed of worker `index` in a run seeded with `seed`.
uint64_t WorkerSeed(uint64_t seed, int32_t index);

class SearchTeam {
 public:
  SearchTeam(const SearchSettings& settings, BestSquare& best);
  ~SearchTeam();  // stops and joins
  SearchTeam(const SearchTeam&) = delete;
  SearchTeam& operator=(const SearchTeam&) = delete;

  // Every worker's first episode starts from cells[1..N] (a permutation of
  // 1..N); call before Start.
  void StartFrom(const std::vector<int32_t>& cells);
  void Start();
  // Asks every worker to stop and waits for them (each stops within about a
  // thousand evaluations).
  void Stop();
  uint64_t Evaluations() const;
  // The best of a semi-magic search's magic workers; -1 when there are none
  // or they have found nothing yet.
  int64_t MagicWorkersBest() const { return magicBest_ ? magicBest_->Retention() : -1; }
  // How many times the search started over.
  uint64_t Restarts() const { return lead_.Generation(); }
  // True once every thread has spent its evaluations (never without a limit).
  bool Finished();

 private:
  SearchSettings settings_;
  BestSquare& best_;
  std::vector<std::unique_ptr<Annealer>> workers_;
  // The magic workers of a semi-magic search (the first magicWorkers_) and
  // their best square.
  int32_t magicWorkers_ = 0;
  std::unique_ptr<BestSquare> magicBest_;
  std::vector<int32_t> handed_;  // a magic best on its way to lead_ (under handMutex_)
  std::mutex handMutex_;
  // Offers the magic workers' best square to lead_.
  void HandMagicBest();
  // The best the episodes start from; it forwards each square it keeps to
  // best_, and is cleared when the search starts over.
  BestSquare lead_;
  // The team's evaluations when this generation began, and how many it had
  // spent since when the lead last rose (under staleMutex_).
  std::mutex staleMutex_;
  uint64_t generationStart_ = 0, spentAtRise_ = 0;
  int64_t risesSeen_ = 0;
  double restartFactor_ = 0;
  uint64_t restartMinimum_ = 0;
  // After each episode: starts over when the lead is stale.
  void EndEpisode();
  // Last, so that its threads end before the annealers they run go.
  parallel::WorkerPool pool_;
};

}  // namespace optimizer
