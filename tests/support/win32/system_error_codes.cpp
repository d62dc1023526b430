#include "support/system_error_codes.h"

#include <windows.h>

namespace quillon::test {

const int kMissingFileError = ERROR_FILE_NOT_FOUND;
const int kFolderReadError = ERROR_ACCESS_DENIED;  // a folder cannot be opened as a file
const int kNotAFolderError = ERROR_PATH_NOT_FOUND;
const int kInvalidNameError = ERROR_INVALID_NAME;
const int kEmptyNameError = ERROR_INVALID_NAME;
const int kNameTooLongError = ERROR_INVALID_NAME;
const int kNoMoreEntriesError = ERROR_NO_MORE_FILES;

}  // namespace quillon::test
