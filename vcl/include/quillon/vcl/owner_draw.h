// What an owner-drawn list control tells its DrawItem about the item to paint.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "quillon/rtl/properties.h"
#include "quillon/rtl/set.h"

namespace quillon::vcl {

enum class TOwnerDrawStateFlag : uint8_t {
  odSelected,
  odGrayed,
  odDisabled,
  odChecked,
  odFocused,
  odDefault,
  odHotLight,
  odInactive,
  odNoAccel,
  odNoFocusRect,
  odReserved1,
  odReserved2,
  odComboBoxEdit,  // the item shown in a closed combo box's field
};
using TOwnerDrawState = rtl::TSet<TOwnerDrawStateFlag, uint16_t>;

}  // namespace quillon::vcl
