#pragma once
// tarnquist --plot DATAFILE: the histogram picture of an existing retention
// data file, written beside it.
#include <iosfwd>
#include <string>

namespace picture {

// Prints the picture's path on `out` and returns 0; a data file that cannot be
// read returns 2, a picture that cannot be written 1, each after a message on
// `err` that names the file and what is wrong.
int PlotDataFile(const std::string& program, const std::string& dataFile, std::ostream& out,
                 std::ostream& err);

}  // namespace picture
