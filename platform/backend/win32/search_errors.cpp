/*
 * Gives two search outcomes their Windows error codes.
 */
#include <windows.h>

#include "system_backend.h"

namespace quillon::platform {

const int kSearchInvalidPathError = ERROR_INVALID_NAME;
const int kSearchEndError = ERROR_NO_MORE_FILES;

}  // namespace quillon::platform
