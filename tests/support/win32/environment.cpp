// The C runtime's copy of the environment, which getenv reads, and the process's own, which
// the system calls and child processes read, are both changed.
#include "support/environment.h"

#include <stdlib.h>
#include <windows.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::test {

void SetVariable(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
  std::wstring wide_name, wide_value;
  if (rtl::WideFromUtf8(name, wide_name) && rtl::WideFromUtf8(value, wide_value))
    ::SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str());
}

void UnsetVariable(const std::string& name) {
  ::_putenv_s(name.c_str(), "");
  std::wstring wide_name;
  if (rtl::WideFromUtf8(name, wide_name)) ::SetEnvironmentVariableW(wide_name.c_str(), nullptr);
}

}  // namespace quillon::test
