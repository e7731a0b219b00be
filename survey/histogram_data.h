#pragma once
// The histogram picture of a survey: how it is drawn and named. Its data,
// HistogramData, is the retention data file's (formats/data_file.h), built
// from a finished run or read back from the file, so that a picture drawn at
// the end of a run and one drawn later from its data file are the same.
#include <functional>
#include <string>
#include <string_view>

#include "formats/data_file.h"

namespace survey {

using formats::FirstListedClass;
using formats::HistogramClass;
using formats::HistogramClassWidth;
using formats::HistogramData;
using formats::LastListedClass;

// Draws the histogram as the bytes of a PNG picture (`png`) for the file
// `path`, which the program then writes with the rest of its result set;
// false with the reason when it cannot be drawn. Supplied by the program's
// main(), since drawing needs the window system's painting.
using HistogramPictureWriter =
    std::function<bool(const HistogramData& histogram, const std::string& path, std::string& png,
                       std::string& reason)>;

// "RN-N 15x15 ... data.csv" -> "RN-N 15x15 ... histogram.png": the data file's
// name with "histogram" for its last word "data" (or " histogram" added when
// it has no such word) and ".png" for its extension. Folders are kept.
// A data file that took a clash number ("... data (2).csv") gives the picture
// of that number ("... histogram (2).png").
std::string HistogramPictureName(std::string_view dataFileName);
// The clash number a result file's name took, " (2)" at the end of `name`
// (given without its extension); empty when it has none.
std::string_view ClashSuffix(std::string_view name);

}  // namespace survey
