// The histogram picture's file name, from the data file's.
#include "survey/histogram_data.h"

namespace survey {

std::string_view ClashSuffix(std::string_view name) {
  if (!name.ends_with(')')) return {};
  const size_t open = name.rfind(" (");
  if (open == std::string_view::npos || open + 3 >= name.size()) return {};
  const std::string_view digits = name.substr(open + 2, name.size() - open - 3);
  if (digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  return name.substr(open);
}

std::string HistogramPictureName(std::string_view dataFileName) {
  const size_t slash = dataFileName.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view stem = dataFileName;
  const size_t dot = stem.rfind('.');
  if (dot != std::string_view::npos && dot > nameStart) stem = stem.substr(0, dot);
  // "a data (2).csv", a name that took a clash number, gives "a histogram (2).png".
  const std::string_view clash = ClashSuffix(stem.substr(nameStart));
  stem.remove_suffix(clash.size());
  constexpr std::string_view kData = "data";
  const bool endsInData = stem.size() >= nameStart + kData.size() &&
                          stem.substr(stem.size() - kData.size()) == kData &&
                          (stem.size() == nameStart + kData.size() ||
                           stem[stem.size() - kData.size() - 1] == ' ');
  std::string name(stem);
  if (endsInData) {
    name.resize(name.size() - kData.size());
  } else if (name.size() > nameStart) {
    name += ' ';
  }
  return name + "histogram" + std::string(clash) + ".png";
}

}  // namespace survey
