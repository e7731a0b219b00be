#pragma once
// pondwright --picture FILE.png ORDER [LINES]: one design drawn as the window
// draws it and written as a PNG file.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "runtime/runtime.h"

namespace picture {

// The runtime's WindowHeight lays out the drawing (designer::PictureDrawingHeight).
// Prints the picture's path on `out` and returns 0; lines that cannot be read
// return 2 and a picture that cannot be written 1, each after a message on
// `err` that says what is wrong.
int DrawDesignCommand(rt::Runtime& runtime, const std::string& program, const std::string& path,
                      int32_t order, const std::optional<std::string>& lines, std::ostream& out,
                      std::ostream& err);

}  // namespace picture
