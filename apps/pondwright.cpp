// Pondwright, the lake designer, in a Qt window.
#include "designer/pondwright.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  auto runtime = rt::CreateQtRuntime(argc, argv);
  designer::Pondwright program(*runtime);
  program.Main();
}
