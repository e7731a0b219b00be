#pragma once
// The Qt 6 window runtime that the four programs run on.
#include <memory>

#include "runtime/runtime.h"

namespace rt {

// Creates the QApplication (unless one exists already) and the runtime around
// it; the program window opens with OpenWindow. Without a display to show the
// window on, prints one plain sentence to stderr and ends the process with
// status 1 instead of letting the window system's errors through; for a
// program that also runs without a window the sentence names "--batch".
// argc and argv must outlive the runtime, as Qt requires.
enum class WindowlessRun { None, Batch };
std::unique_ptr<Runtime> CreateQtRuntime(int& argc, char** argv,
                                         WindowlessRun windowless = WindowlessRun::None);

}  // namespace rt
