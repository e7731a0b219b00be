#include "generator/square_workers.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <stdexcept>

#include "core/run_blocks.h"

namespace generator {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

SquareWorkers::~SquareWorkers() {
  // The threads end before the members they use go.
  if (pool_ == nullptr) return;
  EndWorkers();
  try {
    pool_->Wait();
  } catch (...) {
    // A worker's failure has nobody left to tell.
  }
}

void SquareWorkers::Start(const core::SquareOptions& options, const formats::SquareText& text,
                          uint64_t seed, int threads, int64_t count) {
  Stop();
  seed_ = seed;
  count_ = std::max<int64_t>(count, 0);
  nextChunk_ = 0;
  nextSquare_ = 0;
  reading_.store(0);
  final_.store(0);
  ending_.store(false);
  held_ = false;
  readSlot_ = nullptr;
  readPlace_ = 0;
  handed_ = 0;
  makers_.clear();
  if (count_ == 0) return;

  text_ = text;
  plain_ = options.MagicLines < 1 || options.MagicLines > 7;
  // Without magic lines a worker beyond the squares would find nothing to do.
  const int workers = static_cast<int>(
      plain_ ? std::clamp<int64_t>(threads, 1, count_) : std::max(threads, 1));
  squareBytes_ = static_cast<size_t>(text_.SquareBytes());
  const auto squareBytes = static_cast<int64_t>(squareBytes_);
  slotSquares_ = std::max<int64_t>(kSlotBytes / squareBytes, 1);
  const int64_t slotBytes = slotSquares_ * squareBytes;
  const int64_t fitting = std::max<int64_t>(kRingBytes / slotBytes, workers + 1);
  const int64_t slotCount =
      std::min({std::max<int64_t>(kSlotsPerWorker * workers, kMinSlots), fitting, count_});
  if (slotCount != slotCount_) {
    slots_ = std::make_unique<Slot[]>(static_cast<size_t>(slotCount));
    slotCount_ = slotCount;
  }
  for (int64_t s = 0; s < slotCount_; ++s) {
    Slot& slot = slots_[static_cast<size_t>(s)];
    slot.readyChunk = -1;
    slot.squares = 0;
    slot.left.store(0);
  }

  const size_t bitWords = (static_cast<size_t>(workers) + 63) / 64;
  for (int w = 0; w < workers; ++w) {
    auto maker = std::make_unique<Maker>();
    maker->index = w;
    maker->team = this;
    maker->square.TakeOptions(options);
    maker->square.Poll = {&SquareWorkers::PollWorker, maker.get()};
    maker->own.running.reserve(static_cast<size_t>(workers));
    maker->runAttempts = 1;
    maker->own.workerBits.assign(bitWords, 0);
    maker->round.Prepare(&SquareWorkers::RoundOpened, this, workers);
    maker->square.Team = plain_ ? nullptr : &maker->round;
    makers_.push_back(std::move(maker));
  }
  pool_ = std::make_unique<parallel::WorkerPool>(workers);
  for (auto& maker : makers_) maker->pool = pool_.get();
  pool_->Start([this](int worker) {
    try {
      Work(*makers_[static_cast<size_t>(worker)]);
    } catch (...) {
      // The others would wait for this worker's squares for ever: end them
      // all, so that the owner learns of the failure.
      EndWorkers();
      throw;
    }
  });
}

SquareWorkers::Claim SquareWorkers::ClaimChunk(int64_t squares) {
  std::lock_guard lock(mutex_);
  if (ending_.load() || nextSquare_ >= count_) return {};
  Claim claim{nextChunk_++, nextSquare_, std::min(squares, count_ - nextSquare_)};
  nextSquare_ += claim.squares;
  return claim;
}

void SquareWorkers::Work(Maker& maker) {
  for (;;) {
    const Claim claim = ClaimChunk(maker.chunkSquares);
    if (claim.chunk < 0) {
      // Nothing of its own is left: help the others until every square is final.
      HelpUntil(maker, [this] { return final_.load() >= count_; });
      return;
    }
    // The slot is free once the main thread has moved past the chunk before in it.
    if (!HelpUntil(maker, [&] { return claim.chunk < reading_.load() + slotCount_; })) return;
    if (!MakeChunk(maker, claim)) return;
  }
}

bool SquareWorkers::MakeChunk(Maker& maker, const Claim& claim) {
  Slot& slot = slots_[static_cast<size_t>(claim.chunk % slotCount_)];
  // The slot is this worker's (and its helpers') until the chunk is ready;
  // the main thread takes its data pointer only after that.
  const size_t bytes = squareBytes_ * static_cast<size_t>(claim.squares);
  if (slot.text.size() < bytes) slot.text.resize(bytes);
  if (slot.facts.size() < static_cast<size_t>(claim.squares)) {
    slot.facts.resize(static_cast<size_t>(claim.squares));
  }
  slot.squares = claim.squares;
  slot.left.store(claim.squares);
  const Clock::time_point begin = Clock::now();
  SquareAttempts& own = maker.own;
  for (int64_t j = 0; j < claim.squares; ++j) {
    // The last square may still wait for lower attempts of other workers.
    if (!HelpUntil(maker, [&] { return own.square.load() < 0; })) return false;
    const int64_t square = claim.first + j;
    StartSquare(maker, square, slot, claim.chunk, j);
    int64_t first = 0, count = 0;
    while (TakeAttempts(own, square, maker, first, count)) {
      RunAttempts(maker, own, square, first, count);
      if (maker.pool->StopRequested()) return false;
    }
  }
  // The next chunk: about kChunkTime at the pace of this one.
  const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin);
  const int64_t perSquare = std::max<int64_t>(spent.count() / claim.squares, 1);
  const int64_t aim = std::chrono::nanoseconds(kChunkTime).count() / perSquare;
  maker.chunkSquares = std::clamp<int64_t>(aim, 1, slotSquares_);
  return true;
}

