#include "picture/offscreen_painting.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace picture {

OffscreenPainting::OffscreenPainting() {
  if (QCoreApplication::instance() != nullptr) return;
  // The offscreen platform paints into memory only: no display, no window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a login session (cron, batch jobs) Qt warns on every start that
  // it has no runtime folder, which drawing does not use.
  quiet_ = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
  if (quiet_) QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
  app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenPainting::~OffscreenPainting() {
  app_.reset();
  if (quiet_) QLoggingCategory::setFilterRules(QString());
}

}  // namespace picture
