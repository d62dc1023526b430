/*
 * Changes the process-wide environment that getenv reads and child processes inherit.
 */
#include "support/environment.h"

#include <stdlib.h>

namespace quillon::test {

// The final 1 replaces an existing value; "" still leaves the name set.
void SetVariable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetVariable(const std::string& name) {
  ::unsetenv(name.c_str());
}

}  // namespace quillon::test
