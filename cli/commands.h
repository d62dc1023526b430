// The commands of the quillon tool. Each takes the arguments after its own name and returns
// the process exit status: 0 success, 1 a failure the command reports, 2 a usage error.
// Each declares its options in one table of option_parser.h.
#pragma once

#include <string_view>

#include "option_parser.h"

namespace quillon::cli {

int RunFind(Args args);
int RunCrc(Args args);
int RunProps(Args args);
int RunCopy(Args args);
int RunMove(Args args);
int RunDelete(Args args);
int RunRename(Args args);
int RunAutorun(Args args);
int RunTrash(Args args);
int RunDrives(Args args);
int RunPackageInfo(Args args);

}  // namespace quillon::cli
