// quillon.exe package-info over the test package's DLL, run as a user's console runs it.
#include "run_tool_win32.h"
// After the runner, which it uses.
#include "package_info_cases.h"
