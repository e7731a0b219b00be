#pragma once
// The picture of a Pondwright design: the square as the window draws it (the
// screen's drawing operations, in the window's colours) on white, with a
// caption line above it.
#include <string>

#include <QImage>

#include "runtime/screen_model.h"

namespace picture {

inline constexpr int kDesignMargin = 20;
inline constexpr int kCaptionHeight = 40;

// Needs a Qt GUI application (see OffscreenPainting).
QImage DrawDesign(const rt::ScreenModel& screen, const std::string& caption);
// DrawDesign written as a PNG file; false with the reason when it could not be.
bool WriteDesignPicture(const rt::ScreenModel& screen, const std::string& caption,
                        const std::string& path, std::string& reason,
                        std::string* written = nullptr);

}  // namespace picture
