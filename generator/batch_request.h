#pragma once
// What a batch run of Morvane is asked to do, from its command line.
#include <cstdint>
#include <optional>
#include <string>

namespace generator {

struct BatchRequest {
  std::string settingsFile = "Morvane.ini";
  std::string outFolder;         // empty: the current folder
  std::optional<uint64_t> seed;  // none: one from the system's entropy
  int threads = 1;
  bool yes = false;              // a file of 1 GB or more may be written
};

}  // namespace generator
