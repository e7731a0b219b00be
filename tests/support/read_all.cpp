/*
 * Reads through stream buffer iterators in binary mode, so whitespace and line ends arrive
 * unchanged.
 */
#include "tests/support/read_all.h"

#include <fstream>
#include <iterator>

namespace test_support {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
