// quillon drives on Windows: not yet; the drives service has no Win32 backend in this build.
#include "commands.h"
#include "messages.h"

namespace quillon::cli {

int RunDrives(Args) {
  Report("drives", "this Windows build lists no drives yet");
  return 1;
}

}  // namespace quillon::cli
