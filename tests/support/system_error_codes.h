// The error codes the system gives for the common failures, as the platform reports them:
// errno values on POSIX, the system's error codes on Windows.
#pragma once

namespace quillon::test {

// A name that does not exist.
extern const int kMissingFileError;
// Reading a folder as a file.
extern const int kFolderReadError;
// A path that goes on below a file.
extern const int kNotAFolderError;
// A name given as one entry of a folder that is none ("", "a/b", "..", one holding a NUL).
extern const int kInvalidNameError;
// The same for "" on its own.
extern const int kEmptyNameError;
// A name longer than the file system keeps.
extern const int kNameTooLongError;
// FindNext at the end of a search.
extern const int kNoMoreEntriesError;

}  // namespace quillon::test
