// The picture of a finished run's histogram, written beside its data file.
#include <algorithm>

#include "survey/tarnquist.h"

namespace survey {

// Gathers a run's settings and class counts into one HistogramData for the JSON summary and the
// picture; the picture is drawn in memory first, and its file is opened only once that succeeds.
HistogramData Tarnquist::RunHistogram() const {
  HistogramData h;
  h.Order = Square.Order;
  h.NumberMode = Square.NumberMode;
  h.LowNumber = Square.LowNumber;
  h.HighNumber = Square.HighNumber;
  h.MagicLines = Square.MagicLines;
  h.Lake = (Square.LakeFlag & 1) != 0;
  h.Average = RoundedAverage();
  h.Census = Run.Census;
  h.ClassWidth = Run.ClassWidth;
  // With no squares the extremes can still be -1, as a merge sets them, so Classes stays empty.
  if (Run.SquaresDone <= 0) return h;
  const int64_t kFirst = FirstListedClass(Run.MinRetention, Run.ClassWidth);
  // At width 5, minimum 12 and maximum 21 list classes 1 to 4, labelled 5 to 20.
  const int64_t kLast = std::min(LastListedClass(Run.MaxRetention, Run.ClassWidth), Run.TopClass);
  h.Classes.reserve(static_cast<size_t>(kLast - kFirst + 1));
  for (int64_t k = kFirst; k <= kLast; ++k) {
    h.Classes.push_back({k * Run.ClassWidth, Run.RetentionHistogram[static_cast<size_t>(k)]});
  }
  return h;
}

bool Tarnquist::WriteHistogramPicture() {
  // Having no writer counts as success, not as a file failure.
  if (!PictureWriter) return true;
  std::string path = HistogramPictureName(Run.DataFileName);
  std::string png, reason;
  if (!PictureWriter(RunHistogram(), path, png, reason)) {
    AlertFileFailure(path, reason);
    return false;
  }
  const int ch = kPictureChannel;
  if (Rt.OpenFile(ch, rt::FileMode::CreatingWhole, path) &&
      Rt.Files().WriteBytes(ch, png.data(), png.size()) && CloseResultFile(ch, path))
    return true;
  ReportFileFailure(ch, path);
  return false;
}

}  // namespace survey
