// Placeholder until the command is built.
#include <cstdio>

#include "commands.h"

namespace quillon::cli {

int RunCrc(Args) {
  std::fputs("quillon: 'crc' is not built yet\n", stderr);
  return 2;
}

}  // namespace quillon::cli
