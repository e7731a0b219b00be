#pragma once
// Water levels of one square kept up to date under exchanges of two cells.
//
// Raising a cell from h to h' can change only the levels in [h, h') that are
// joined to the cell through such levels: a route that passes the cell costs
// at least h before and at most its old cost beyond h'. That region is
// flooded again from the fixed levels around it. Lowering a cell can only
// lower levels: its new level is the larger of its height and its lowest
// neighbour's level, and a search outwards from it lowers each level that a
// route through the cell now undercuts. An exchange is a raise and a
// lowering in turn, so both see exact levels; every level it changes is
// journalled, and Undo puts them back. The work is proportional to the
// levels touched, not to the square; when that grows beyond a region limit
// the whole square is flooded again instead, and Undo copies back the levels
// kept before it. A drain's flood starts from its levels so far, which are
// at least the new ones, so the raster scans settle in fewer passes; a raise's
// starts afresh (bounding its region would cost more than the passes it
// saves); orders beyond the scans take retention::WaterLevels.
//
// Sized once by Prepare; exchanges allocate nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "retention/water_levels.h"

namespace optimizer {

class LevelTracker {
 public:
  void Prepare(int32_t order);
  // Floods cells[1..N] afresh and returns the retention.
  int64_t Reset(const int32_t* cells);
  // Exchanges the heights of cells a and b (1..N) and returns the new
  // retention.
  int64_t Exchange(int32_t a, int32_t b);
  // A further exchange in the same move (up to kMovesPerUndo in all), undone
  // with it.
  int64_t AlsoExchange(int32_t a, int32_t b);
  static constexpr int32_t kMovesPerUndo = 4;
  // Restores the square and its levels from before the last Exchange and
  // the exchanges that followed it.
  void Undo();

  // A raise or a drain that reaches more than this many cells floods the
  // whole square instead, which costs less then. Prepare sets it to 8.
  void SetRegionLimit(int32_t cells) { regionLimit_ = cells; }

  int64_t Retention() const { return retention_; }
  // level[1..N]; border cells stand at their own height.
  const std::vector<int32_t>& Levels() const { return level_; }
  const std::vector<int32_t>& Heights() const { return height_; }

 private:
  // False, leaving the levels to Reflood, when the region to flood again
  // exceeds the limit.
  bool Raise(int32_t p, int32_t height);
  // Floods the whole square again, from level_ when `bounded` (every level
  // there at least the new one) and afresh otherwise; the levels of the move
  // before its first whole flood are kept.
  void Reflood(bool bounded);
  void TakeSnapshot();
  void Lower(int32_t p, int32_t height);
  void SetLevel(int32_t p, int32_t level) {
    journal_.push_back({p, level_[static_cast<size_t>(p)]});
    if (interior_[static_cast<size_t>(p)] != 0)
      retention_ += level - level_[static_cast<size_t>(p)];
    level_[static_cast<size_t>(p)] = level;
  }
  void Push(int32_t level, int32_t p);
  // Files cell p under key (level - low) of the raise flood's bucket queue.
  void Enqueue(int32_t key, int32_t p) {
    entryCell_[static_cast<size_t>(entries_)] = p;
    entryNext_[static_cast<size_t>(entries_)] = bucket_[static_cast<size_t>(key)];
    bucket_[static_cast<size_t>(key)] = entries_++;
  }
  uint64_t Pop();

  struct Entry {
    int32_t cell;
    int32_t level;
  };
  struct Pair {
    int32_t a, b;
  };

  int32_t order_ = 0;
  int32_t cellCount_ = 0;
  std::vector<int32_t> height_;     // 1..N
  std::vector<int32_t> level_;      // 1..N
  std::vector<uint8_t> interior_;   // 1..N
  std::vector<int32_t> neighbour_;  // 4 per cell, 0 past the border
  std::vector<uint32_t> mark_;      // region membership by stamp
  std::vector<int32_t> tentative_;
  uint32_t stamp_ = 0;
  std::vector<int32_t> region_;
  std::vector<uint64_t> heap_;  // (level << 32 | cell), smallest first
  // The raise flood's buckets: first entry per key, -1 when empty; entries
  // are a cell and the next entry of their bucket.
  std::vector<int32_t> bucket_;
  std::vector<int32_t> entryCell_, entryNext_;
  int32_t entries_ = 0;
  std::vector<Entry> journal_;
  // The levels before the move's first whole flood, and the journal's length
  // then.
  std::vector<int32_t> snapshot_;
  size_t snapshotMark_ = 0;
  bool snapshotTaken_ = false;
  std::vector<int32_t> borderCells_;
  // The exchanged cells of the move.
  std::array<Pair, kMovesPerUndo> exchanged_{};
  int32_t exchangeCount_ = 0;
  int32_t regionLimit_ = 0;
  int64_t retention_ = 0;
  int64_t savedRetention_ = 0;
  retention::WaterLevels water_;
  retention::RasterLevels raster_;
  bool rasterReady_ = false;  // the order is one the raster scans take
};

}  // namespace optimizer
