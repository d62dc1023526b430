// The commands of the quillon tool. Each takes the arguments after its own name and
// returns the process exit code: 0 success, 1 a failure the command reports, 2 a usage error.
#pragma once

#include <span>
#include <string_view>

namespace quillon::cli {

using Args = std::span<const std::string_view>;

int RunFind(Args args);
int RunCrc(Args args);
int RunProps(Args args);
int RunFileOperation(std::string_view verb, Args args);
int RunAutorun(Args args);

}  // namespace quillon::cli
