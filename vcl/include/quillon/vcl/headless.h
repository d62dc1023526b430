// Whether a program can show windows, and how to run without a display.
#pragma once

#include <string>

#include "quillon/vcl_export.h"

namespace quillon::vcl {

// True when Qt has a display to use: QT_QPA_PLATFORM names a platform, or DISPLAY or WAYLAND_DISPLAY is
// set (and not empty); always on Windows, whose desktop is always there.
QUILLON_VCL_EXPORT bool HasDisplay();

// Sets QT_QPA_PLATFORM to "offscreen" when HasDisplay() is false; for tests, screenshots and other runs
// that show nothing to a person. Call before the Qt application object is made.
QUILLON_VCL_EXPORT void UseOffscreenWhenHeadless();

// Chooses the offscreen platform even on a desktop, unless the caller named a platform in
// QT_QPA_PLATFORM (xcb under xvfb-run, say); for a run that makes a picture and shows no window.
// Either way the offscreen platform gets what it needs on this system: on Windows the system's
// font folder (QT_QPA_FONTDIR, unless set), without which its text shows as empty boxes. Call
// before the Qt application object is made.
QUILLON_VCL_EXPORT void UseOffscreenUnlessPlatformChosen();

// The one line a windowed program prints when HasDisplay() is false, naming xvfb-run and the
// command-line tool as the ways forward. program is the program's name; the commands name the
// program and the tool by their paths when they are beside the running program, as the pack's
// programs are, so that the line can be copied as it stands.
QUILLON_VCL_EXPORT std::string NoDisplayMessage(const std::string& program);

// The same line for a display that is named but cannot be opened (a stale DISPLAY, a closed server).
QUILLON_VCL_EXPORT std::string DisplayFailedMessage(const std::string& program, const std::string& display);

// While it lives, Qt failing to open the display (which Qt would end with abort() and a page of plugin
// talk) ends the program instead with one line on standard error and exit code 1: on POSIX
// DisplayFailedMessage, on Windows Qt's own message (a platform plugin or a DLL it needs is missing
// beside the program); Qt's own platform messages are held back meanwhile. Make it just before the
// application object and let it go right after. Only one may live at a time.
class QUILLON_VCL_EXPORT TDisplayStartGuard {
 public:
  explicit TDisplayStartGuard(std::string program);
  ~TDisplayStartGuard();
  TDisplayStartGuard(const TDisplayStartGuard&) = delete;
  TDisplayStartGuard& operator=(const TDisplayStartGuard&) = delete;
};

}  // namespace quillon::vcl
