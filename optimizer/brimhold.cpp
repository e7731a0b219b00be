// Brimhold's flow: window, start screen, options, search, file, idle; the
// two window handlers; and the batch run on the same objects.
#include "optimizer/brimhold.h"

#include "optimizer/start_square.h"
#include "runtime/console/console_runtime.h"

namespace optimizer {

Brimhold::Brimhold(rt::Runtime& runtime) : Rt(runtime), Square(runtime), Dlg(runtime) {}

Brimhold::~Brimhold() {
  if (Team) Team->Stop();
}

void Brimhold::Main() {
  SetupWindow();
  Dlg.DlgInit();
  ShowStartScreen();
  LoadAndAskOptions();
  PrepareRun(Params, nullptr);
  RunSearch();
  FinishRun();
  WaitForClose();
}

void Brimhold::SetupWindow() {
  std::string caption = "Brimhold - ";
  caption += kVersionText;
  Rt.OpenWindow(caption, "Courier New", 14, true);
  Rt.SetHandlers({[this] { Win_1_Close(); }, [this](int key) { Win_1_KeyPress(key); }, {}});
  Rt.SetTextColor(0);
}

void Brimhold::ShowStartScreen() {
  Rt.NewLine();
  Rt.PrintLine(" Magic squares that hold the most water");
  Rt.NewLine();
  Rt.PrintLine(" Orders from 4 to 30,");
  Rt.PrintLine(" magic (rows, columns, diagonals)");
  Rt.PrintLine(" or semi-magic (rows, columns).");
  Rt.NewLine();
  Rt.PrintLine(" The best square is written to a");
  Rt.PrintLine(" squares file when the time is up");
  Rt.PrintLine(" or when you stop with [Esc].");
}

void Brimhold::WaitForClose() {
  while (Rt.WindowIsOpen()) Rt.WaitEvent();
  Rt.EndProgram();
}

void Brimhold::Win_1_Close() {
  if (Finishing) {
    CloseAfterFinish = true;
    return;
  }
  // The best square so far is written before the program ends.
  if (!RunFinished && Team) FinishRun();
  Rt.CloseWindow(1);
  Rt.EndProgram();
}

void Brimhold::Win_1_KeyPress(int key) {
  if (key != rt::kEscKey || Finishing) return;
  if (RunFinished) {
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
  if (!Team || StopAsked) return;
  const int answer = Rt.Alert(1, "Do you want to stop the search?|The best square so far is written to its file.",
                              1, "Stop|Continue");
  if (answer == 1) StopAsked = true;
}

int Brimhold::RunBatch(const RunParameters& parameters, std::string_view startFile,
                       const std::function<void(std::string_view)>& progress) {
  Batch = true;
  batchProgress_ = progress;
  // A stop signal closes the program as the window's close button would:
  // the best square so far is written first.
  Rt.SetHandlers({[this] { Win_1_Close(); }, {}, {}});
  // A start file that cannot be used is refused as a bad settings file is
  // (status 2), before anything is written.
  std::optional<StartSquare> start;
  if (!startFile.empty()) {
    start = ReadStartSquare(std::string(startFile));
    if (!start) {
      progress("cannot read a square from " + std::string(startFile));
      return rt::kStatusRefused;
    }
    if (start->Order != parameters.Order) {
      progress("the square in " + std::string(startFile) + " has order " +
               rt::IntText(start->Order) + ", not " + rt::IntText(parameters.Order));
      return rt::kStatusRefused;
    }
    if (!IsPermutation(start->Cells.data(), start->Order)) {
      progress("the square in " + std::string(startFile) + " does not hold each of 1 to " +
               rt::IntText(int64_t{start->Order} * start->Order) + " once");
      return rt::kStatusRefused;
    }
  }
  if (!PrepareRun(parameters, start ? &start->Cells : nullptr)) return 1;
  RunSearch();
  return FinishRun() ? 0 : 1;
}

}  // namespace optimizer
