// Tarnquist's spine: the main sequence, the window and its start screen, the
// end of the run, and the two handlers that stop the program.
#include "survey/tarnquist.h"

#include <string>

#include "core/run_texts.h"
#include "retention/lake_square.h"

namespace survey {

Tarnquist::Tarnquist(rt::Runtime& runtime)
    : Rt(runtime),
      Square(runtime),
      Search(Square, Params.SquareCount, Run.SquaresDone),
      Dlg(runtime) {
  Square.LakeFiller = &retention::FillLakeSquare;
  // Every square the backtracking search completes is measured, recorded and
  // counted on the progress line like a square of the normal loop.
  Search.OnSquareFound = [this] {
    Water.ComputeWaterLevels(Square.Cells.data());
    RecordSquareResult();
    PrintProgressLine();
  };
}

void Tarnquist::Main() {
  SetupWindow(kVersionText);
  SetDefaults();
  // Tarnquist's engine begins its dialogs with the second font switch on; the
  // options dialog turns it off again.
  Dlg.DlgBeginFontSwitch2 = 1;
  Dlg.DlgInit();
  ShowStartScreen();
  LoadAndAskOptions();
  PrepareRun();
  RunSurvey();
  FinishRun();
  WaitForClose();
}

void Tarnquist::SetupWindow(std::string_view versionText) {
  Rt.OpenWindow("Tarnquist - " + std::string(versionText), "Courier New", 14, true);
  rt::WindowHandlers handlers;
  handlers.Close = [this] { Win_1_Close(); };
  handlers.KeyPress = [this](int key) { Win_1_KeyPress(key); };
  Rt.SetHandlers(std::move(handlers));
}

void Tarnquist::SetDefaults() {
  Run.MaxRetention = -1;
  Run.MinRetention = -1;
  Run.TotalRetention = formats::ExactTotal();
  Run.RunFinished = 0;
  Run.SearchMode = 0;
  Square.LakeFlag = 0;
  Params.Separator.assign(1, ',');  // the result files are always comma-separated
}

void Tarnquist::ShowStartScreen() {
  Rt.NewLine();
  Rt.PrintLine(" Squares with random number arrangements");
  Rt.NewLine();
  Rt.PrintLine(" Range of square order:");
  Rt.PrintLine(" from 3 to 250.");
  Rt.NewLine();
  Rt.PrintLine(" Highest number will be changed");
  Rt.PrintLine(" automatically if not suitable.");
  Rt.NewLine();
  Rt.SetTextColor(kDarkRed);
  Rt.PrintLine(" Attention!");
  Rt.SetTextColor(kBlack);
  Rt.PrintLine(" If you work with magic lines");
  Rt.PrintLine(" you should choose");
  Rt.PrintLine(" consecutive numbers.");
  Rt.PrintLine(" Random or distinct numbers");
  Rt.PrintLine(" from a wide range rarely balance");
  Rt.PrintLine(" to magic lines at small orders.");
  Rt.NewLine();
  Rt.PrintLine(" The option 'Lake' forces");
  Rt.PrintLine(" consecutive numbers.");
  Rt.PrintLine(" Magic squares of orders < 12");
  Rt.PrintLine(" are not suitable for Lakes.");
}

void Tarnquist::FinishRun() {
  // The calculation ends with the run: the files and their alerts are not timed.
  Run.CalculationSeconds = Rt.Timer() - Run.StartTime;
  // A file that cannot be written has been reported; the other one is still
  // attempted and the run ends as usual.
  if (Params.CreateFiles > 0)
    WriteResultSet(Params.CreateFiles >= kDataFile, (Params.CreateFiles & kSquaresFile) != 0);
  Run.RunFinished = 255;
  Rt.SetTextColor(kDarkRed);
  Rt.PrintLine(core::DoneLine(Run.CalculationSeconds));
  Rt.SetTextColor(kBlack);
  // The seed makes the same squares again (--seed), on any thread count.
  Rt.PrintLine(core::SeedLine(Run.Seed));
  if (Run.EndRequested & 1) {
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
}

void Tarnquist::WaitForClose() {
  while (Rt.WindowIsOpen()) Rt.WaitEvent();
  Rt.EndProgram();
}

void Tarnquist::Win_1_Close() {
  // Closing never asks and never writes result files; while they are being
  // written it waits for them, and FinishRun ends the program.
  if (Run.WritingFiles & 1) {
    Run.EndRequested = 255;
    return;
  }
  StopWorkers();
  Rt.CloseWindow(1);
  Rt.EndProgram();
}

void Tarnquist::Win_1_KeyPress(int key) {
  const bool esc = key == rt::kEscKey;
  // One Esc at a time: a second one pressed before the first is answered
  // would ask again.
  if (esc && (Run.StopQuestion & 1)) return;
  if (esc) Run.StopQuestion = 255;
  Rt.ProcessEvents();
  if (!esc) return;
  // The run is over: Esc ends the program, after the files being written.
  if (Run.WritingFiles & 1) {
    Run.EndRequested = 255;
    Run.StopQuestion = 0;
    return;
  }
  if (Run.RunFinished & 1) {
    StopWorkers();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
  Rt.ProcessEvents();
  // No square is made while the question is open.
  if (workers_) workers_->Pause();
  const int answer =
      Rt.Alert(1, "Do you want to stop the calculation|and exit the program?", 1, "Exit|Continue");
  if (answer == 1) {
    StopWorkers();
    Rt.ProcessEvents();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
  // Continue: the run goes on where it was.
  Run.StopQuestion = 0;
  if (workers_) workers_->Resume();
}

}  // namespace survey
