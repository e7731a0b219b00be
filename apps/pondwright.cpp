// Pondwright, the lake designer: in a Qt window, or without one for the best
// designs of a range of orders (--best) and the picture of a design (--picture).
#include <iostream>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "designer/best_designs.h"
#include "designer/picture_design.h"
#include "designer/pondwright.h"
#include "picture/design_command.h"
#include "runtime/console/console_runtime.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  cli::CommandLine line("pondwright", "Designs lakes in number squares with corner lines.",
                        PROJECT_VERSION_TEXT);
  line.Synopsis("--best ORDERS [--csv]")
      .Synopsis("--picture FILE.png ORDER [LINES]")
      .Value("best", "ORDERS",
             "print the best designs of the orders (3..150 or 24): water, number of designs, "
             "corner lines")
      .Flag("csv", "print the best designs as comma-separated values")
      .Value("picture", "FILE.png", "draw the design of ORDER with LINES, or its best design")
      .Operands("LINES",
                    "the corner lines of corners 1 (top left), 2 (bottom left), 3 (bottom\n"
                    "right) and 4 (top right) separated by \"/\", each corner's lengths by\n"
                    "\",\", 0 for none: \"4,2/3/0/1\" (the form --best prints)");
  if (const auto status = line.Parse(argc, argv)) return *status;
  const std::vector<std::string>& operands = line.OperandList();
  if (line.Has("csv") && !line.Has("best")) {
    return line.UsageError("option '--csv' needs --best", std::cerr);
  }
  if (line.Has("best") && line.Has("picture")) {
    return line.UsageError("options '--best' and '--picture' go separately", std::cerr);
  }

  if (const auto orders = line.Text("best")) {
    if (!operands.empty()) return line.UsageError("unexpected argument '" + operands[0] + "'", std::cerr);
    const std::optional<cli::NumberRange> range = cli::ParseRange(*orders);
    if (!range || range->first < designer::kFirstOrder || range->last > designer::kLastOrder) {
      return line.UsageError("option '--best' expects orders from 3 to 150 (3..150 or 24), not '" +
                                 *orders + "'",
                             std::cerr);
    }
    rt::ConsoleRuntime console({.program = "pondwright"});
    designer::WriteBestDesigns(console, static_cast<int32_t>(range->first),
                               static_cast<int32_t>(range->last), line.Has("csv"), std::cout);
    return std::cout.flush() ? 0 : 1;
  }

  if (const auto path = line.Text("picture")) {
    if (operands.empty() || operands.size() > 2) {
      return line.UsageError("option '--picture' takes ORDER and optional LINES", std::cerr);
    }
    const std::optional<uint64_t> order =
        cli::ParseNumber(operands[0], designer::kFirstOrder, designer::kLastOrder);
    if (!order) {
      return line.UsageError("ORDER must be a whole number from 3 to 150, not '" + operands[0] + "'",
                             std::cerr);
    }
    const int32_t n = static_cast<int32_t>(*order);
    rt::ConsoleRuntime console({.program = "pondwright", .windowHeight = designer::PictureDrawingHeight(n)});
    const std::optional<std::string> lines =
        operands.size() == 2 ? std::optional<std::string>(operands[1]) : std::nullopt;
    return picture::DrawDesignCommand(console, line.Program(), *path, n, lines, std::cout, std::cerr);
  }
  if (!operands.empty()) return line.UsageError("unexpected argument '" + operands[0] + "'", std::cerr);

  auto runtime = rt::CreateQtRuntime(argc, argv);
  designer::Pondwright program(*runtime);
  program.Main();
}
