#include "picture/plot_command.h"

#include <ostream>

#include "picture/histogram_picture.h"
#include "formats/data_file.h"

namespace picture {

int PlotDataFile(const std::string& program, const std::string& dataFile, std::ostream& out,
                 std::ostream& err) {
  std::string error;
  const std::optional<formats::HistogramData> histogram = formats::ReadHistogramData(dataFile, error);
  if (!histogram) {
    err << program << ": " << dataFile << ": " << error << "\n";
    return 2;
  }
  const std::string path = survey::HistogramPictureName(dataFile);
  std::string reason, written;
  if (!WriteHistogramPicture(*histogram, path, reason, &written)) {
    err << program << ": " << path << ": " << reason << "\n";
    return 1;
  }
  out << written << "\n";
  return 0;
}

}  // namespace picture
