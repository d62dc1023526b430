/*
 * Builds the message texts for list index and I/O errors, so that callers pass just an index or
 * errno code.
 */
#include "quillon/rtl/exceptions.h"

#include "quillon/rtl/format.h"
#include "system_services.h"

namespace quillon::rtl {

EListError EListError::IndexOutOfBounds(long long index) {
  return EListError(Format("List index out of bounds (%d)", {index}));
}

EInOutError EInOutError::FromErrno(int code) {
  return EInOutError(code, SysErrorMessage(code));
}

}  // namespace quillon::rtl
