#include "quillon/platform/executable.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

namespace fs = std::filesystem;

// Set in the copy of this program that the replaced-program test starts: the file to write
// ExecutablePath() into after the copy has replaced its own file.
constexpr const char* kChildVariable = "QUILLON_TEST_EXECUTABLE_OUT";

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

TEST(ExecutablePath, AReplacedProgramKeepsItsPath) {
  if (const char* out = std::getenv(kChildVariable)) {
    // In the copy: replace the file, as an upgrade does, then report.
    const std::string self = ExecutablePath();
    fs::remove(self);
    std::ofstream(self) << "new version";
    std::ofstream(out) << ExecutablePath();
    return;
  }
  const test::TempTree tree;
  const fs::path dir = tree.Root();
  const fs::path copy = dir / "my program";
  fs::copy_file("/proc/self/exe", copy);
  fs::permissions(copy, fs::perms::owner_all);
  const std::string out = (dir / "out").string();
  const std::string variable = std::string(kChildVariable) + "=" + out;
  std::string filter = "--gtest_filter=ExecutablePath.AReplacedProgramKeepsItsPath";
  std::string program = copy.string();
  char* argv[] = {program.data(), filter.data(), nullptr};
  char* envp[] = {const_cast<char*>(variable.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  std::stringstream reported;
  reported << std::ifstream(out).rdbuf();
  EXPECT_EQ(reported.str(), copy.string());
}

}  // namespace
}  // namespace quillon::platform
