#pragma once
#include <cstdint>

namespace core {

// Called between attempts and every kPollDraws draws inside the balancing, so
// that a caller can handle window events (and stop the program) or watch a
// stop flag during attempts that run for seconds or never end. Returns true to
// stop: the balancing then gives up and GenerateSquare returns without a
// square. A poll never draws, so polls change no square.
struct SquarePoll {
  bool (*Call)(void* context) = nullptr;
  void* Context = nullptr;
  bool operator()() const { return Call != nullptr && Call(Context); }
};

}  // namespace core
