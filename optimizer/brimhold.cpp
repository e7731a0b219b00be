// Brimhold's flow: window, start screen, options, search, file, idle; the
// two window handlers; and the batch run on the same objects.
#include "optimizer/brimhold.h"

#include <cmath>

#include "formats/last_square.h"
#include "runtime/console/console_runtime.h"
#include "runtime/console/json_summary.h"
#include "runtime/numbers.h"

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
                       const std::function<void(std::string_view)>& progress,
                       const std::function<void(std::string_view)>& say) {
  Batch = true;
  batchProgress_ = progress;
  // A stop signal closes the program as the window's close button would:
  // the best square so far is written first.
  Rt.SetHandlers({[this] { Win_1_Close(); }, {}, {}});
  // A start file that cannot be used is refused as a bad settings file is
  // (status 2), before anything is written.
  std::optional<formats::LastSquare> start;
  if (!startFile.empty()) {
    start = formats::ReadLastSquare(std::string(startFile));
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
  const auto tell = [&say](const std::string& line) {
    if (say) say(line);
  };
  tell(" Order " + rt::IntText(Params.Order) + ", " + std::string(KindName(Params.Kind)) +
       " squares of the numbers 1 to " + rt::IntText(int64_t{Params.Order} * Params.Order));
  tell(" Search time in minutes: " + rt::RealText(Params.Minutes) +
       ", threads: " + rt::IntText(Params.Threads));
  RunSearch();
  const int status = FinishRun() ? 0 : 1;
  if (shownRetention_ >= 0)
    tell(" Best Water Retention = " + rt::IntText(shownRetention_));
  else
    tell(" No magic square was found in the time given.");
  if (FileWritten) tell(" Output-File: " + SquaresFileName);
  if (!PictureFileName.empty()) tell(" Picture: " + PictureFileName);
  tell(" Calculation time in s: " + rt::RealText(std::round((Rt.Timer() - StartTime) * 100.0) / 100.0) +
       "   ** Done **");
  tell(" Seed: " + std::to_string(Params.Seed));
  return status;
}

std::string Brimhold::SummaryJson(int status) const {
  std::vector<std::string> files;
  if (FileWritten) files.push_back(SquaresFileName);
  if (!PictureFileName.empty()) files.push_back(PictureFileName);
  rt::JsonObject summary;
  summary.Add("program", "brimhold")
      .Add("mode", "batch")
      .Add("order", Params.Order)
      .Add("kind", KindName(Params.Kind))
      .Add("minutes", Params.Minutes)
      .Add("threads", Params.Threads)
      // As a string: a JSON reader's double does not hold every 64-bit seed.
      .Add("seed", std::to_string(Params.Seed))
      .Add("retention", shownRetention_)
      .Add("evaluations", Team ? static_cast<int64_t>(Team->Evaluations()) : int64_t{0})
      .Add("improvements", Best ? Best->Improvements() : int64_t{0})
      .AddJson("files", rt::JsonStrings(files))
      .Add("status", status);
  return summary.Text();
}

}  // namespace optimizer
