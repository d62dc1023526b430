// Turns the drives service's change signal into WM_DEVICECHANGE for every windowed control
// that listens, on the user-interface thread: a socket notifier on the service's change
// descriptor, no timer.
#pragma once

namespace quillon::vcl {

class TWinControl;

// Adds a listener; the signal is watched while there is one and a Qt application runs, on
// the drives service in use when the latest listener came.
void AddDeviceChangeListener(TWinControl* control);
void RemoveDeviceChangeListener(TWinControl* control);

}  // namespace quillon::vcl
