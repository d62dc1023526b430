#include "quillon/vcl/headless.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quillon/platform/executable.h"
#include "system_backend.h"

namespace quillon::vcl {

void UseOffscreenWhenHeadless() {
  if (HasDisplay()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareOffscreenPlatform();
}

void UseOffscreenUnlessPlatformChosen() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) PrepareOffscreenPlatform();
}

namespace {

// A word as the shell reads it back: as it is when it holds only characters the shell leaves
// alone, else in single quotes.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("/._-+,:=@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How the user can start the program `name`: by its path when it is beside the running program
// (as the pack's programs are, in the build folder and once installed), else by its name.
std::string CommandFor(const std::string& name) {
  const std::string self = platform::ExecutablePath();
  const std::string beside = self.substr(0, self.rfind('/') + 1) + name;
  const QFileInfo file(QFile::decodeName(beside.c_str()));
  return ShellWord(file.isFile() && file.isExecutable() ? beside : name);
}

// The ways forward, named by the commands that take them.
std::string WaysForward(const std::string& program) {
  return "; run it under a virtual one: xvfb-run " + CommandFor(program) +
         "; or use the command-line tool: " + CommandFor("quillon") + " --help";
}

}  // namespace

std::string NoDisplayMessage(const std::string& program) {
  return program + ": no display (DISPLAY and WAYLAND_DISPLAY are unset)" + WaysForward(program);
}

std::string DisplayFailedMessage(const std::string& program, const std::string& display) {
  return program + ": cannot open the display '" + display + "'" + WaysForward(program);
}

namespace {

std::string guard_program;
QtMessageHandler previous_handler = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", PlatformStartFailedMessage(guard_program, message.toStdString()).c_str());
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