void SquareWorkers::StartSquare(Maker& maker, int64_t square, Slot& slot, int64_t chunk,
                                int64_t place) {
  SquareAttempts& own = maker.own;
  {
    std::lock_guard lock(own.mutex);
    own.best.store(kNoAttempt);
    own.next = 0;
    own.limit = plain_ ? 1 : kNoAttempt;
    own.running.clear();
    own.writing = false;
    own.written = -1;
    std::fill(own.workerBits.begin(), own.workerBits.end(), 0);
    own.workers = 0;
    own.failed = false;
    own.slot = &slot;
    own.chunk = chunk;
    own.text = slot.text.data() + static_cast<size_t>(place) * squareBytes_;
    own.facts = &slot.facts[static_cast<size_t>(place)];
    own.square.store(square);
  }
}

bool SquareWorkers::TakeAttempts(SquareAttempts& attempts, int64_t square, const Maker& maker,
                                 int64_t& first, int64_t& count) {
  std::lock_guard lock(attempts.mutex);
  if (attempts.square.load(std::memory_order_relaxed) != square) return false;
  const int64_t end = std::min(attempts.limit, attempts.best.load());
  if (attempts.next >= end) return false;
  first = attempts.next;
  count = std::min(maker.runAttempts, end - first);
  attempts.next += count;
  attempts.running.push_back(first);
  uint64_t& bits = attempts.workerBits[static_cast<size_t>(maker.index) / 64];
  const uint64_t bit = uint64_t{1} << (maker.index % 64);
  if ((bits & bit) == 0) {
    bits |= bit;
    ++attempts.workers;
  }
  return true;
}

void SquareWorkers::RunAttempts(Maker& maker, SquareAttempts& attempts, int64_t square,
                                int64_t first, int64_t count) {
  core::SquareState& state = maker.square;
  const Clock::time_point begin = Clock::now();
  maker.current = &attempts;
  maker.currentSquare = square;
  maker.round.square.store(square);
  bool made = false;
  bool failed = false;
  int64_t tried = 0;
  int64_t attempt = first;
  for (; attempt < first + count; ++attempt) {
    // Attempts above one that succeeded cannot be the result.
    if (attempts.best.load(std::memory_order_relaxed) < attempt) break;
    if (maker.pool->Checkpoint()) break;
    maker.random.Seed(core::AttemptSeed(seed_, static_cast<uint64_t>(square),
                                        static_cast<uint64_t>(attempt)));
    maker.currentAttempt = attempt;
    ++tried;
    if (plain_) {
      state.FillSquare();
      made = true;
    } else {
      made = state.MakeAttempt();
    }
    if (made || state.Stopped) break;
    failed = true;
  }
  maker.current = nullptr;
  maker.round.square.store(-1);
  maker.attempts.store(state.Attempts, std::memory_order_relaxed);
  // The next run: about kRunTime at the pace of this one.
  const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin);
  const int64_t perAttempt = std::max<int64_t>(spent.count() / std::max<int64_t>(tried, 1), 1);
  maker.runAttempts = std::clamp<int64_t>(std::chrono::nanoseconds(kRunTime).count() / perAttempt,
                                          1, kMaxRunAttempts);

  std::unique_lock lock(attempts.mutex);
  // A square that is final already had its result below these attempts.
  if (attempts.square.load(std::memory_order_relaxed) != square) return;
  auto& running = attempts.running;
  running.erase(std::find(running.begin(), running.end(), first));
  // Workers that shared the attempts' rounds made them too.
  maker.round.TakeHelpers(attempts.workerBits);
  attempts.workers = 0;
  for (const uint64_t bits : attempts.workerBits) attempts.workers += std::popcount(bits);
  // From its first failure on, the square is open to helpers (see HelpUntil).
  const bool opened = failed && !attempts.failed;
  attempts.failed = attempts.failed || failed;
  if (made && attempt < attempts.best.load()) {
    attempts.best.store(attempt);
    // A formatter of a higher attempt finishes first: one writer at a time.
    attempts.textDone.wait(lock, [&] { return !attempts.writing; });
    // While this one waited, a lower attempt may have written the square and
    // made it final: finishing it again would count it twice in its chunk.
    if (attempts.square.load(std::memory_order_relaxed) != square) return;
    if (attempt == attempts.best.load()) {
      attempts.writing = true;
      lock.unlock();
      text_.PutSquare(attempts.text, state.Cells.data());
      lock.lock();
      attempts.writing = false;
      attempts.written = attempt;
      attempts.textDone.notify_all();
    }
  }
  const Finished finished = FinishIfFinal(attempts);
  lock.unlock();
  if (opened && !finished.square && idle_.load() > 0) WakeIdle();
  Announce(finished, &attempts == &maker.own);
}

