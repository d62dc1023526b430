// The command line that a value of an auto-start key holds. As in the Windows Run key, the
// data is either a program's path alone, or the program in double quotes followed by its
// arguments, each quoted as the C run-time library splits a command line.
//
//   /usr/bin/app                          -> {"/usr/bin/app"}
//   /opt/my app/run                       -> {"/opt/my app/run"}  (a path alone may hold spaces)
//   "/usr/bin/app" --tray "two words"     -> {"/usr/bin/app", "--tray", "two words"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform_export.h"

namespace quillon::platform {

// The program and its arguments that `data` names; empty for empty data. Data that does not
// begin with a double quote is a path alone, as TAutoRunner writes one.
QUILLON_PLATFORM_EXPORT std::vector<std::string> SplitRunCommandLine(std::string_view data);

// The data that SplitRunCommandLine turns back into `arguments`: a program with no arguments
// (and no leading quote) as its path alone, anything else with the program in quotes and each
// argument that needs it quoted ("" for an empty one, \" for a quote, backslashes doubled
// before a quote).
QUILLON_PLATFORM_EXPORT std::string JoinRunCommandLine(const std::vector<std::string>& arguments);

}  // namespace quillon::platform
