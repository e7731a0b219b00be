#include "generator/morvane.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  auto runtime = rt::CreateQtRuntime(argc, argv);
  generator::Morvane program(*runtime);
  program.Main();
}