SquareWorkers::Finished SquareWorkers::FinishIfFinal(SquareAttempts& attempts) {
  const int64_t best = attempts.best.load();
  if (best == kNoAttempt || attempts.writing || attempts.written != best) return {};
  for (const int64_t a : attempts.running) {
    if (a < best) return {};
  }
  attempts.facts->attempts = best + 1;
  attempts.facts->workers = attempts.workers;
  Finished finished{true, false, attempts.slot, attempts.chunk};
  finished.lastOfChunk = attempts.slot->left.fetch_sub(1, std::memory_order_acq_rel) == 1;
  // Free for the owner's next square (after the facts: see HelpUntil).
  attempts.square.store(-1);
  return finished;
}

void SquareWorkers::Announce(const Finished& finished, bool byOwner) {
  if (!finished.square) return;
  if (finished.lastOfChunk) {
    bool all;
    {
      std::lock_guard lock(mutex_);
      finished.slot->readyChunk = finished.chunk;
      all = final_.fetch_add(finished.slot->squares) + finished.slot->squares >= count_;
    }
    chunkReady_.notify_one();
    if (all) {
      WakeIdle();
      return;
    }
  }
  // Its owner may be waiting for it.
  if (!byOwner && idle_.load() > 0) WakeIdle();
}

void SquareWorkers::WakeIdle() {
  // Under the lock: a worker between its last look and its wait holds it.
  std::lock_guard lock(mutex_);
  wake_.notify_all();
}

SquareWorkers::SquareAttempts* SquareWorkers::OldestOpen(int64_t& square) {
  if (plain_) return nullptr;
  SquareAttempts* oldest = nullptr;
  square = INT64_MAX;
  for (auto& maker : makers_) {
    SquareAttempts& attempts = maker->own;
    const int64_t s = attempts.square.load();
    if (s < 0 || s >= square) continue;
    std::lock_guard lock(attempts.mutex);
    if (attempts.square.load(std::memory_order_relaxed) != s) continue;
    if (!attempts.failed || attempts.next >= attempts.limit ||
        attempts.next >= attempts.best.load()) {
      continue;
    }
    oldest = &attempts;
    square = s;
  }
  return oldest;
}

// The oldest square with attempts to give stays the oldest until it has none
// left (squares started later have higher numbers), so a helper keeps to it
// instead of looking again after every attempt.
template <class Ready>
bool SquareWorkers::Help(Maker& maker, Ready ready) {
  int64_t square = 0;
  SquareAttempts* attempts = OldestOpen(square);
  if (attempts == nullptr) return false;
  bool helped = false;
  int64_t first = 0, count = 0;
  while (TakeAttempts(*attempts, square, maker, first, count)) {
    RunAttempts(maker, *attempts, square, first, count);
    helped = true;
    if (maker.pool->Checkpoint() || ready()) break;
  }
  return helped;
}

// A worker that finds nothing to do counts itself idle before it looks at
// `ready()` and at the open squares a last time, under mutex_; whoever makes
// either true afterwards sees the count (the atomics are sequentially
// consistent) and wakes it under mutex_, which it holds until it waits.
template <class Ready>
bool SquareWorkers::HelpUntil(Maker& maker, Ready ready) {
  for (;;) {
    if (maker.pool->Checkpoint() || ending_.load()) return false;
    if (ready()) return true;
    if (HelpRound(maker)) continue;
    if (Help(maker, ready)) continue;
    std::unique_lock lock(mutex_);
    idle_.fetch_add(1);
    int64_t square = 0;
    if (!ending_.load() && !ready() && !AnyRoundOpen() && OldestOpen(square) == nullptr) {
      wake_.wait(lock);
    }
    idle_.fetch_sub(1);
  }
}

