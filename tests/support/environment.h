// Setting and removing environment variables of the test process, as the system does it.
#pragma once

#include <string>

namespace quillon::test {

void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);

}  // namespace quillon::test
