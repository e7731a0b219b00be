#pragma once
// Morvane's run parameters and run state: everything the program flow, the
// run preparation and the generation loop share besides the square itself.
#include <cstdint>
#include <string>

namespace generator {

struct RunState {
  // Run parameters (set by LoadAndAskOptions).
  int64_t SquareCount = 0;      // squares still to be written; counted down per batch
  std::string Separator = ";";  // "," or ";"

  // Square i of the file is made from (Seed, i): the same file for a seed on
  // any number of threads. Without a given seed PrepareRun draws one from the
  // runtime's generator, which the window runtime seeds at start.
  uint64_t Seed = 0;
  bool SeedGiven = false;
  int32_t Threads = 0;          // square-making threads; 0: the cores available

  // Run state.
  uint8_t RunFinished = 0;      // bit 0 set (255) once the run is over
  uint8_t StopQuestion = 0;     // 255 while an Esc is being handled: a second one is ignored
  double FreeSpace = 0;         // GB free on the current folder's drive
  double FileLength = 0;        // estimate: bytes, then in LengthUnit
  std::string LengthUnit;       // "Bytes", "kB", "MB" or "GB"
  std::string FileTag;          // "RN-", "DN-" or "CN-", then the magic line letters
  std::string OutputFileName;   // after the file is opened: the name it took
  std::string PlannedFileName;  // the name of the run, which a clash extends by " (2)"...
  int32_t OutputFileRow = 3;    // screen row of " Output-File: "
  double StartTime = 0;         // Timer when the generation starts
  double CalculationSeconds = 0;  // from StartTime to the end of the run
  int32_t ProgressColumn = 0;   // column of the running count in row 6
  int32_t BatchSize = 1;        // squares between two progress updates
  int64_t SquaresDone = 0;      // squares taken for the file (begun or written)
};

}  // namespace generator
