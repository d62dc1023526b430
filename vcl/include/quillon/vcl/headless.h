// Whether a program can show windows, and how to run without a display.
#pragma once

#include <string>

namespace quillon::vcl {

// True when Qt has a display to use: QT_QPA_PLATFORM names a platform, or DISPLAY or WAYLAND_DISPLAY is
// set (and not empty).
bool HasDisplay();

// Sets QT_QPA_PLATFORM to "offscreen" when HasDisplay() is false; for tests, screenshots and other runs
// that show nothing to a person. Call before the Qt application object is made.
void UseOffscreenWhenHeadless();

// The one line a windowed program prints when HasDisplay() is false, naming xvfb-run and the
// command-line tool as the ways forward. program is the program's name as the user typed it.
std::string NoDisplayMessage(const std::string& program);

}  // namespace quillon::vcl
