#pragma once
// The options of a number square: its order, its numbers and the lines to
// balance, as a run's options set them. One value that the program's square,
// the workers' squares and the water engine take; it changes only between runs.
#include <cstdint>

namespace core {

struct SquareOptions {
  // From this order on, one attempt takes a quarter of a second and more on
  // one core (about 2 n^3 draws), and rows and columns are balanced in rounds
  // of independent lines that a team of threads can share
  // (core/line_rounds.cpp). Tarnquist's orders end below it.
  static constexpr int32_t kLineRoundsOrder = 300;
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
  // The order from which rows and columns are balanced in rounds; tests lower
  // it to try rounds on small squares.
  int32_t LineRoundsOrder = kLineRoundsOrder;
};

}  // namespace core
