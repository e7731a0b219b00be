/*
 * Converts corner lines between the lake's table and their text form. Reading splits the text at
 * "/" and then at ",", checks each length against the quarter's reach and stores the lengths from
 * index 1 in descending order. Writing walks each corner up to its first 0. The limit depends on
 * lake.Order, so the order must be set before reading.
 */
#include "designer/line_text.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "runtime/numbers.h"

namespace designer {

namespace {

// The parts are views into the caller's text, which must outlive them. Empty text gives one empty
// part, and "4,,2" gives an empty middle part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

int32_t LongestLine(int corner, int32_t order) {
  // A line of length d through (c', r') has c' + r' = d + 3; the quarter of
  // corners 1 and 2 takes columns 1..n/2, of corners 3 and 4 the rest, and
  // likewise rows for corners 1 and 4. Edge cells select nothing.
  const int32_t h = order / 2;
  // At order 5, h is 2: corner 1 reaches 2 + 2 - 3 = 1, corners 2 and 4 reach 2, corner 3 reaches
  // 3.
  const int32_t columns = corner <= 2 ? h : order - h;
  const int32_t rows = (corner == 1 || corner == 4) ? h : order - h;
  return std::max(0, columns + rows - 3);
}

std::string CornerLinesText(const LakeDesign& lake) {
  std::string text;
  for (int corner = 1; corner <= kCornerCount; ++corner) {
    if (corner > 1) text += '/';
    const int32_t* line = lake.CornerLines[corner];
    if (line[1] == 0) text += '0';
    for (int j = 1; j <= kMaxLines && line[j] != 0; ++j) {
      if (j > 1) text += ',';
      text += rt::IntText(line[j]);
    }
  }
  return text;
}

std::optional<std::string> ReadCornerLines(std::string_view text, LakeDesign& lake) {
  lake.ClearLines();
  const std::vector<std::string_view> corners = Split(text, '/');
  if (corners.size() > static_cast<size_t>(kCornerCount)) {
    return "more than four corners in \"" + std::string(text) + "\"";
  }
  for (size_t k = 0; k < corners.size(); ++k) {
    const int corner = static_cast<int>(k) + 1;
    const std::string where = "corner " + rt::IntText(corner);
    const int32_t longest = LongestLine(corner, lake.Order);
    std::vector<int32_t> lengths;
    for (const std::string_view item : Split(corners[k], ',')) {
      // Only a wholly empty corner means no lines; an empty item beside a comma is refused below.
      if (item.empty() && corners[k].empty()) break;
      int32_t d = -1;
      const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), d);
      if (ec != std::errc() || end != item.data() + item.size() || item.empty() || d < 0) {
        lake.ClearLines();
        return where + ": \"" + std::string(item) + "\" is not a line length";
      }
      // A stored 0 would end the corner's list for its readers, so zeros are dropped: "0,4" reads
      // as "4".
      if (d == 0) continue;
      if (d > longest) {
        lake.ClearLines();
        return where + ": a line of " + rt::IntText(d) + " is too long (at order " +
               rt::IntText(lake.Order) + " at most " + rt::IntText(longest) + ")";
      }
      if (std::find(lengths.begin(), lengths.end(), d) != lengths.end()) {
        lake.ClearLines();
        return where + ": the line of " + rt::IntText(d) + " is given twice";
      }
      lengths.push_back(d);
    }
    if (lengths.size() > static_cast<size_t>(kMaxLines)) {
      lake.ClearLines();
      return where + ": more than " + rt::IntText(kMaxLines) + " lines";
    }
    // EvaluateLines takes index 1 as the longest line and each next entry as the shorter
    // neighbour.
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    for (size_t j = 0; j < lengths.size(); ++j) lake.CornerLines[corner][j + 1] = lengths[j];
  }
  return std::nullopt;
}

}  // namespace designer
