#pragma once
// The options of a number square: its order, its numbers and the lines to
// balance, as a run's options set them. One value that the program's square,
// the workers' squares and the water engine take; it changes only between runs.
#include <cstdint>

namespace core {

struct SquareOptions {
  int32_t Order = 0;        // n
  int32_t CellCount = 0;    // n * n
  int32_t LowNumber = 0;
  int32_t HighNumber = 0;
  // HighNumber - LowNumber + 1, read as an unsigned 32-bit count: the one range
  // that does not fit (0..2,147,483,647, that is 2^31 numbers) may be stored
  // wrapped as INT32_MIN and still draws correctly.
  int32_t NumberRange = 0;
  int32_t NumberMode = 0;   // 0 random with repetition, 1 distinct, 2 consecutive
  int32_t MagicLines = 0;   // bit set: 1 rows, 2 columns, 4 diagonals
  uint8_t LakeFlag = 0;     // bit 0: the lake option is on (Tarnquist)
};

}  // namespace core
