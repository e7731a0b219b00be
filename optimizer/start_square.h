#pragma once
// Reads the square to resume from out of a squares file: the grid of its
// last block ("max" in a file of Brimhold or Tarnquist).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace optimizer {

struct StartSquare {
  int32_t Order = 0;
  std::vector<int32_t> Cells;  // 1..Order * Order
};

// The text of a squares file: "Order,n" on its first line, then blocks whose
// grid follows the line "min" or "max" and its retention. Nullopt when the
// text has no complete grid of n rows of n numbers.
std::optional<StartSquare> ParseStartSquare(std::string_view text);
// Reads the file and parses it; nullopt when it cannot be read or parsed.
std::optional<StartSquare> ReadStartSquare(const std::string& path);

}  // namespace optimizer
