#include "quillon/platform/executable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillon::platform {
namespace {

TEST(ExecutablePath, NamesThisProgramUnlessOverridden) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  struct stat self {
  }, named{};
  ASSERT_EQ(::stat("/proc/self/exe", &self), 0);
  ASSERT_EQ(::stat(path.c_str(), &named), 0);
  EXPECT_EQ(self.st_ino, named.st_ino);

  SetExecutablePath("/opt/My App/bin/app");
  EXPECT_EQ(ExecutablePath(), "/opt/My App/bin/app");
  SetExecutablePath(std::nullopt);
  EXPECT_EQ(ExecutablePath(), path);
}

}  // namespace
}  // namespace quillon::platform
