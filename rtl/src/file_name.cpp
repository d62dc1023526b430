/*
 * Serves one shared type record, built on first use, of string kind.
 */
#include "quillon/rtl/file_name.h"

namespace quillon::rtl {

const TTypeInfo& FileNameTypeInfo() {
  static const TTypeInfo info{.Kind = TTypeKind::String, .Name = "TFileName"};
  return info;
}

}  // namespace quillon::rtl
