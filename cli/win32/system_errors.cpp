/*
 * Recognises the Win32 error codes of a pipe closed by its other end.
 */
#include "system_errors.h"

#include <windows.h>

namespace quillon::cli {

bool ReaderHasGone(int error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA;
}

}  // namespace quillon::cli
