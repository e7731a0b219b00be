#pragma once
// The last square of a squares file: the grid of its last block ("max" in a
// file of Brimhold or Tarnquist), for a search to resume from and for its
// picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct LastSquare {
  int32_t Order = 0;
  std::vector<int32_t> Cells;  // 1..Order * Order
};

// The text of a squares file: "Order,n" on its first line, then blocks whose
// grid follows the line "min" or "max" and its retention. Nullopt when the
// text has no complete grid of n rows of n numbers.
std::optional<LastSquare> ParseLastSquare(std::string_view text);
// Reads the file and parses it; nullopt when it cannot be read or parsed.
std::optional<LastSquare> ReadLastSquare(const std::string& path);

}  // namespace formats
