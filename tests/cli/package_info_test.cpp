// quillon package-info over the test package, run as a user runs it.
#include "run_tool.h"
// After the runner, which it uses.
#include "package_info_cases.h"
