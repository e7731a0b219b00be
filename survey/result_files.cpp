// The two result files of a finished run: the retention data file (parameters,
// average, histogram) and the squares file (the minimum and maximum squares
// with the water depth of every cell). Each is written beside its final name
// and takes that name only when complete, never replacing a file: a name in
// use gets " (2)", " (3)"... before its extension. Inside WriteResultSet the
// files of a run take their names together, after the last one is complete,
// so a stop or a crash never leaves part of a set. Each writer stops at the
// first failure and tells the user which file and why; nothing is reported
// as written that was not.
#include <algorithm>
#include <cmath>

#include "survey/tarnquist.h"

namespace survey {

void Tarnquist::AlertFileFailure(const std::string& fileName, const std::string& reason) {
  Rt.Alert(3, "The result file|" + fileName + "|could not be written:|" +
                  (reason.empty() ? std::string("unknown error") : reason),
           1, "OK");
}

// The channel's file is removed unfinished: a file under the result's name is
// always complete.
void Tarnquist::ReportFileFailure(int channel, const std::string& fileName) {
  const std::string reason = Rt.Files().LastError(channel);
  Rt.Files().Discard(channel);
  AlertFileFailure(fileName, reason);
}

bool Tarnquist::CloseResultFile(int channel, std::string& fileName) {
  if (holdingSet_) return Rt.Files().Finish(channel);
  if (!Rt.CloseFile(channel)) return false;
  fileName = Rt.Files().Path(channel);
  return true;
}

void Tarnquist::WriteResultSet(bool dataFile, bool squaresFile) {
  Run.WritingFiles = 255;
  Run.FilesWritten.clear();
  holdingSet_ = true;
  const bool data = dataFile && WriteDataFile();
  const bool picture = data && PictureWriter && WriteHistogramPicture();
  const bool squares = squaresFile && WriteSquaresFile();
  holdingSet_ = false;
  const int set[] = {kDataChannel, kPictureChannel, kSquaresChannel};
  if (!Rt.Files().NameSet(set)) {
    AlertFileFailure(data ? Run.DataFileName : Run.SquaresFileName,
                     Rt.Files().LastError(data ? kDataChannel : kSquaresChannel));
  } else {
    if (data) Run.FilesWritten.push_back(Run.DataFileName = Rt.Files().Path(kDataChannel));
    if (picture) Run.FilesWritten.push_back(Rt.Files().Path(kPictureChannel));
    if (squares) Run.FilesWritten.push_back(Run.SquaresFileName = Rt.Files().Path(kSquaresChannel));
  }
  Run.WritingFiles = 0;
}

bool Tarnquist::WriteParameterBlock(int channel) {
  return formats::WriteParameterBlock(Rt, channel, Square, Params.Separator);
}

double Tarnquist::RoundedAverage() const {
  if (Run.SquaresDone <= 0) return 0.0;
  return std::round(Run.TotalRetention.Average(Run.SquaresDone) * 1000.0) / 1000.0;
}

bool Tarnquist::WriteRunTotals(int channel) {
  formats::RunTotals totals;
  totals.Squares = Run.SquaresDone;
  totals.Total = Run.TotalRetention;
  totals.Minimum = Run.MinRetention;
  totals.Maximum = Run.MaxRetention;
  totals.Lake = (Square.LakeFlag & 1) != 0;
  totals.OneRange = Run.RangeKnown && Run.SquaresDone > 0;
  if (totals.OneRange)
    totals.Pieces = {{Run.Seed, Run.FirstSquare, Run.FirstSquare + Run.SquaresDone - 1}};
  else
    totals.Pieces = Run.Pieces;
  totals.Census = Run.Census;
  totals.CensusClasses = Run.CensusClasses;
  return formats::WriteRunTotals(Rt, channel, totals, Params.Separator, Square.Order);
}

bool Tarnquist::WriteDataFile() {
  const std::string& S = Params.Separator;
  const int ch = kDataChannel;
  if (!Rt.OpenFile(ch, rt::FileMode::CreatingWhole, Run.DataFileName)) {
    ReportFileFailure(ch, Run.DataFileName);
    return false;
  }
  // With no square made the average is written as 0 and there are no classes.
  bool ok = formats::WriteDataHead(Rt, ch, Square, S, RoundedAverage());
  if (ok && Run.SquaresDone > 0) {
    const int64_t kFirst = FirstListedClass(Run.MinRetention, Run.ClassWidth);
    const int64_t kLast = std::min(LastListedClass(Run.MaxRetention, Run.ClassWidth), Run.TopClass);
    for (int64_t k = kFirst; ok && k <= kLast; ++k) {
      ok = formats::WriteDataClass(Rt, ch, k * Run.ClassWidth, Run.RetentionHistogram[static_cast<size_t>(k)], S);
      if ((k & 1023) == 0) Rt.ProcessEvents();
    }
  }
  ok = ok && WriteRunTotals(ch);
  if (ok && CloseResultFile(ch, Run.DataFileName)) return true;
  ReportFileFailure(ch, Run.DataFileName);
  return false;
}

bool Tarnquist::WriteSquareGrid() {
  const int64_t offset = (Run.SearchMode & 1) ? Square.LowNumber : 0;
  return Grid.Write(Rt, kSquaresChannel,
                    {Square.Order, rt::DigitCount(Square.HighNumber), Square.Cells.data(),
                     Water.WaterLevel.data(), offset},
                    Params.Separator);
}

bool Tarnquist::WriteSquaresFile() {
  const int ch = kSquaresChannel;
  if (!Rt.OpenFile(ch, rt::FileMode::CreatingWhole, Run.SquaresFileName)) {
    ReportFileFailure(ch, Run.SquaresFileName);
    return false;
  }
  bool ok = WriteParameterBlock(ch);
  // With no square made the file holds the parameter block only.
  if (ok && Run.SquaresDone > 0) {
    const size_t cells = static_cast<size_t>(Square.CellCount) + 1;
    if (Run.MinRetention < Run.MaxRetention) {
      std::copy_n(Run.MinCells.begin(), cells, Square.Cells.begin());
      std::copy_n(Run.MinWaterLevel.begin(), cells, Water.WaterLevel.begin());
      ok = Rt.WriteLine(ch, "min") && Rt.WriteLine(ch, rt::IntText(Run.MinRetention)) &&
           WriteSquareGrid();
    }
    if (ok) {
      std::copy_n(Run.MaxCells.begin(), cells, Square.Cells.begin());
      std::copy_n(Run.MaxWaterLevel.begin(), cells, Water.WaterLevel.begin());
      ok = Rt.WriteLine(ch, "max") && Rt.WriteLine(ch, rt::IntText(Run.MaxRetention)) &&
           WriteSquareGrid();
    }
  }
  if (ok && CloseResultFile(ch, Run.SquaresFileName)) return true;
  ReportFileFailure(ch, Run.SquaresFileName);
  return false;
}

}  // namespace survey
