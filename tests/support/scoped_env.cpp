#include "support/scoped_env.h"

#include <stdlib.h>

#include <algorithm>

namespace quillon::test {

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
  Set(name, value);
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
  for (const auto& [name, value] : values) Set(name, value);
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
  const bool seen =
      std::any_of(saved_.begin(), saved_.end(), [&](const auto& saved) { return saved.first == name; });
  if (!seen) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace quillon::test
