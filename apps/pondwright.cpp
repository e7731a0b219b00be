// Pondwright, the lake designer, in a Qt window.
#include "cli/command_line.h"
#include "designer/pondwright.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  cli::CommandLine line("pondwright", "Designs lakes in number squares with corner lines.",
                        PROJECT_VERSION_TEXT);
  if (const auto status = line.Parse(argc, argv)) return *status;

  auto runtime = rt::CreateQtRuntime(argc, argv);
  designer::Pondwright program(*runtime);
  program.Main();
}
