#include "quillon/vcl/headless.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillon::vcl {

namespace {
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
}  // namespace

bool HasDisplay() {
  return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void UseOffscreenWhenHeadless() {
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::string NoDisplayMessage(const std::string& program) {
  return program +
         ": no display (DISPLAY and WAYLAND_DISPLAY are unset); run it under a virtual one with 'xvfb-run " +
         program + "', or use the command-line tool 'quillon' (try 'quillon --help')";
}

std::string DisplayFailedMessage(const std::string& program, const std::string& display) {
  return program + ": cannot open the display '" + display + "'; run it under a virtual one with 'xvfb-run " +
         program + "', or use the command-line tool 'quillon' (try 'quillon --help')";
}

namespace {

std::string guard_program;
QtMessageHandler previous_handler = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) display = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s\n", DisplayFailedMessage(guard_program, display ? display : "").c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

TDisplayStartGuard::TDisplayStartGuard(std::string program) {
  guard_program = std::move(program);
  previous_handler = qInstallMessageHandler(StartMessageHandler);
}

TDisplayStartGuard::~TDisplayStartGuard() {
  qInstallMessageHandler(previous_handler);
}

}  // namespace quillon::vcl
