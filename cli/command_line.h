#pragma once
// The command line of every program: GNU-style long options ("--name VALUE"
// or "--name=VALUE", "--" ends the options), optional operands, "--help"
// with every option, "--version", and usage faults told on stderr with exit
// status 2. Each program declares its options in main(); the values are
// checked there with the typed readers below.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kUsageStatus = 2;

class CommandLine {
 public:
  // program: the name used in messages; summary: one line under the usage;
  // version: the text "--version" prints after the program's name and the
  // package's name and version: "tarnquist (water-squares) 1.0  2009-08-04 ...".
  CommandLine(std::string program, std::string summary, std::string version);

  // An option without a value.
  CommandLine& Flag(std::string name, std::string help);
  // An option that takes one value; valueName shows in the usage ("N", "FILE").
  CommandLine& Value(std::string name, std::string valueName, std::string help);
  // Allows operands (arguments that are not options), shown as `name` in the usage.
  CommandLine& Operands(std::string name, std::string help);
  // A usage line for a mode of the program, e.g. "--batch [--settings FILE]".
  CommandLine& Synopsis(std::string line);

  // Reads the arguments after the program name. Returns the exit status when
  // the program must end now: 0 after --help or --version (printed to out),
  // 2 after a usage fault (message and usage printed to err).
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err);
  std::optional<int> Parse(int argc, char** argv);

  bool Has(std::string_view name) const;
  // The option's value (the last one given), if it was given.
  std::optional<std::string> Text(std::string_view name) const;
  const std::vector<std::string>& OperandList() const { return operands_; }

  // Reads option `name` as a whole number in min..max into target; an absent
  // option leaves target alone. False after a usage fault told on err.
  bool ReadNumber(std::string_view name, uint64_t min, uint64_t max, uint64_t& target,
                  std::ostream& err) const;

  // The --threads option of every program that has worker threads; `cores`
  // is the default shown in the help.
  CommandLine& ThreadsOption(int cores, std::string valueName = "N");
  // Reads --threads (1..kMaxThreadRequest) into target; absent: target stays.
  // The program then fits the number to the machine (parallel::FitThreads).
  bool ReadThreads(uint64_t& target, std::ostream& err) const;
  static constexpr uint64_t kMaxThreadRequest = 65536;

  // Tells a usage fault ("program: message", then the usage) on err; returns 2.
  int UsageError(std::string_view message, std::ostream& err) const;
  void PrintUsage(std::ostream& out) const;
  const std::string& Program() const { return program_; }

 private:
  struct Option {
    std::string name;
    std::string valueName;  // empty: a flag
    std::string help;
  };
  const Option* Find(std::string_view name) const;

  std::string program_, summary_, version_;
  std::vector<Option> options_;
  std::vector<std::string> synopses_;
  std::string operandName_, operandHelp_;
  std::map<std::string, std::string, std::less<>> given_;
  std::vector<std::string> operands_;
};

// A whole decimal number in min..max ("+", spaces and signs refused).
std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t min, uint64_t max);

// "A..B" with A <= B, both whole numbers, or a single number "A" (A..A).
struct NumberRange {
  uint64_t first = 0;
  uint64_t last = 0;
};
std::optional<NumberRange> ParseRange(std::string_view text);

}  // namespace cli
