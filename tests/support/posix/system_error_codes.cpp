#include "support/system_error_codes.h"

#include <cerrno>

namespace quillon::test {

const int kMissingFileError = ENOENT;
const int kFolderReadError = EISDIR;  // a folder opens but cannot be read
const int kNotAFolderError = ENOTDIR;
const int kInvalidNameError = EINVAL;
const int kEmptyNameError = ENOENT;
const int kNameTooLongError = ENAMETOOLONG;
const int kNoMoreEntriesError = ENOENT;

}  // namespace quillon::test
