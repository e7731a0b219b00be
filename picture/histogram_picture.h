#pragma once
// The picture of a survey's retention histogram: one bar per class (neighbouring
// classes joined into one bar when there are too many to tell apart), the
// count axis with its scale, the class labels under the bars, each bar's count
// above it where there is room, and the average marked by a red line.
#include <string>

#include <QImage>

#include "survey/histogram_data.h"

namespace picture {

inline constexpr int kHistogramWidth = 1000;
inline constexpr int kHistogramHeight = 600;

// Needs a Qt GUI application (see OffscreenPainting).
QImage DrawHistogram(const formats::HistogramData& histogram);
// DrawHistogram written as a new PNG file (see WritePng; `written` gets its
// name). Works with or without a Qt application.
bool WriteHistogramPicture(const formats::HistogramData& histogram, const std::string& path,
                           std::string& reason, std::string* written = nullptr);
// DrawHistogram as the bytes of a PNG file; a survey::HistogramPictureWriter.
bool EncodeHistogramPicture(const formats::HistogramData& histogram, const std::string& path,
                            std::string& png, std::string& reason);

}  // namespace picture
