// Placeholder until the command is built.
#include <cstdio>

#include "commands.h"

namespace quillon::cli {

int RunFileOperation(std::string_view, Args) {
  std::fputs("quillon: file operations are not built yet\n", stderr);
  return 2;
}

}  // namespace quillon::cli
