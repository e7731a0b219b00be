#include "generator/morvane.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/run_texts.h"

namespace generator {

namespace {

double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

Morvane::Morvane(rt::Runtime& runtime) : Rt(runtime), Square(runtime), Dlg(runtime) {
  Rt.SetHandlers({
      .Close = [this] { Win_1_Close(); },
      .KeyPress = [this](int key) { Win_1_KeyPress(key); },
      .Click = {},
  });
}

void Morvane::Main() {
  SetupWindow(kVersion);
  SetDefaults();
  Dlg.DlgInit();
  ShowStartScreen();
  LoadAndAskOptions();
  PrepareRun();
  RunGeneration();
  FinishRun();
  WaitForClose();
}

void Morvane::SetupWindow(std::string_view version) {
  std::string caption = "Morvane - ";
  caption += version;
  Rt.OpenWindow(caption, "Courier New", 12, true);
  Rt.SetTextColor(kBlack);
}

void Morvane::SetDefaults() {
  Square.NumberMode = 1;
  Square.MagicLines = 1;
  Run.RunFinished = 0;
  Square.LakeFlag = 0;
  Run.Separator.assign(1, ';');
}

void Morvane::ShowStartScreen() {
  Rt.SetTextColor(kDarkRed);
  Rt.PrintLine(" Attention! You use this program on your own risk.");
  Rt.PrintLine(" This program may produce a large amount of data.");
  Rt.SetTextColor(kBlack);
  Rt.NewLine();
  Rt.PrintText(" Path: ");
  Rt.PrintLine(Rt.ProgramFolder());

  // The runtime measures the drive of the current folder, where the file goes.
  Run.FreeSpace = Rt.DiskFreeSpace() / 1024 / 1024 / 1024;
  Rt.PrintText(" Free space:");
  Rt.PrintNumber(RoundTo(Run.FreeSpace, 3));
  Rt.PrintLine("GB");
  if (!Batch && Run.FreeSpace < 2) {
    Rt.Alert(3, "The program cannot start.|Less than 2 GB free space.", 1, "  Exit  ");
    Rt.ProcessEvents();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }

  Rt.NewLine();
  static constexpr std::string_view kLines[] = {
      " - Squares with random number arrangements",
      " - (pseudo) random magic squares",
      "   (not strictly random in mathematical sense)",
      "",
      " Range of square order:",
      " from 3 to 1000.",
      "",
      " Highest number will be changed",
      " automatically if not suitable.",
      "",
      " If you work with magic lines",
      " you should choose",
      " consecutive numbers and",
      " orders greater than 9.",
      "",
      " Random or distinct numbers",
      " from a wide range with magic",
      " lines at small orders",
      " rarely balance.",
      "",
  };
  for (std::string_view line : kLines) {
    if (line.empty()) {
      Rt.NewLine();
    } else {
      Rt.PrintLine(line);
    }
  }
}

void Morvane::FinishRun() {
  // RunGeneration has closed the file; a close still to do is checked as there,
  // before the run is called done.
  if (Writer.IsOpen() && !CloseSquareFile()) StopOnFileFailure();
  Run.RunFinished = 255;
  Rt.SetTextColor(kDarkRed);
  Run.CalculationSeconds = Rt.Timer() - Run.StartTime;
  Rt.PrintLine(core::DoneLine(Run.CalculationSeconds));
  Rt.SetTextColor(kBlack);
  // The seed that makes this file again.
  Rt.PrintLine(core::SeedLine(Run.Seed));
}

void Morvane::WaitForClose() {
  while (Rt.WindowIsOpen()) Rt.WaitEvent();
  Rt.EndProgram();
  std::abort();  // not reached: EndProgram does not return
}

void Morvane::Win_1_Close() { EndWithSquareFileClosed(); }

void Morvane::Win_1_KeyPress(int key) {
  const bool esc = key == rt::kEscKey;
  // One Esc at a time: a second one pressed before the first is answered
  // would ask again.
  if (esc && (Run.StopQuestion & 1)) return;
  if (esc) Run.StopQuestion = 255;
  Rt.ProcessEvents();
  if (!esc) return;
  if (Run.RunFinished & 1) EndWithSquareFileClosed();
  Rt.ProcessEvents();
  // The workers wait while the question is open.
  Workers.Pause();
  const int answer = Rt.Alert(1, "Do you want to stop the calculation|and exit the program?", 1,
                              "Exit|Continue");
  Workers.Resume();
  if (answer == 1) {
    Rt.ProcessEvents();
    EndWithSquareFileClosed();
  }
  Run.StopQuestion = 0;
}

}  // namespace generator
