#pragma once
// A file's bytes, read whole: what a test compares a written file with.
#include <string>

namespace test_support {

// The file's whole content; empty when it does not exist or cannot be read.
std::string ReadAll(const std::string& path);

}  // namespace test_support
