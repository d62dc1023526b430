// The framework's file-name string type. A property of this type holds a std::string like
// any text property; its own type name lets a designer bind a file-name editor to it.
#pragma once

#include "quillon/rtl/typeinfo.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

// String type information named "TFileName"; give it as PropOptions::Type.
QUILLON_RTL_EXPORT const TTypeInfo& FileNameTypeInfo();

}  // namespace quillon::rtl
