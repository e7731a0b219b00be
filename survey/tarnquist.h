#pragma once
// Tarnquist, the survey program: generates many squares of one kind, measures
// the water retention of each, keeps minimum, maximum, average and a
// histogram, shows every new extreme square in colours and writes two result
// files on request. The main sequence runs straight through once per start.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/square_state.h"
#include "dialog/dialog_engine.h"
#include "retention/magic_search.h"
#include "retention/water_levels.h"
#include "runtime/console/console_runtime.h"
#include "runtime/runtime.h"
#include "survey/batch_request.h"
#include "survey/census_workers.h"
#include "survey/run_part.h"
#include "squareview/coloured_square.h"
#include "formats/squares_file.h"
#include "survey/histogram_data.h"
#include "survey/survey_options.h"
#include "survey/partial_result.h"
#include "survey/survey_state.h"
#include "survey/survey_workers.h"

namespace survey {

inline constexpr std::string_view kVersionText = "2009-08-04 - Version 2.23";
inline constexpr int kDataChannel = 1;
inline constexpr int kSquaresChannel = 2;
inline constexpr int kPictureChannel = 4;

class Tarnquist {
 public:
  explicit Tarnquist(rt::Runtime& runtime);
  Tarnquist(const Tarnquist&) = delete;
  Tarnquist& operator=(const Tarnquist&) = delete;

  // The main sequence: window, defaults, dialog engine, start screen, options,
  // preparation, run, result files, then idle until the window is closed.
  void Main();

  // ---- program flow (tarnquist.cpp) -----------------------------------------
  void SetupWindow(std::string_view versionText);
  void SetDefaults();
  void ShowStartScreen();
  void FinishRun();
  void WaitForClose();
  void Win_1_Close();
  void Win_1_KeyPress(int key);

  // ---- without a window (batch_run.cpp) ------------------------------------
  // The survey of a settings file on the console runtime (which `Rt` must
  // be); returns the exit status: 0 done, 1 a file could not be written, 2 a
  // bad settings file (nothing written).
  int RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console);
  // Why the run's choices cannot give a square (the start screen's warning),
  // or nothing when they can.
  std::optional<std::string> UnsuitableChoice(const SurveyOptions& options) const;
  // The values of `options` that the run parameters changed, each told as
  // "the order 8 is run as 9 (...)".
  std::vector<std::string> ChangedValues(const SurveyOptions& options) const;
  // What a stop of a batch run of `total` squares kept, for standard error.
  std::string StopReport(int64_t total) const;
  // Tells when a result file's name was taken and the set got a clash number.
  void TellClash(const std::string& plannedData, const std::string& plannedSquares,
                 rt::ConsoleRuntime& console) const;

  // ---- census (census_run.cpp) ---------------------------------------------
  // Every square of one magic kind and order, each one's water measured on
  // the worker threads; writes the files a survey writes and returns the
  // exit status as RunBatch does (2: a kind or order it cannot count).
  int RunCensus(const CensusRequest& request, rt::ConsoleRuntime& console);

  // ---- merging runs (merge_runs.cpp) ----------------------------------------
  // Merges the result files of runs of one kind into one pair in outFolder;
  // returns the exit status (2: files of different kinds, overlapping
  // ranges or files that cannot be read; 1: a file could not be written).
  int MergeRuns(const std::string& outFolder, const std::vector<std::string>& files,
                rt::ConsoleRuntime& console);
  // The run state of all the parts' squares, parts in the order of their squares.
  void LoadMergedRun(const std::vector<RunPart>& parts);

  // ---- options (options.cpp) ------------------------------------------------
  void LoadAndAskOptions();
  // Turns the working values into the run parameters, correcting values that
  // do not suit each other or do not fit the run's integer types.
  static DerivedRun DeriveRunParameters(const SurveyOptions& options);
  // Takes them into the square and Params for the run.
  void SetRunParameters(const DerivedRun& run);

  // ---- run preparation (run_preparation.cpp) --------------------------------
  void PrepareRun();
  void PrintHeader();
  void SetHistogramClasses();
  void BuildFileNames();

