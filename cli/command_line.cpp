/*
 * Keeps a program's options in one table, reads an argument list against it into a map of given
 * options and a list of operands, and prints the usage text from the same table. Declarations must
 * come before Parse, which looks every name up in the table; Has, Text and the number readers then
 * consult only what the last Parse stored. Values stay text until a reader converts them with
 * ParseNumber. A fault found while parsing or reading goes through UsageError, which also supplies
 * the exit status.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <ostream>

namespace cli {

CommandLine::CommandLine(std::string program, std::string summary, std::string version)
    : program_(std::move(program)), summary_(std::move(summary)), version_(std::move(version)) {
  // Declared before anything the program adds, so these two head the option list in the usage.
  Flag("help", "show this help and exit");
  Flag("version", "show the version and exit");
}

CommandLine& CommandLine::Flag(std::string name, std::string help) {
  options_.push_back({std::move(name), {}, std::move(help)});
  return *this;
}

CommandLine& CommandLine::Value(std::string name, std::string valueName, std::string help) {
  options_.push_back({std::move(name), std::move(valueName), std::move(help)});
  return *this;
}

CommandLine& CommandLine::Operands(std::string name, std::string help) {
  operandName_ = std::move(name);
  operandHelp_ = std::move(help);
  return *this;
}

CommandLine& CommandLine::Synopsis(std::string line) {
  synopses_.push_back(std::move(line));
  return *this;
}

// Linear search in declaration order, so the first of two options with the same name wins. The
// pointer leads into options_ and may dangle once another option is declared.
const CommandLine::Option* CommandLine::Find(std::string_view name) const {
  for (const Option& option : options_)
    if (option.name == name) return &option;
  return nullptr;
}

std::optional<int> CommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) {
  // A repeated Parse starts afresh, while the declared options stay.
  given_.clear();
  operands_.clear();
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand, and after "--" so is every argument, even "--help".
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      if (operandName_.empty()) return UsageError("unexpected argument '" + arg + "'", err);
      operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      // operator[] creates the key with an empty text, which is all that Has needs.
      given_["help"];
      continue;
    }
    if (!arg.starts_with("--")) return UsageError("unrecognized option '" + arg + "'", err);
    const size_t equals = arg.find('=');
    // In "--order=250" the '=' is at index 7, so the name is the 7 - 2 = 5 characters from index
    // 2.
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const Option* option = Find(name);
    if (option == nullptr) return UsageError("unrecognized option '--" + name + "'", err);
    if (option->valueName.empty()) {
      if (equals != std::string::npos)
        return UsageError("option '--" + name + "' doesn't allow an argument", err);
      given_[name];
      continue;
    }
    if (equals != std::string::npos) {
      // Only the first '=' splits: "--name=a=b" gives "a=b", and "--name=" gives an empty value
      // that still counts as given.
      given_[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even "--"; advancing i keeps the loop
      // from reading it a second time.
      given_[name] = args[++i];
    } else {
      return UsageError("option '--" + name + "' requires an argument", err);
    }
  }
  // Tested after the loop, so a usage fault anywhere in the arguments wins over --help, and --help
  // wins over --version.
  if (Has("help")) {
    PrintUsage(out);
    return 0;
  }
  if (Has("version")) {
    out << program_ << " (" WS_PACKAGE_NAME ") " WS_PACKAGE_VERSION "  " << version_ << '\n';
    return 0;
  }
  return std::nullopt;
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args, std::cout, std::cerr);
}

bool CommandLine::Has(std::string_view name) const { return given_.find(name) != given_.end(); }

std::optional<std::string> CommandLine::Text(std::string_view name) const {
  const auto it = given_.find(name);
  if (it == given_.end()) return std::nullopt;
  return it->second;
}

bool CommandLine::ReadNumber(std::string_view name, uint64_t min, uint64_t max, uint64_t& target,
                             std::ostream& err) const {
  const std::optional<std::string> text = Text(name);
  // Absence counts as success, so a default the caller put in target beforehand survives. A
  // refused value leaves target untouched too.
  if (!text) return true;
  const std::optional<uint64_t> value = ParseNumber(*text, min, max);
  if (!value) {
    UsageError("option '--" + std::string(name) + "' expects a whole number from " +
                   std::to_string(min) + " to " + std::to_string(max) + ", not '" + *text + "'",
               err);
    return false;
  }
  target = *value;
  return true;
}

CommandLine& CommandLine::ThreadsOption(int cores, std::string valueName) {
  return Value("threads", std::move(valueName),
               "worker threads (default: the cores available, here " + std::to_string(cores) +
                   "; at most 4 per core and what the memory holds)");
}

bool CommandLine::ReadThreads(uint64_t& target, std::ostream& err) const {
  return ReadNumber("threads", 1, kMaxThreadRequest, target, err);
}

int CommandLine::UsageError(std::string_view message, std::ostream& err) const {
  err << program_ << ": " << message << '\n';
  PrintUsage(err);
  return kUsageStatus;
}

void CommandLine::PrintUsage(std::ostream& out) const {
  // Operands belong to a mode of the program: its synopsis line shows them.
  out << "Usage: " << program_ << " [OPTION]...";
  if (!operandName_.empty() && synopses_.empty()) out << ' ' << operandName_;
  out << '\n';
  for (const std::string& line : synopses_) out << "  or:  " << program_ << ' ' << line << '\n';
  if (!summary_.empty()) out << summary_ << '\n';
  out << "\nOptions:\n";
  // The help texts start in one column, after the longest "--name VALUE".
  size_t width = 0;
  auto head = [](const Option& option) {
    return "--" + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
  };
  // The widest head must be known before the first line is printed, hence two passes over the
  // options.
  for (const Option& option : options_) width = std::max(width, head(option).size());
  for (const Option& option : options_) {
    const std::string text = head(option);
    // With a width of 14, "--help" (6 characters) is followed by 14 - 6 + 2 = 10 spaces; the
    // longest head gets 2.
    out << "  " << text << std::string(width - text.size() + 2, ' ') << option.help << '\n';
  }
  if (!operandHelp_.empty()) out << '\n' << operandName_ << ": " << operandHelp_ << '\n';
}

std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t min, uint64_t max) {
  uint64_t value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so "12x" fails the end test; a
  // number too large for 64 bits fails through the error code.
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<NumberRange> ParseRange(std::string_view text) {
  // "3..7" splits into 3 and 7. "3.." and "..7" are refused because ParseNumber rejects an empty
  // text, and "7..3" because the ends are out of order.
  const size_t dots = text.find("..");
  const uint64_t any = UINT64_MAX;
  if (dots == std::string_view::npos) {
    const std::optional<uint64_t> single = ParseNumber(text, 0, any);
    if (!single) return std::nullopt;
    return NumberRange{*single, *single};
  }
  const std::optional<uint64_t> first = ParseNumber(text.substr(0, dots), 0, any);
  const std::optional<uint64_t> last = ParseNumber(text.substr(dots + 2), 0, any);
  if (!first || !last || *first > *last) return std::nullopt;
  return NumberRange{*first, *last};
}

}  // namespace cli
