#include "quillon/rtl/exceptions.h"

#include <cstring>

#include "quillon/rtl/format.h"

namespace quillon::rtl {

EListError EListError::IndexOutOfBounds(long long index) {
  return EListError(Format("List index out of bounds (%d)", {index}));
}

EInOutError EInOutError::FromErrno(int code) {
  char buffer[256];
  // GNU strerror_r returns the message, possibly in a static buffer rather than ours.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return EInOutError(code, text);
}

}  // namespace quillon::rtl
