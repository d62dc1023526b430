// What the visual layer's portable sources ask of the operating system's backend
// (vcl/backend/<system>/), one definition per system.
#pragma once

#include <string>

namespace quillon::vcl {

// Readies what Qt's offscreen platform needs on this system besides its name; called when a
// program chooses it, before the application object is made.
void PrepareOffscreenPlatform();

// The line a program ends with when Qt cannot start its platform; qt_message is Qt's own.
std::string PlatformStartFailedMessage(const std::string& program, const std::string& qt_message);

}  // namespace quillon::vcl
