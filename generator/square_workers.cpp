#include "generator/square_workers.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "core/run_blocks.h"

namespace generator {

SquareWorkers::~SquareWorkers() {
  // The threads go before the members they use.
  EndWorkers();
  pool_.reset();
}

void SquareWorkers::Start(const core::SquareState& options, uint64_t seed, int threads,
                          int64_t count, int32_t batchSize) {
  Stop();
  seed_ = seed;
  count_ = std::max<int64_t>(count, 0);
  batchSize_ = std::max<int32_t>(batchSize, 1);
  batchCount_ = (count_ + batchSize_ - 1) / batchSize_;
  nextBatch_ = 0;
  taken_ = 0;
  ending_ = false;
  if (batchCount_ == 0) return;

  const int workers = static_cast<int>(std::clamp<int64_t>(threads, 1, batchCount_));
  stride_ = static_cast<size_t>(options.CellCount) + 1;
  const int64_t batchBytes = batchSize_ * static_cast<int64_t>(stride_ * sizeof(int32_t));
  const int64_t fitting = std::max<int64_t>(kRingBytes / batchBytes, workers + 1);
  const int64_t slotCount = std::min({int64_t{2} * workers, fitting, batchCount_});
  slots_.resize(static_cast<size_t>(slotCount));
  for (Slot& slot : slots_) {
    slot.cells.assign(stride_ * static_cast<size_t>(batchSize_), 0);
    slot.readyBatch = -1;
  }

  makers_.clear();
  for (int w = 0; w < workers; ++w) {
    auto maker = std::make_unique<Maker>(*this);
    core::SquareState& s = maker->square;
    s.Order = options.Order;
    s.CellCount = options.CellCount;
    s.LowNumber = options.LowNumber;
    s.HighNumber = options.HighNumber;
    s.NumberRange = options.NumberRange;
    s.NumberMode = options.NumberMode;
    s.MagicLines = options.MagicLines;
    s.LakeFlag = 0;
    s.CreateArrays();
    s.BuildLineOrder();
    s.Poll = {&SquareWorkers::PollWorker, maker.get()};
    makers_.push_back(std::move(maker));
  }
  pool_ = std::make_unique<parallel::WorkerPool>(workers);
  pool_->Start([this](int worker) { Work(*makers_[static_cast<size_t>(worker)]); });
}

int64_t SquareWorkers::ClaimBatch() {
  std::unique_lock lock(mutex_);
  if (ending_ || nextBatch_ >= batchCount_) return -1;
  const int64_t batch = nextBatch_++;
  const auto slotCount = static_cast<int64_t>(slots_.size());
  // The slot is free once the batch that used it before has been written.
  slotFreed_.wait(lock, [&] { return ending_ || batch < taken_ + slotCount; });
  return ending_ ? -1 : batch;
}

void SquareWorkers::Work(Maker& maker) {
  core::SquareState& square = maker.square;
  for (;;) {
    const int64_t batch = ClaimBatch();
    if (batch < 0) return;
    Slot& slot = slots_[static_cast<size_t>(batch) % slots_.size()];
    const int64_t first = batch * batchSize_;
    const int64_t squares = std::min(batchSize_, count_ - first);
    int32_t* out = slot.cells.data();
    for (int64_t j = 0; j < squares; ++j, out += stride_) {
      if (pool_->Checkpoint()) return;
      maker.random.Seed(core::BlockSeed(seed_, static_cast<uint64_t>(first + j)));
      square.GenerateSquare();
      if (square.Stopped) return;
      maker.attempts.store(square.Attempts, std::memory_order_relaxed);
      std::memcpy(out, square.Cells.data(), stride_ * sizeof(int32_t));
    }
    {
      std::lock_guard lock(mutex_);
      slot.readyBatch = batch;
    }
    batchReady_.notify_one();
  }
}

bool SquareWorkers::PollWorker(void* context) {
  Maker& maker = *static_cast<Maker*>(context);
  maker.attempts.store(maker.square.Attempts, std::memory_order_relaxed);
  return maker.owner.pool_->Checkpoint();
}

const int32_t* SquareWorkers::TakeBatch(std::chrono::microseconds wait) {
  if (pool_ == nullptr) return nullptr;
  {
    std::unique_lock lock(mutex_);
    const Slot& slot = slots_[static_cast<size_t>(taken_) % slots_.size()];
    const int64_t batch = taken_;
    if (batchReady_.wait_for(lock, wait, [&] { return slot.readyBatch == batch; })) {
      return slot.cells.data();
    }
  }
  // Workers that have all returned without the batch have failed: WaitFor
  // rethrows what a worker threw.
  if (!pool_->WaitFor(std::chrono::microseconds(0))) return nullptr;
  std::lock_guard lock(mutex_);
  const Slot& slot = slots_[static_cast<size_t>(taken_) % slots_.size()];
  if (slot.readyBatch == taken_) return slot.cells.data();
  throw std::logic_error("the square workers ended before the next batch was made");
}

void SquareWorkers::ReleaseBatch() {
  {
    std::lock_guard lock(mutex_);
    ++taken_;
  }
  slotFreed_.notify_all();
}

void SquareWorkers::Pause() {
  if (pool_) pool_->Pause();
}

void SquareWorkers::Resume() {
  if (pool_) pool_->Resume();
}

void SquareWorkers::EndWorkers() {
  if (pool_ == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  pool_->RequestStop();
  slotFreed_.notify_all();
  pool_->Resume();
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
