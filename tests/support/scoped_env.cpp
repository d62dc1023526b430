/*
 * Changes environment variables through Set, which both constructors use, and keeps the earlier
 * values in saved_ for the destructor to put back, last one first.
 */
#include "support/scoped_env.h"

#include <algorithm>
#include <cstdlib>

#include "support/environment.h"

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
      SetVariable(it->first, *it->second);
    else
      UnsetVariable(it->first);
  }
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
  const bool seen =
      std::any_of(saved_.begin(), saved_.end(), [&](const auto& saved) { return saved.first == name; });
  // Saved on the first change alone; a second Set of the same name would otherwise record the
  // object's own value as the one to restore.
  if (!seen) {
    const char* old = std::getenv(name.c_str());
    // Copied at once, since the text getenv points to may change when the variable is set.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  if (value)
    SetVariable(name, *value);
  else
    UnsetVariable(name);
}

}  // namespace quillon::test