  // ---- run loop (run_loop.cpp) ----------------------------------------------
  // Generates the run's squares on the worker threads and merges their
  // results as they come; the magic search runs here on the main thread.
  void RunSurvey();
  // Takes the workers' partial results into Run, shows new extremes and the
  // progress line; false when nothing new came.
  bool CollectResults();
  // After a second without a finished square: the attempts made so far.
  void PrintAttempts(uint64_t attempts);
  // Stops and ends the worker threads of a run (before the program ends).
  void StopWorkers();
  // The workers of the run being made, or null.
  const SurveyWorkers* Workers() const { return workers_.get(); }
  // The search's squares, recorded one by one on the main thread.
  void RecordSquareResult();
  void PrintProgressLine();
  // "    Average Retention:          11.740": what follows the count of squares.
  std::string AverageText() const;
  // True when the options ask for fully magic squares of consecutive numbers
  // of orders 4..8, which the backtracking search serves.
  bool UsesMagicSearch() const;

  // ---- result files (result_files.cpp) --------------------------------------
  // Each returns false after it has told the user, in an alert, which file
  // could not be written and why.
  // The run's result files as one set (data file with its picture, squares
  // file, as asked): each written whole, then all named together, so that
  // they appear together or not at all. Run.FilesWritten lists the names.
  void WriteResultSet(bool dataFile, bool squaresFile);
  bool WriteDataFile();
  // After the classes and an empty line, what merging runs needs: the count,
  // the exact total, the extremes, the lake choice, and the run's seed and
  // the numbers of its squares when they are known (a merge of several
  // ranges: one "Piece,SEED,A..B" line for each).
  bool WriteRunTotals(int channel);
  bool WriteSquaresFile();
  bool WriteParameterBlock(int channel);
  bool WriteSquareGrid();
  void ReportFileFailure(int channel, const std::string& fileName);
  // Ends a result file's writing: inside WriteResultSet it waits for the
  // set's naming, else it takes its name now (stored in fileName).
  bool CloseResultFile(int channel, std::string& fileName);
  // The alert of a result file that could not be written, with its reason.
  void AlertFileFailure(const std::string& fileName, const std::string& reason);
  // The average retention as the data file gives it, rounded to 3 decimals
  // (0 when no square was made).
  double RoundedAverage() const;

  // ---- JSON summary (json_summary.cpp) --------------------------------------
  // The summary of a finished batch run, census or merge ("batch", "census",
  // "merge") as one JSON object, with the files of the run that exist.
  std::string SummaryJson(std::string_view mode, int status) const;

  // ---- histogram picture (histogram_picture.cpp) ----------------------------
  // The histogram of the finished run, the classes the data file lists.
  HistogramData RunHistogram() const;
  // Draws it beside the data file through PictureWriter (nothing when none is
  // set); false after telling the user which file could not be written and why.
  bool WriteHistogramPicture();

  // Declared in this order because the search binds to the counters of
  // Params and Run and to the square.
  rt::Runtime& Rt;
  RunParameters Params;
  RunState Run;
  core::SquareState Square;
  retention::WaterLevels Water;
  retention::MagicSearch Search;
  dialog::DialogEngine Dlg;
  squareview::ColouredSquare Display;
  formats::SquareGridWriter Grid;
  HistogramPictureWriter PictureWriter;

 private:
  // Takes the workers' fresh extreme into Run when it beats Run's (on equal
  // retention: when its square number is lower), and shows it.
  void TakeExtreme(ExtremeSquare& extreme, bool maximum);
  // Shows a new maximum or minimum square at its place on the screen.
  void ShowExtreme(bool maximum, int64_t retention, const int32_t* cells, const int32_t* levels);

  // Census: the run's summary lines, and the result in the run state.
  void TakeCensusTally(CensusTally& tally);
  void BuildCensusFileNames();

  std::unique_ptr<SurveyWorkers> workers_;  // while a run is being made
  bool holdingSet_ = false;                 // WriteResultSet is writing the files
  CensusWorkers* census_ = nullptr;         // while a census is being made
  PartialResult collected_;                 // the workers' results, merged
  rng::RandomSource searchSource_;           // the magic search's generator
};

}  // namespace survey
