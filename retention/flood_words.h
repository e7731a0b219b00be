#pragma once
// What the flood methods of WaterLevels share: the layout of a cell's word
// and the sizes that Prepare gives their scratch. Internal to retention/.
#include <cstdint>

namespace retention {

// Radix digits of the ranking are at most this wide.
constexpr int kMaxDigitBits = 11;
constexpr int kMaxRadixPasses = 8;  // 32 key bits, at least 4 bits a pass

// How far the sweep flood reads ahead of its key.
constexpr int32_t kSweepAhead = 24;

// The flood's cell words: the reached bit and the key, bucket link or level key.
constexpr uint32_t kReached = 0x80000000u;
constexpr uint32_t kValue = 0x7FFFFFFFu;

}  // namespace retention
