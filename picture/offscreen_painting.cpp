#include "picture/offscreen_painting.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace picture {

OffscreenPainting::OffscreenPainting() {
  if (QCoreApplication::instance() != nullptr) return;
  // The offscreen platform paints into memory only: no display, no window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenPainting::~OffscreenPainting() = default;

}  // namespace picture
