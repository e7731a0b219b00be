/*
 * Walks the text once with a single byte position shared by both lambdas; the first departure from
 * the layout ends the parse, and empty text succeeds with no squares.
 */
#include "formats/square_reader.h"

namespace formats {

ParsedFile ParseSquareFile(std::string_view text, int order, int digits, char separator) {
  ParsedFile parsed;
  size_t pos = 0;
  // Squares finished before the fault stay in the result while ok remains false; for a bad
  // character, pos is still its field's first byte.
  auto fail = [&](const std::string& what) {
    parsed.error = what + " at byte " + std::to_string(pos) + " of square " +
                   std::to_string(parsed.squares.size() + 1);
    return parsed;
  };
  auto expectLineEnd = [&] {
    // pos never passes the text's end, so substr cannot throw; a cut-off ending just compares
    // unequal.
    if (text.substr(pos, 2) != "\r\n") return false;
    pos += 2;
    return true;
  };
  while (pos < text.size()) {
    std::vector<int64_t> square;
    for (int r = 0; r < order; ++r) {
      for (int c = 0; c < order; ++c) {
        if (c > 0) {
          if (pos >= text.size() || text[pos] != separator) return fail("separator expected");
          ++pos;
        }
        if (pos + digits > text.size()) return fail("field cut off");
        const std::string_view field = text.substr(pos, digits);
        size_t k = 0;
        while (k < field.size() && field[k] == ' ') ++k;
        if (k == field.size()) return fail("empty field");
        int64_t value = 0;
        // Blanks may only lead: with three digits, "  7" gives 7 but "7  " fails.
        for (; k < field.size(); ++k) {
          if (field[k] < '0' || field[k] > '9') return fail("not a digit");
          value = value * 10 + (field[k] - '0');
        }
        square.push_back(value);
        pos += digits;
      }
      if (!expectLineEnd()) return fail("line end expected");
    }
    if (!expectLineEnd()) return fail("empty line expected");
    parsed.squares.push_back(std::move(square));
  }
  parsed.ok = true;
  return parsed;
}

}  // namespace formats
