// Starting Qt's platform on Windows. The offscreen platform's font database reads font files
// from one folder, Qt's own by default, which a deployed program does not have: without the
// system's font folder all of its text would be empty boxes. A platform that cannot start there is
// a plugin or one of its DLLs missing beside the program, which Qt's own message names.
#include <QStandardPaths>
#include <QtGlobal>

#include "system_backend.h"

namespace quillon::vcl {

void PrepareOffscreenPlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) return;  // the caller's choice stands
  const QString fonts = QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
  if (!fonts.isEmpty()) qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
}

std::string PlatformStartFailedMessage(const std::string& program, const std::string& qt_message) {
  return program + ": " + qt_message;
}

}  // namespace quillon::vcl
