#pragma once
// Writes an image as a PNG file.
#include <string>

class QImage;

namespace picture {

// False with the reason ("Permission denied") when the file could not be
// written completely.
bool WritePng(const QImage& image, const std::string& path, std::string& reason);

}  // namespace picture
