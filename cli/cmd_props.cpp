// Placeholder until the command is built.
#include <cstdio>

#include "commands.h"

namespace quillon::cli {

int RunProps(Args) {
  std::fputs("quillon: 'props' is not built yet\n", stderr);
  return 2;
}

}  // namespace quillon::cli