bool SquareWorkers::HelpRound(Maker& maker) {
  SharedRound* oldest = nullptr;
  int64_t oldestSquare = INT64_MAX;
  for (auto& other : makers_) {
    if (other.get() == &maker || !other->round.Open()) continue;
    const int64_t square = other->round.square.load();
    if (square >= 0 && square < oldestSquare) {
      oldest = &other->round;
      oldestSquare = square;
    }
  }
  return oldest != nullptr && oldest->Help(maker.square.Poll, maker.index);
}

bool SquareWorkers::AnyRoundOpen() const {
  for (const auto& maker : makers_) {
    if (maker->round.Open()) return true;
  }
  return false;
}

void SquareWorkers::RoundOpened(void* team) {
  auto& workers = *static_cast<SquareWorkers*>(team);
  if (workers.idle_.load() > 0) workers.WakeIdle();
}

bool SquareWorkers::PollWorker(void* context) {
  Maker& maker = *static_cast<Maker*>(context);
  maker.attempts.store(maker.square.Attempts, std::memory_order_relaxed);
  if (maker.pool->Checkpoint()) return true;
  // An attempt above one that succeeded, or of a square that is final, is
  // given up: it can no longer be the square's result.
  const SquareAttempts* attempts = maker.current;
  return attempts != nullptr &&
         (attempts->square.load(std::memory_order_relaxed) != maker.currentSquare ||
          attempts->best.load(std::memory_order_relaxed) < maker.currentAttempt);
}

const SquareWorkers::Slot* SquareWorkers::ReadySlot() const {
  const int64_t chunk = reading_.load(std::memory_order_relaxed);
  const Slot& slot = slots_[static_cast<size_t>(chunk % slotCount_)];
  return slot.readyChunk == chunk ? &slot : nullptr;
}

SquareWorkers::MadeSquare SquareWorkers::NextSquare(std::chrono::microseconds wait) {
  if (pool_ == nullptr || handed_ >= count_) {
    throw std::logic_error("no square of the run is left to come");
  }
  if (held_ && readPlace_ == readSlot_->squares) {
    // Every square of the chunk has been handed out and used: free its slot.
    {
      std::lock_guard lock(mutex_);
      reading_.fetch_add(1);
      if (idle_.load() > 0) wake_.notify_all();
    }
    held_ = false;
  }
  if (!held_) {
    std::unique_lock lock(mutex_);
    const Slot* slot = nullptr;
    chunkReady_.wait_for(lock, wait, [&] { return (slot = ReadySlot()) != nullptr; });
    if (slot == nullptr) {
      lock.unlock();
      // Workers that have all returned without the chunk have failed: WaitFor
      // rethrows what a worker threw.
      if (!pool_->WaitFor(std::chrono::microseconds(0))) return {};
      lock.lock();
      slot = ReadySlot();
      if (slot == nullptr) throw std::logic_error("the square workers ended before the next square");
    }
    held_ = true;
    readSlot_ = slot;
    readPlace_ = 0;
  }
  const size_t place = static_cast<size_t>(readPlace_++);
  ++handed_;
  const SquareFacts& facts = readSlot_->facts[place];
  return {readSlot_->text.data() + place * squareBytes_, facts.attempts, facts.workers};
}

void SquareWorkers::Pause() {
  if (!pool_) return;
  pool_->Pause();
  // Idle workers hold at their checkpoint too, so that a pause holds every
  // worker whatever it was doing.
  WakeIdle();
}

void SquareWorkers::Resume() {
  if (pool_) pool_->Resume();
}

void SquareWorkers::EndWorkers() {
  if (pool_ == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    ending_.store(true);
    wake_.notify_all();
  }
  pool_->RequestStop();
}

void SquareWorkers::Stop() {
  if (pool_ == nullptr) return;
  EndWorkers();
  std::exception_ptr failure;
  try {
    pool_->Wait();
  } catch (...) {
    failure = std::current_exception();
  }
  pool_.reset();
  if (failure) std::rethrow_exception(failure);
}

uint64_t SquareWorkers::Attempts() const {
  uint64_t total = 0;
  for (const auto& maker : makers_) total += maker->attempts.load(std::memory_order_relaxed);
  return total;
}

}  // namespace generator
