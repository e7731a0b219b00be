// The squares file of a run: the parameter block, then the best square and
// its water depths in a "max" block, laid out as Tarnquist's squares file,
// and the run's seed after them.
#include "optimizer/brimhold.h"

namespace optimizer {

bool Brimhold::WriteSquaresFile() {
  const int ch = kSquaresChannel;
  const std::string separator = ",";
  // A new file: a name that is taken gets " (2)"... and SquaresFileName the name it took.
  bool ok = Rt.OpenFile(ch, rt::FileMode::CreatingWhole, SquaresFileName) &&
            formats::WriteParameterBlock(Rt, ch, Square, separator,
                                            Params.Kind == MagicKind::Associative ? "Associative" : "");
  // Without a magic square the file holds the parameter block only.
  if (ok && shownRetention_ >= 0) {
    ok = Rt.WriteLine(ch, "max") && Rt.WriteLine(ch, rt::IntText(shownRetention_)) &&
         Grid.Write(Rt, ch,
                    {Params.Order, rt::DigitCount(int64_t{Params.Order} * Params.Order),
                     shownCells_.data(), shownWater_.WaterLevel.data(), 0},
                    separator) &&
         (!SeedKnown || Rt.WriteLine(ch, "Seed" + separator + std::to_string(Params.Seed)));
  }
  if (ok && Rt.CloseFile(ch)) {
    SquaresFileName = Rt.Files().Path(ch);
    return true;
  }
  std::string reason = Rt.Files().LastError(ch);
  if (reason.empty()) reason = "unknown error";
  // The file is written whole or not at all: the temporary one goes.
  Rt.Files().Discard(ch);
  if (Batch) {
    batchProgress_("the squares file " + SquaresFileName + " could not be written: " + reason);
  } else {
    Rt.Alert(1, "The squares file|" + SquaresFileName + "|could not be written:|" + reason, 1, "OK");
  }
  return false;
}

void Brimhold::WriteSquarePicture() {
  if (!PictureWriter || !FileWritten || shownRetention_ < 0) return;
  std::string path = SquaresFileName;
  if (path.ends_with(".csv")) path.resize(path.size() - 4);
  path += ".png";
  const std::string caption = "Order " + rt::IntText(Params.Order) + ", " +
                              std::string(KindWords(Params.Kind)) +
                              ", water retention " + rt::IntText(shownRetention_);
  std::string reason;
  if (PictureWriter({Params.Order, rt::DigitCount(int64_t{Params.Order} * Params.Order), shownCells_.data(),
                     shownWater_.WaterLevel.data(), 0},
                    caption, path, reason, &PictureFileName))
    return;
  PictureFileName.clear();
  if (Batch) {
    batchProgress_("the picture " + path + " could not be written: " + reason);
  } else {
    Rt.Alert(1, "The picture|" + path + "|could not be written:|" + reason, 1, "OK");
  }
}

std::string Brimhold::StopReport() const {
  if (!FileWritten) return "no squares file was written";
  if (shownRetention_ < 0)
    return SquaresFileName + " was written without a square (none found yet)";
  return "the best square so far, retention " + rt::IntText(shownRetention_) + ", was written to " +
         SquaresFileName;
}

}  // namespace optimizer
