// Placeholder until the command is built.
#include <cstdio>

#include "commands.h"

namespace quillon::cli {

int RunAutorun(Args) {
  std::fputs("quillon: 'autorun' is not built yet\n", stderr);
  return 2;
}

}  // namespace quillon::cli
