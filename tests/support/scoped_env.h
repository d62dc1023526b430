// Sets or unsets environment variables for the life of the object, then puts back what was
// there before, set or not.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {

class ScopedEnv {
 public:
  // One variable; nullopt unsets it.
  ScopedEnv(const std::string& name, const std::optional<std::string>& value);
  // Several, set in turn.
  explicit ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Changes a variable while the object lives; the destructor still puts back the value from
  // before the object (a variable not named at construction is remembered on first change).
  void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quillon::test
