// quillon package-info on Windows: packages are read from shared objects, which a Windows
// build does not load.
#include "commands.h"
#include "messages.h"

namespace quillon::cli {

int RunPackageInfo(Args) {
  Report("package-info", "packages are shared objects of a Linux build; this Windows build reads none");
  return 1;
}

}  // namespace quillon::cli
