#pragma once
// Helpers of the generator tests: settings files, square files and line
// sums.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/square_state.h"
#include "formats/square_reader.h"
#include "tests/support/read_all.h"

namespace generator {
class Morvane;
}

namespace generator_test {

using Square = std::vector<int64_t>;  // row by row, from 0

// Writes "Morvane.ini" in the current folder, one line per text.
void WriteSettings(const std::vector<std::string>& lines);
using test_support::ReadAll;
// Names of the files "Squares *.csv" in the current folder.
std::vector<std::string> SquareFiles();

// Square files are read back with the strict reader beside their writer.
using formats::ParsedFile;
using formats::ParseSquareFile;

// The run parameters of `program` as the dialog's choices give them: numbers
// (1 random, 2 distinct, 3 consecutive), magic lines, order, lowest and
// highest number.
void DeriveOptions(generator::Morvane& program, int numbers, int magic, int order, int low,
                   int high);

// The first `count` squares of a run of these options (order, numbers, magic
// lines) from `seed`, each made alone, one attempt after the other, attempt a
// of square i from a generator seeded by core::AttemptSeed(seed, i, a): what
// square i of the file must be on any number of threads.
// With `attempts`, also the attempts each square took (its successful
// attempt's number plus one).
std::vector<Square> RunSquares(const core::SquareOptions& options, uint64_t seed, int64_t count,
                               std::vector<int64_t>* attempts = nullptr);

// Bit set of the kinds of lines that add up to `sum`: 1 rows, 2 columns, 4 both diagonals.
int MagicKinds(const Square& square, int order, int64_t sum);

}  // namespace generator_test
