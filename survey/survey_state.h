#pragma once
// Tarnquist's program-wide variables beside the square state: the run
// parameters that the options set, and the run state that the preparation,
// the run loop and the result files share. One object per program run.
#include <cstdint>
#include <string>
#include <vector>

#include "core/square_options.h"
#include "formats/data_file.h"
#include "formats/exact_total.h"

namespace survey {

// Bits of ShowSquares and CreateFiles.
constexpr int32_t kShowMinima = 1;
constexpr int32_t kShowMaxima = 2;
constexpr int32_t kSquaresFile = 1;
constexpr int32_t kDataFile = 2;

// Colours of the run, packed red in the lowest byte.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDarkRed = 0x0000C8;    // red 200
constexpr uint32_t kDarkBlue = 0xC80000;   // blue 200

// Run parameters that are not part of the square state (Order, LowNumber,
// HighNumber, NumberMode, MagicLines, LakeFlag live in core::SquareState).
struct RunParameters {
  int64_t SquareCount = 10000;  // squares still to generate; the run loop counts it down
  int32_t ShowSquares = kShowMaxima;
  int32_t CreateFiles = 0;
  std::string Separator = ",";
  // The run's seed when one was given (--seed); else one is drawn per run.
  bool SeedGiven = false;
  uint64_t Seed = 0;
  // Worker threads; 0: one per core available to the process.
  int32_t Threads = 0;
};

// What the options give a run: the square's options and the run parameters
// that come from the dialog.
struct DerivedRun {
  core::SquareOptions Square;
  int64_t SquareCount = 0;
  int32_t ShowSquares = 0;
  int32_t CreateFiles = 0;
};

struct RunState {
  int64_t MaxRetention = -1;  // -1: no square yet
  int64_t MinRetention = -1;
  int64_t CurrentRetention = 0;
  formats::ExactTotal TotalRetention;  // exact for any count of squares the options allow
  // The run's seed and the number of its first square, known (RangeKnown)
  // for the squares of a seeded run; a merge of runs of different seeds has
  // neither. Square i of a run is made from block i / 1024 of the seed; the
  // run loop makes FirstSquare onwards (a part of a larger run starts at a
  // block boundary).
  bool RangeKnown = false;
  uint64_t Seed = 0;
  int64_t FirstSquare = 0;
  // A merge of squares from more than one range: each range, by seed and
  // first square (written as "Piece" lines); empty otherwise.
  std::vector<formats::SquareRange> Pieces;
  int64_t SquaresDone = 0;
  double StartTime = 0;
  double CalculationSeconds = 0;  // from StartTime to the end of the run, files not counted
  int32_t ProgressColumn = 7;

  // Histogram: class k counts the retentions that RecordSquareResult maps to k.
  // All three are 64-bit: (HighNumber - LowNumber) * (n - 2)^2 exceeds 32 bits
  // for large number ranges.
  int64_t RetentionBound = 0;
  int64_t ClassWidth = 1;
  int64_t TopClass = 0;
  std::vector<int64_t> RetentionHistogram;  // 0..TopClass

  std::string FileTag;
  std::string SquaresFileName;
  std::string DataFileName;
  // The names the result files took (a clash adds " (2)"...), once written.
  std::vector<std::string> FilesWritten;

  uint8_t RunFinished = 0;  // 255 once the run and its files are finished
  // 255 while the result files are written: a close or Esc then only sets
  // EndRequested, and the program ends once the files are complete.
  uint8_t WritingFiles = 0;
  uint8_t EndRequested = 0;
  uint8_t StopQuestion = 0;  // 255 while an Esc is being handled: a second one is ignored
  uint8_t SearchMode = 0;   // 255 while the magic square search owns the run
  // A census ("magic", "semi", "associative"; empty for a survey) counts
  // every square of its kind, and CensusClasses of them up to rotation and
  // reflection.
  std::string Census;
  int64_t CensusClasses = 0;

  // Copies of the first square that reached the maximum / minimum, 1..CellCount,
  // and their numbers in the run (-1: not known); among squares of equal
  // retention the lowest number is kept, whichever thread finished first.
  std::vector<int32_t> MaxCells, MaxWaterLevel;
  std::vector<int32_t> MinCells, MinWaterLevel;
  int64_t MaxSquareIndex = -1, MinSquareIndex = -1;
};

}  // namespace survey
