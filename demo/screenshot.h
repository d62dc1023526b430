// The demo run that shows nothing: load the form off screen, optionally search and click the first row,
// save a PNG of the window, and end. For headless machines and for pictures of the program.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillon::demo {

struct ScreenshotRequest {
  std::string File;                         // where the PNG goes
  std::optional<std::pair<int, int>> Size;  // the window's inside, width and height; else maximized
  std::optional<std::string> Mask;          // with Dir: typed into the form before "Start" is pressed
  std::optional<std::string> Dir;
  // With Mask and Dir: one line on standard error with the search's times, from the press of "Start"
  // to the first and to the last row shown, and the time the user-interface thread spent filling the list.
  bool Timing = false;
};

// Runs the request on the application's main form Form1 (already created). Returns 0 when the picture was
// saved, else writes one line to standard error and returns 1. Errors of the handlers are reported the
// same way instead of in a message box, since nobody could close it.
int TakeScreenshot(const ScreenshotRequest& request);

}  // namespace quillon::demo
