// The framework's messages: the notifications that reach a control through its window
// procedure (TControl::WndProc) before the control's default handling.
#pragma once

#include <cstdint>

#include "quillon/vcl_export.h"

namespace quillon::vcl {

// One message: its number, two parameters and the result its handler leaves.
struct QUILLON_VCL_EXPORT TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// The machine's devices or drives changed (a medium came or went, a file system was mounted
// or unmounted). Sent to every windowed control that listens; WParam is DBT_DEVNODES_CHANGED.
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uintptr_t DBT_DEVNODES_CHANGED = 0x0007;

// The framework's own notifications to a control.
inline constexpr uint32_t CM_BASE = 0xB000;
inline constexpr uint32_t CM_FONTCHANGED = CM_BASE + 14;  // the control's Font changed

}  // namespace quillon::vcl
