#pragma once
// Brimhold's files as the tests read them back from the current folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/read_all.h"

namespace optimizer_test {

using test_support::ReadAll;

// The squares files under their final names (not the temporary ones).
inline std::vector<std::string> SquaresFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Brimhold ") && name.ends_with(" squares.csv")) names.push_back(name);
  }
  return names;
}

}  // namespace optimizer_test
