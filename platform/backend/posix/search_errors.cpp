/*
 * Defines two search error codes as POSIX errno values.
 */
#include <cerrno>

#include "system_backend.h"

namespace quillon::platform {

const int kSearchInvalidPathError = EINVAL;
const int kSearchEndError = ENOENT;

}  // namespace quillon::platform
