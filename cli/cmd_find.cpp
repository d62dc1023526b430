// Placeholder until the command is built.
#include <cstdio>

#include "commands.h"

namespace quillon::cli {

int RunFind(Args) {
  std::fputs("quillon: 'find' is not built yet\n", stderr);
  return 2;
}

}  // namespace quillon::cli
