#include "survey/census_workers.h"

#include <algorithm>

#include "retention/water_levels.h"

namespace survey {

bool CensusExtreme::BeatenBy(int64_t retention, int64_t piece, int64_t sequence, bool lower) const {
  if (Retention < 0) return true;
  if (retention != Retention) return lower ? retention < Retention : retention > Retention;
  return piece != Piece ? piece < Piece : sequence < Sequence;
}

// One worker's engine, water levels and tally, on cache lines of its own.
struct alignas(64) CensusWorkers::Worker {
  Worker(retention::CensusKind kind, int order, int64_t retentionBound)
      : engine(kind, order), check(kind, order, 0) {
    water.Prepare(order, 1, order * order);
    cells.assign(static_cast<size_t>(order) * order + 1, 0);
    tally.Histogram.assign(static_cast<size_t>(retentionBound) + 1, 0);
  }
  retention::CensusEngine engine;
  retention::SquareCensus check;  // the plain test of a square's kind
  retention::WaterLevels water;
  std::vector<int32_t> cells;     // 1..n*n
  CensusTally tally;
  int64_t faulty = 0;
  int64_t pieces = 0;
  double busySeconds = 0;
  alignas(64) std::atomic<int64_t> piecesDone{0};
  std::atomic<int64_t> squaresDone{0};
};

CensusWorkers::CensusWorkers(retention::CensusKind kind, int order, int64_t retentionBound,
                             int threads)
    : kind_(kind), order_(order), retentionBound_(retentionBound), pool_(threads) {
  for (int w = 0; w < pool_.Size(); ++w)
    workers_.push_back(std::make_unique<Worker>(kind, order, retentionBound));
  pieceCount_ = workers_.front()->engine.PieceCount();
}

CensusWorkers::~CensusWorkers() { Stop(); }

void CensusWorkers::Start(bool check) { Start(0, pieceCount_ - 1, check); }

void CensusWorkers::Start(int64_t firstPiece, int64_t lastPiece, bool check) {
  nextPiece_.store(firstPiece);
  lastPiece_ = std::min(lastPiece, pieceCount_ - 1);
  pool_.Start([this, check](int w) { Work(*workers_[static_cast<size_t>(w)], check); });
}

void CensusWorkers::Stop() {
  pool_.RequestStop();
  pool_.Wait();
}

void CensusWorkers::Work(Worker& worker, bool check) {
  using Clock = std::chrono::steady_clock;
  const size_t cellCount = worker.cells.size() - 1;
  CensusTally& tally = worker.tally;
  int64_t piece = 0, sequence = 0;
  auto visit = [&](const int32_t* square) {
    std::copy_n(square, cellCount, worker.cells.begin() + 1);
    if (check && !worker.check.IsOfKind(square)) ++worker.faulty;
    worker.water.ComputeWaterLevels(worker.cells.data());
    const int64_t retention = worker.water.SquareRetention(worker.cells.data());
    tally.Squares += 8;
    tally.Total.Add(8 * retention);
    tally.Histogram[static_cast<size_t>(retention)] += 8;
    for (CensusExtreme* extreme : {&tally.Min, &tally.Max}) {
      if (!extreme->BeatenBy(retention, piece, sequence, extreme == &tally.Min)) continue;
      extreme->Retention = retention;
      extreme->Piece = piece;
      extreme->Sequence = sequence;
      extreme->Cells = worker.cells;
      extreme->Levels = worker.water.WaterLevel;
    }
    ++sequence;
  };
  auto stop = [this] { return pool_.Checkpoint(); };
  for (;;) {
    piece = nextPiece_.fetch_add(1, std::memory_order_relaxed);
    if (piece > lastPiece_ || pool_.StopRequested()) return;
    sequence = 0;
    const Clock::time_point start = Clock::now();
    if (!worker.engine.EnumeratePiece(piece, visit, stop)) return;
    worker.busySeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++worker.pieces;
    worker.piecesDone.store(worker.pieces, std::memory_order_relaxed);
    worker.squaresDone.store(tally.Squares, std::memory_order_relaxed);
  }
}

int64_t CensusWorkers::PiecesDone() const {
  int64_t done = 0;
  for (const auto& worker : workers_) done += worker->piecesDone.load(std::memory_order_relaxed);
  return done;
}

int64_t CensusWorkers::SquaresSoFar() const {
  int64_t done = 0;
  for (const auto& worker : workers_) done += worker->squaresDone.load(std::memory_order_relaxed);
  return done;
}

CensusTally CensusWorkers::Merge() const {
  CensusTally merged;
  merged.Histogram.assign(static_cast<size_t>(retentionBound_) + 1, 0);
  for (const auto& worker : workers_) {
    const CensusTally& t = worker->tally;
    merged.Squares += t.Squares;
    merged.Total.Add(t.Total);
    for (size_t k = 0; k < t.Histogram.size(); ++k) merged.Histogram[k] += t.Histogram[k];
    if (t.Min.Retention >= 0 && merged.Min.BeatenBy(t.Min.Retention, t.Min.Piece, t.Min.Sequence, true))
      merged.Min = t.Min;
    if (t.Max.Retention >= 0 && merged.Max.BeatenBy(t.Max.Retention, t.Max.Piece, t.Max.Sequence, false))
      merged.Max = t.Max;
  }
  return merged;
}

std::vector<int64_t> CensusWorkers::PiecesPerWorker() const {
  std::vector<int64_t> pieces;
  for (const auto& worker : workers_) pieces.push_back(worker->pieces);
  return pieces;
}

std::vector<double> CensusWorkers::BusySecondsPerWorker() const {
  std::vector<double> seconds;
  for (const auto& worker : workers_) seconds.push_back(worker->busySeconds);
  return seconds;
}

int64_t CensusWorkers::FaultySquares() const {
  int64_t faulty = 0;
  for (const auto& worker : workers_) faulty += worker->faulty;
  return faulty;
}

}  // namespace survey
