#pragma once
// Brimhold, the optimizer: searches for the magic (or semi-magic) square of
// 1..n*n that holds the most water, on all chosen threads for the chosen
// minutes, shows the best square so far live in the water, shore and land
// colours, and writes it to a squares file at the end. The window program
// and the batch mode run the same object; batch mode skips the dialog and
// reports on standard error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/square_state.h"
#include "dialog/dialog_engine.h"
#include "optimizer/best_square.h"
#include "optimizer/brimhold_options.h"
#include "optimizer/search_team.h"
#include "retention/water_levels.h"
#include "runtime/runtime.h"
#include "squareview/coloured_square.h"
#include "formats/squares_file.h"

namespace rt {
class ConsoleRuntime;
}

namespace optimizer {

inline constexpr std::string_view kVersionText = "2026-12-18 - Version 1.0";
inline constexpr int kSquaresChannel = 2;

class Brimhold {
 public:
  explicit Brimhold(rt::Runtime& runtime);
  ~Brimhold();
  Brimhold(const Brimhold&) = delete;
  Brimhold& operator=(const Brimhold&) = delete;

  // The window program: window, options dialog, search, file, then idle
  // until the window is closed.
  void Main();
  // Batch mode: the given parameters, no dialog; progress lines go to
  // `progress` (standard error), the header and the result to `say`
  // (standard output), the file is written as in the window when a square
  // was found. Returns the process exit status: 0 when done (the file
  // written, or no square to write), 1 when the file could not be written,
  // 2 for a start file that cannot be used.
  int RunBatch(const RunParameters& parameters, std::string_view startFile,
               const std::function<void(std::string_view)>& progress,
               const std::function<void(std::string_view)>& say = {});
  // --merge: the best square of each order and kind among the squares files
  // given, every square checked (numbers, lines, water), written to
  // outFolder as a search writes it, with its picture. Returns the exit
  // status: 2 when a file or square does not hold (nothing written).
  int MergeFiles(const std::string& outFolder, const std::vector<std::string>& files,
                 rt::ConsoleRuntime& console);
  // The JSON summary of a finished batch run (--json).
  std::string SummaryJson(int status) const;

  // ---- flow (brimhold.cpp) --------------------------------------------------
  void SetupWindow();
  void ShowStartScreen();
  void WaitForClose();
  void Win_1_Close();
  void Win_1_KeyPress(int key);

  // ---- options (options.cpp) ------------------------------------------------
  void LoadAndAskOptions();
  // The run parameters from the dialog's values, each limited to its range.
  static RunParameters DeriveRunParameters(const BrimholdOptions& options);

  // ---- run (run_loop.cpp) ---------------------------------------------------
  // Sets up the square state, the best square and the search team; false
  // with `error` set when the start square cannot be used.
  bool PrepareRun(const RunParameters& parameters, const std::vector<int32_t>* start);
  // Runs the search until its minutes are up or a stop was asked for,
  // showing the best square when it changes and the counters twice a second.
  void RunSearch();
  void ShowProgress();
  void ShowBestSquare();
  // Stops the search threads (they are joined) and writes the file; true
  // when the file was written.
  bool FinishRun();

  // ---- squares file (squares_file.cpp) --------------------------------------
  bool WriteSquaresFile();
  // The picture of the square written, beside its file (see PictureWriter);
  // a picture that cannot be written is told and leaves the file as it is.
  void WriteSquarePicture();
  // What a stop of a batch run kept, for standard error.
  std::string StopReport() const;

  rt::Runtime& Rt;
  RunParameters Params;
  // Order, number range and magic lines of the run, for the shared header
  // texts and the file's parameter block.
  core::SquareState Square;
  dialog::DialogEngine Dlg;
  squareview::ColouredSquare Display;
  formats::SquareGridWriter Grid;

  std::unique_ptr<BestSquare> Best;
  std::unique_ptr<SearchTeam> Team;
  std::string SquaresFileName;
  std::string PictureFileName;  // empty: none written
  bool SeedKnown = true;        // the squares file names the search's seed
  double StartTime = 0;
  bool Batch = false;
  // Draws the best square as "... squares.png" beside its squares file;
  // supplied by main(), since drawing needs the window system's painting.
  // Returns false with the reason; `written` takes the name it took.
  std::function<bool(const formats::WetSquare& square, const std::string& caption,
                     const std::string& path, std::string& reason, std::string* written)>
      PictureWriter;
  // The window run's --seed and --threads, when given on the command line.
  std::optional<uint64_t> GivenSeed;
  std::optional<int32_t> GivenThreads;
  // A window run that stops after this many evaluations (as --evaluations
  // does in batch mode), so that a scripted run on one thread replays exactly.
  std::optional<uint64_t> GivenEvaluations;
  bool StopAsked = false;
  bool RunFinished = false;
  bool FileWritten = false;
  // While FinishRun writes the file, the handlers leave the program running;
  // a close asked for meanwhile ends it once the file is written.
  bool Finishing = false;
  bool CloseAfterFinish = false;

 private:
  // The best square as last shown, with its water levels.
  std::vector<int32_t> shownCells_;
  retention::WaterLevels shownWater_;
  int64_t shownRetention_ = -1;
  double lastProgress_ = -1;
  std::function<void(std::string_view)> batchProgress_;
};

}  // namespace optimizer
