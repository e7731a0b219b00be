#pragma once
// Morvane's square file read back strictly, as its writer (square_text.h)
// lays it out: every line of a square holds `order` fields of exactly
// `digits` characters (blanks, then digits) joined by `separator` and ends in
// "\r\n"; an empty line "\r\n" follows each square; nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct ParsedFile {
  bool ok = false;
  std::string error;                          // where the text left the format
  std::vector<std::vector<int64_t>> squares;  // each row by row, from 0
};

ParsedFile ParseSquareFile(std::string_view text, int order, int digits, char separator);

}  // namespace formats
