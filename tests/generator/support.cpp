/*
 * Writes and finds the files of a test run, and computes independently what the program should
 * produce. RunSquares makes the expected squares one after the other on a single generator,
 * reseeded for each attempt, so its result does not depend on threads. MagicKinds adds up the
 * lines of such a square.
 */
#include "support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/run_blocks.h"
#include "generator/morvane.h"
#include "rng/random_source.h"

namespace generator_test {

void WriteSettings(const std::vector<std::string>& lines) {
  std::ofstream out("Morvane.ini", std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
}

std::vector<std::string> SquareFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Squares ", 0) == 0 && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".csv") == 0) {
      names.push_back(name);
    }
  }
  return names;
}

void DeriveOptions(generator::Morvane& program, int numbers, int magic, int order, int low,
                   int high) {
  generator::OptionEntries entries;
  entries.NumbersChoice = numbers;
  entries.MagicChoice = magic;
  entries.OrderEntry = order;
  entries.LowEntry = low;
  entries.HighEntry = high;
  program.SetRunParameters(generator::Morvane::DeriveRunParameters(entries));
}

std::vector<Square> RunSquares(const core::SquareOptions& options, uint64_t seed, int64_t count,
                               std::vector<int64_t>* attempts) {
  rng::RandomSource random;
  core::SquareState s(random);
  s.TakeOptions(options);
  std::vector<Square> squares;
  // Without magic lines one fill is the finished square, so its attempt count is 1.
  const bool magic = s.MagicLines >= 1 && s.MagicLines <= 7;
  for (int64_t i = 0; i < count; ++i) {
    // Attempt after attempt, each from its own seed, up to the first that succeeds.
    uint64_t a = 0;
    // The loop has no upper limit: with options that hardly ever balance it would not return.
    for (;; ++a) {
      random.Seed(core::AttemptSeed(seed, static_cast<uint64_t>(i), a));
      if (!magic) {
        s.FillSquare();
        break;
      }
      if (s.MakeAttempt()) break;
    }
    // Cells counts from 1, so its first element is skipped and the result starts at 0.
    squares.emplace_back(s.Cells.begin() + 1, s.Cells.end());
    if (attempts != nullptr) attempts->push_back(static_cast<int64_t>(a) + 1);
  }
  return squares;
}

int MagicKinds(const Square& square, int order, int64_t sum) {
  const int n = order;
  bool rows = true, columns = true;
  for (int i = 0; i < n; ++i) {
    int64_t row = 0, column = 0;
    for (int j = 0; j < n; ++j) {
      row += square[i * n + j];
      column += square[j * n + i];
    }
    rows = rows && row == sum;
    columns = columns && column == sum;
  }
  int64_t main = 0, anti = 0;
  for (int i = 0; i < n; ++i) {
    main += square[i * n + i];
    anti += square[i * n + (n - 1 - i)];
  }
  // The diagonals share one bit: if only one of them adds up, 4 is not set.
  return (rows ? 1 : 0) | (columns ? 2 : 0) | (main == sum && anti == sum ? 4 : 0);
}

}  // namespace generator_test
