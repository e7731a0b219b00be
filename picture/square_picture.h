#pragma once
// The picture of a square with its water, as the window shows it: every
// number in its cell in the colour of water, shore or land, water cells
// shaded by their depth (the deeper, the darker), under a caption with the
// order, the kind and the retention. The picture a user posts of a square.
#include <string>

#include <QImage>

#include "formats/wet_square.h"

namespace picture {

// Needs a Qt GUI application (see OffscreenPainting).
QImage DrawSquare(const formats::WetSquare& square, const std::string& caption);
// DrawSquare written as a PNG file under a name that replaces no file; false
// with the reason when it could not be.
bool WriteSquarePicture(const formats::WetSquare& square, const std::string& caption,
                        const std::string& path, std::string& reason, std::string* written = nullptr);

// brimhold --picture FILE.png SQUARESFILE: the last square of a squares file
// (Brimhold's or Tarnquist's), its water measured again. Returns the exit
// status: 0 written (its name on `out`), 1 the picture could not be
// written, 2 a file without a square.
int DrawSquaresFileCommand(const std::string& program, const std::string& path,
                           const std::string& squaresFile, std::ostream& out, std::ostream& err);

}  // namespace picture
