// What the system's error codes say, for the tool's messages: errno values on POSIX, the
// system's error codes on Windows.
#pragma once

namespace quillon::cli {

// Whether `error`, from a failed write, says the reader has closed its end.
bool ReaderHasGone(int error);

}  // namespace quillon::cli
