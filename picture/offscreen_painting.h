#pragma once
// Painting pictures needs a Qt GUI application (fonts, image formats). In a
// window program it exists already; a command that only draws creates one on
// Qt's offscreen platform for as long as this object lives, so that no
// display is needed.
#include <memory>

class QGuiApplication;

namespace picture {

class OffscreenPainting {
 public:
  OffscreenPainting();
  ~OffscreenPainting();
  OffscreenPainting(const OffscreenPainting&) = delete;
  OffscreenPainting& operator=(const OffscreenPainting&) = delete;

 private:
  // Qt keeps references to argc and argv for the application's lifetime.
  int argc_ = 1;
  char name_[8] = "picture";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
  bool quiet_ = false;  // Qt's warnings are off while the application lives
};

}  // namespace picture
