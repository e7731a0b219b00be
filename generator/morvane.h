#pragma once
// Morvane, the square generator: writes a chosen number of random number
// squares, or pseudo-random squares magic in the chosen kinds of lines, into
// one comma- or semicolon-separated file, after checking the free space and
// estimating the file length.
//
// The procedures are member functions with the program's names; they are
// spread over a few files by subject: morvane.cpp (main sequence, window,
// start screen, end of run, handlers), options.cpp (LoadAndAskOptions and
// "Morvane.ini"), run_preparation.cpp (PrepareRun), generation_loop.cpp
// (RunGeneration, WriteSquare).
#include <cstdint>
#include <string_view>

#include "core/square_state.h"
#include "dialog/dialog_engine.h"
#include "formats/square_writer.h"
#include "generator/batch_request.h"
#include "generator/generator_options.h"
#include "generator/generator_state.h"
#include "generator/square_workers.h"
#include "runtime/console/console_runtime.h"
#include "runtime/runtime.h"

namespace generator {

class Morvane {
 public:
  static constexpr std::string_view kVersion = "2009-08-26 - Version 1.04";
  static constexpr int kSquareChannel = 2;
  static constexpr rt::Colour kDarkRed = rt::MakeColour(200, 0, 0);
  static constexpr rt::Colour kDarkBlue = rt::MakeColour(0, 0, 200);
  static constexpr rt::Colour kBlack = rt::MakeColour(0, 0, 0);

  explicit Morvane(rt::Runtime& runtime);

  // The main sequence: window, defaults, dialog engine, start screen, options,
  // preparation, generation, end of run, then idle until the window is closed.
  void Main();

  // Without a window (batch_run.cpp): the generation of a settings file on
  // the console runtime (which `Rt` must be); returns the exit status: 0
  // done, 1 the file could not be written, 2 a bad settings file or a
  // question refused (nothing written).
  int RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console);

  void SetupWindow(std::string_view version);
  void SetDefaults();
  void ShowStartScreen();
  void LoadAndAskOptions();
  void PrepareRun();
  void RunGeneration();
  void FinishRun();
  [[noreturn]] void WaitForClose();

  // Window 1's handlers.
  void Win_1_Close();
  void Win_1_KeyPress(int key);

  // Step 8 of LoadAndAskOptions: the run parameters from the working values,
  // corrected to suit each other and clamped so that every value gives a valid run.
  static DerivedRun DeriveRunParameters(const OptionEntries& entries);
  // Takes them into the square and Run for the run.
  void SetRunParameters(const DerivedRun& run);

  rt::Runtime& Rt;
  // A batch run checks the free space against the file's estimate only; the
  // window keeps its start screen's 2 GB check.
  bool Batch = false;
  core::SquareState Square;
  dialog::DialogEngine Dlg;
  RunState Run;
  formats::SquareWriter Writer;
  SquareWorkers Workers;

 private:
  void WriteSquare(const char* text);
  // The JSON summary of a finished batch run (--json): kind, squares written,
  // seed and file.
  std::string SummaryJson(int status) const;
  // The next square's text from the workers; processes events while it waits
  // and shows the attempts when no square came for a second.
  const char* AwaitSquare();
  void ShowAttempts();
  void ClearAttempts();
  int ThreadCount() const;
  // Closes the square file so that it holds whole squares only; true when
  // everything buffered was written.
  bool CloseSquareFile();
  // The square file could not be created or written: tell the user and wait.
  [[noreturn]] void StopOnFileFailure();
  // Tells, on the screen and in an alert, which square file could not be
  // written, the whole squares it keeps and why.
  void ReportFileFailure();
  // Ends the program from Esc, Exit or the close button. The square file is
  // closed first, and a close that fails is told as a failure during the run
  // is (the file keeps its whole squares) before the program ends.
  [[noreturn]] void EndWithSquareFileClosed();

  // Text length of the attempts shown on the progress row (0: none shown).
  size_t attemptsShown_ = 0;
};

}  // namespace generator
