#pragma once
// Writes an image as a PNG file.
#include <string>

class QImage;

namespace picture {

// False with the reason ("Permission denied") when the file could not be
// written completely. The file never replaces another: a name that is taken
// gets " (2)", " (3)"... before ".png", and `written` (when given) receives
// the name the picture took.
bool WritePng(const QImage& image, const std::string& path, std::string& reason,
              std::string* written = nullptr);
// The image as the bytes of a PNG file.
bool EncodePng(const QImage& image, std::string& png, std::string& reason);

}  // namespace picture
