// Tarnquist, the survey program, on the Qt window runtime.
#include "runtime/qt/qt_runtime.h"
#include "survey/tarnquist.h"

int main(int argc, char** argv) {
  auto runtime = rt::CreateQtRuntime(argc, argv);
  survey::Tarnquist program(*runtime);
  program.Main();
}
