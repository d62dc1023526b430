// What an operation killed part way leaves (kill -9 in a child, at the moment it writes):
// nothing under a real name, at most a hidden temporary or staging folder, which the next
// operation in that folder removes. A live operation's temporaries and another user's are
// kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "support/file_operation_fixture.h"
#include "temporary_names.h"

namespace quillon::platform {
namespace {

using fileop_test::FaultyCalls;
using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::TempTree;

std::vector<std::string> Leftovers(const TempTree& tree, const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& entry : tree.List(folder))
    if (entry.find(".~qop-") != std::string::npos && entry.find('/') >= entry.size() - 1)
      found.push_back(entry);
  return found;
}

// Runs the copy of `source` into `target` in a child that is killed by SIGKILL once it has
// written its first data.
void CopyKilledPartWay(const std::string& source, const std::string& target) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FaultyCalls calls;
    calls.no_clone = true;
    calls.after_write = [](std::int64_t) { ::raise(SIGKILL); };
    ScriptedUi ui;
    RunOperation(FO_COPY, {source}, {target}, FOF_NOCONFIRMATION, ui, calls, 64 * 1024);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// The id of a process that has ended.
long EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(FileOperationLeftovers, AKilledCopyLeavesNothingUnderARealNameAndTheNextOperationClearsItsTemporaries) {
  TempTree tree;
  const std::string big = fileop_test::PatternBytes(1 << 20);
  tree.MakeDir("src");
  tree.MakeDir("src/t");
  tree.WriteFile("src/t/big", big);
  tree.WriteFile("src/big", big);
  tree.WriteFile("src/new", big);
  tree.WriteFile("src/next", "next");
  tree.MakeDir("out");
  tree.WriteFile("out/big", "old");

  // Each killed copy leaves at most its own temporary, having cleared its predecessor's.
  CopyKilledPartWay(tree.Path("src/t"), tree.Path("out"));  // a new folder: staged
  const std::vector<std::string> staged = Leftovers(tree, "out");
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_EQ(staged[0].rfind(".t.~qop-", 0), 0u) << staged[0];
  CopyKilledPartWay(tree.Path("src/big"), tree.Path("out"));  // a file replaced: a named temporary
  const std::vector<std::string> named = Leftovers(tree, "out");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].rfind(".big.~qop-", 0), 0u) << named[0];
  CopyKilledPartWay(tree.Path("src/new"), tree.Path("out"));  // a new file: anonymous, so nothing at all
  EXPECT_EQ(Leftovers(tree, "out"), std::vector<std::string>{});
  EXPECT_FALSE(tree.Exists("out/t"));
  EXPECT_FALSE(tree.Exists("out/new"));
  EXPECT_EQ(tree.Read("out/big"), "old");

  // What is not provably abandoned stays: this live process's, and another user's.
  TemporaryNames names;
  const std::string live = names.Next("live");
  tree.MakeDir("out/" + live);
  const std::string others = ".other.~qop-" + std::to_string(EndedProcess()) + "-1-1";
  tree.WriteFile("out/" + others, "another user's");
  const bool other_user = ::geteuid() == 0 && ::chown(tree.Path("out/" + others).c_str(), 65534, 65534) == 0;

  ScriptedUi ui;
  const auto result = RunOperation(FO_COPY, {tree.Path("src/next")}, {tree.Path("out")}, 0, ui);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  std::vector<std::string> expected = {"big", "next", live + "/"};
  if (other_user) expected.push_back(others);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree.List("out"), expected);
}

// The folders a copy or a move merges into are cleared too, at every depth, of the earlier
// name form as well; a leftover that is a link goes without what it points to being touched.
TEST(FileOperationLeftovers, EveryFolderAnOperationMergesIntoIsCleared) {
  for (const std::uint32_t function : {FO_COPY, FO_MOVE}) {
    SCOPED_TRACE(function == FO_COPY ? "copy" : "move");
    TempTree tree;
    tree.MakeDir("src");
    tree.MakeDir("src/m");
    tree.MakeDir("src/m/sub");
    tree.WriteFile("src/m/sub/f", "f");
    tree.MakeDir("out");
    tree.MakeDir("out/m");
    tree.MakeDir("out/m/sub");
    tree.MakeDir("elsewhere");
    tree.WriteFile("elsewhere/kept", "kept");
    const std::string ended = std::to_string(EndedProcess());
    tree.WriteFile("out/m/.a.~qop-" + ended + "-7-1", "new form");
    tree.MakeDir("out/m/sub/.staged.~qop-" + ended + "-2");  // the earlier form
    tree.WriteFile("out/m/sub/.staged.~qop-" + ended + "-2/half", "half");
    tree.Symlink("out/m/sub/.link.~qop-" + ended + "-7-3", tree.Path("elsewhere"));
    // The earlier form with this live process's id may be its own: kept.
    const std::string live = ".live.~qop-" + std::to_string(::getpid()) + "-1";
    tree.WriteFile("out/m/sub/" + live, "live");

    ScriptedUi ui;
    const auto result = RunOperation(function, {tree.Path("src/m")}, {tree.Path("out")}, 0, ui);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_EQ(tree.List("out/m"), (std::vector<std::string>{"sub/", "sub/" + live, "sub/f"}));
    EXPECT_EQ(tree.List("elsewhere"), std::vector<std::string>{"kept"});
  }
}

// Where another user may rename this user's entries (a shared folder without the sticky
// bit), a temporary's name proves nothing: they could give a tree of ours such a name, which
// would then be removed as abandoned. There it stays; in a sticky folder ours still go.
TEST(FileOperationLeftovers, ANameGivenByAnotherUserInASharedFolderRemovesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is played by root dropping to uid 65534";
  for (const mode_t mode : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(mode);
    TempTree tree;
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    tree.WriteFile("next", "next");
    tree.MakeDir("shared", mode);
    tree.MakeDir("shared/victim");
    tree.MakeDir("shared/victim/deep");
    tree.WriteFile("shared/victim/deep/f", "precious");
    const std::string disguised = ".victim.~qop-" + std::to_string(EndedProcess()) + "-1-1";
    const std::string from = tree.Path("shared/victim");
    const std::string to = tree.Path("shared/" + disguised);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(!dropped ? 2 : ::rename(from.c_str(), to.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << status;
    const bool renamed = WEXITSTATUS(status) == 0;
    EXPECT_EQ(renamed, (mode & S_ISVTX) == 0);
    // A leftover of this user's own in the sticky folder.
    const std::string own = ".own.~qop-" + std::to_string(EndedProcess()) + "-1-1";
    if (!renamed) tree.WriteFile("shared/" + own, "half");

    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("next")}, {tree.Path("shared")}, 0, ui);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_EQ(tree.Read("shared/" + std::string(renamed ? disguised : "victim") + "/deep/f"), "precious");
    EXPECT_FALSE(tree.Exists("shared/" + own));
  }
}

}  // namespace
}  // namespace quillon::platform
