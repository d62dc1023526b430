// Trees copied and deleted on several threads: the same result as on one thread, the same
// questions in the same order, and a stop (a cancel, a failure on one worker) that leaves
// nothing half done behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/file_operation_fixture.h"
#include "support/injected_faults.h"

namespace quillon::platform {
namespace {

using fileop_test::RunOperation;
using fileop_test::ScriptedUi;
using test::InjectedFaults;
using test::TempTree;

// Larger than any file of the fixture, whose sizes stay below 9000 bytes.
constexpr std::size_t kBlock = 64 * 1024;

// A tree of some of everything: folders of many files with assorted sizes, modes and times,
// nested folders, a read-only folder, links, a FIFO and an empty folder.
void MakeFixture(const TempTree& tree, const std::string& root, int folders = 6, int files = 40) {
  // The folders d0 and d1 are named outright below and the link points to f1, so at least two
  // folders of two files are needed.
  tree.MakeDir(root);
  for (int d = 0; d < folders; ++d) {
    const std::string dir = root + "/d" + std::to_string(d);
    tree.MakeDir(dir, d == 2 ? 0750 : 0755);
    for (int f = 0; f < files; ++f) {
      const std::string file = dir + "/f" + std::to_string(f);
      // Sizes start at 0, so empty files are included, and wrap below 9000: in d0, file 42 has
      // 8862 bytes and file 43 has 73.
      const std::size_t size = static_cast<std::size_t>(f * 211 + d * 7) % 9000;
      // The seed differs for every file as long as a folder has at most 100 of them, so contents
      // that end up under the wrong name are noticed.
      tree.WriteFile(file, fileop_test::PatternBytes(size, static_cast<unsigned>(d * 100 + f)),
                     f % 3 == 0 ? 0600 : 0644);
      // d * 1000 + f gives each file its own time: file 5 of folder 2 gets 1100002005. A time
      // taken from a neighbour would differ.
      tree.SetTimes(file, 1000000000 + f, 17, 1100000000 + d * 1000 + f, 123456789);
    }
    // Set after the files, since creating an entry changes the modification time of its folder.
    // The entries added to d0 and d1 below change theirs once more.
    tree.SetTimes(dir, 1200000000, 0, 1200000000 + d, 5);
  }
  tree.MakeDir(root + "/d0/sub");
  tree.MakeDir(root + "/d0/sub/deeper");
  tree.WriteFile(root + "/d0/sub/deeper/x", "x", 0640);
  tree.MakeDir(root + "/empty");
  tree.Symlink(root + "/d1/link", "f1");
  tree.Symlink(root + "/dangling", "/nonexistent");
  tree.Fifo(root + "/d1/fifo");
  // The folder is made read-only after its file is written; without root nothing could be created
  // in it otherwise. A copy has to keep to the same order.
  tree.MakeDir(root + "/ro");
  tree.WriteFile(root + "/ro/inside", "inside");
  ::chmod(tree.Path(root + "/ro").c_str(), 0555);
}

// Every entry below `root` with what a copy keeps of it: type, mode, size, modification
// time, and the contents of a file or the target of a link.
std::vector<std::string> Describe(const TempTree& tree, const std::string& root) {
  std::vector<std::string> lines;
  for (std::string name : tree.List(root)) {
    // The listing marks folders with a trailing slash, which is removed so that the name can be
    // joined into a path.
    if (!name.empty() && name.back() == '/') name.pop_back();
    const std::string relative = root + "/" + name;
    const struct stat st = tree.LStat(relative);
    // A folder's size is the file system's own.
    std::string line = name + " " + std::to_string(st.st_mode) + " " +
                       (S_ISDIR(st.st_mode) ? std::string("-") : std::to_string(st.st_size)) + " " +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    // Only regular files are read; opening the FIFO for reading would wait for a writer. The hash
    // keeps failure messages short and is meant for comparison within one run, as std::hash may
    // differ between runs.
    if (S_ISREG(st.st_mode)) line += " " + std::to_string(std::hash<std::string>{}(tree.Read(relative)));
    if (S_ISLNK(st.st_mode)) {
      // readlink does not terminate what it writes, so the buffer starts zeroed and its last byte
      // is held back.
      char target[256] = {};
      ::readlink(tree.Path(relative).c_str(), target, sizeof target - 1);
      line += std::string(" -> ") + target;
    }
    lines.push_back(line);
  }
  return lines;
}

// A UI that counts the calls made from any thread but the one that made it.
class OneThreadUi : public ScriptedUi {
 public:
  int foreign_calls() const { return foreign_.load(); }
  void UpdateProgress(const ProgressState& state) override {
    Check();
    ScriptedUi::UpdateProgress(state);
  }
  bool CancelRequested() override {
    Check();
    return ScriptedUi::CancelRequested();
  }
  CollisionAnswer AskCollision(const CollisionQuestion& question) override {
    Check();
    return ScriptedUi::AskCollision(question);
  }

 private:
  // The owner is the thread that constructs the object, so it must be built on the thread that
  // calls RunOperation. The counter is atomic because several workers could get here at once.
  void Check() {
    if (std::this_thread::get_id() != owner_) ++foreign_;
  }
  const std::thread::id owner_ = std::this_thread::get_id();
  std::atomic<int> foreign_{0};
};

// The marker is searched for anywhere in the path, so entries inside a temporary folder count too.
bool HasTemporaries(const std::vector<std::string>& listing) {
  for (const std::string& entry : listing)
    if (entry.find(".~qop-") != std::string::npos) return true;
  return false;
}

TEST(FileOperationParallel, ACopyOnSeveralThreadsMakesTheSameTreeAsOnOne) {
  TempTree tree;
  MakeFixture(tree, "src");
  tree.MakeDir("one");
  tree.MakeDir("many");
  for (const auto& [out, threads] : {std::pair{"one", 1u}, std::pair{"many", 4u}}) {
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path(out)}, FOF_NOCONFIRMMKDIR, ui,
                                     SystemFileSystemCalls(), kBlock, "", threads);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_TRUE(ui.asked.empty());
  }
  const std::vector<std::string> one = Describe(tree, "one");
  // The folder src itself, six folders with 40 files each, and nine extras: sub, deeper, x, empty,
  // link, dangling, fifo, ro and inside. That makes 256.
  EXPECT_EQ(one.size(), 1 + 6u * 41 + 9);
  EXPECT_EQ(Describe(tree, "many"), one);
  // Comparing the two copies alone would miss a loss common to both, so one of them is checked
  // against the source as well.
  EXPECT_EQ(Describe(tree, "src"), Describe(tree, "one/src"));
  // Into a folder that is there already: its files are settled in turn, new folders in it
  // are copied on the workers.
  tree.MakeDir("merged");
  tree.MakeDir("merged/src");
  tree.WriteFile("merged/src/mine", "mine");
  ScriptedUi ui;
  ASSERT_EQ(RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("merged")}, 0, ui, SystemFileSystemCalls(),
                         kBlock, "", 4)
                .code,
            0);
  std::vector<std::string> merged = Describe(tree, "merged/src");
  ASSERT_FALSE(merged.empty());
  // The trailing space ends the name, so this matches the folder d0 itself and not an entry below
  // it.
  EXPECT_EQ(merged.front().rfind("d0 ", 0), 0u);
  // The one extra entry is the file mine, which the merge must leave in place.
  EXPECT_EQ(merged.size(), Describe(tree, "src").size() + 1);
}

TEST(FileOperationParallel, AMoveAcrossFileSystemsOnSeveralThreadsMakesTheSameTreeAndRemovesTheSources) {
  fileop_test::TmpfsMount mount;
  if (!mount.ok()) GTEST_SKIP() << mount.why_not();
  for (const unsigned threads : {1u, 4u}) {
    TempTree tree;
    // Declared inside the loop, so it is cleaned up before the mount goes away.
    TempTree target(mount.root());
    MakeFixture(tree, "src");
    // Taken before the move, since the source is gone afterwards.
    const std::vector<std::string> before = Describe(tree, "src");
    ScriptedUi ui;
    const auto result = RunOperation(FO_MOVE, {tree.Path("src")}, {target.Root()}, FOF_NOCONFIRMMKDIR, ui,
                                     SystemFileSystemCalls(), kBlock, "", threads);
    ASSERT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_FALSE(tree.Exists("src"));
    EXPECT_EQ(Describe(target, "src"), before);
  }
}

TEST(FileOperationParallel, TheUiIsOnlyEverCalledFromTheRequestsThread) {
  TempTree tree;
  MakeFixture(tree, "src", 8, 60);
  tree.MakeDir("out");
  tree.MakeDir("out/src");
  // A real collision in the folder that already exists, and the one the scripted answer is for.
  tree.WriteFile("out/src/dangling", "taken");
  // A name taken meanwhile inside the new folder: the worker that meets it has the
  // collision settled where the UI is.
  InjectedFaults calls;
  calls.Fail(InjectedFaults::Call::kRename, EEXIST, "/link");
  OneThreadUi ui;
  ui.shows_progress = true;
  ui.collision_answers = {{CollisionAction::kOverwrite, false}};
  const auto result =
      RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, 0, ui, calls, kBlock, "", 4);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(calls.Injected(), 1);
  EXPECT_EQ(Describe(tree, "out/src/d1"), Describe(tree, "src/d1"));
  // The injected EEXIST adds no question: nothing in the target really has the name of that link,
  // unlike dangling.
  EXPECT_EQ(ui.asked.size(), 1u);
  // Without any updates, a count of zero foreign calls would prove little.
  EXPECT_GT(ui.updates, 0);
  EXPECT_EQ(ui.foreign_calls(), 0);
  EXPECT_EQ(ui.ended, 1);
}

TEST(FileOperationParallel, CollisionsAreAskedInTheOrderOfOneThread) {
  std::vector<std::vector<std::string>> asked;
  for (const unsigned threads : {1u, 4u}) {
    TempTree tree;
    MakeFixture(tree, "src", 3, 30);
    tree.MakeDir("out");
    MakeFixture(tree, "out/src", 2, 10);  // d0, d1 with ten files each collide; d2 is new
    // The target's d1 holds f0 to f9, so this adds a collision after a run of files that are new
    // there.
    tree.WriteFile("out/src/d1/f25", "taken");
    ScriptedUi ui;
    // Skips and overwrites alternate by position, so a question asked out of turn would also get
    // another answer. There are more answers than collisions.
    for (int i = 0; i < 40; ++i)
      ui.collision_answers.push_back(
          {i % 3 == 0 ? CollisionAction::kSkip : CollisionAction::kOverwrite, false});
    const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, 0, ui,
                                     SystemFileSystemCalls(), kBlock, "", threads);
    EXPECT_EQ(result.code, 0) << result.failure.reason;
    EXPECT_FALSE(HasTemporaries(tree.List("out")));
    // Each run has its own temporary folder; cutting everything before /out/ makes the questions
    // comparable.
    for (std::string& question : ui.asked) question.erase(0, question.find("/out/"));
    asked.push_back(ui.asked);
  }
  // Twenty files in d0 and d1 plus f25 are certain to collide. The links and the other extras
  // collide too, hence a lower bound.
  EXPECT_GE(asked[0].size(), 2u * 10 + 1);
  EXPECT_EQ(asked[1], asked[0]);
}

TEST(FileOperationParallel, ACancelHalfWayLeavesNoTemporaryAndNoPartlyFilledFolder) {
  TempTree tree;
  MakeFixture(tree, "src", 8, 60);
  tree.MakeDir("out");
  tree.WriteFile("out/keep", "keep");
  ScriptedUi ui;
  ui.shows_progress = true;
  // The source has 498 entries, so twenty updates are meant to fall well before the end.
  ui.cancel_after_updates = 20;
  const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, 0, ui,
                                   SystemFileSystemCalls(), kBlock, "", 4);
  EXPECT_EQ(result.code, kFileOperationCancelled) << result.failure.reason;
  EXPECT_TRUE(result.aborted);
  // Even subfolders that were already finished are gone, while the file that was there before
  // stays.
  EXPECT_EQ(tree.List("out"), std::vector<std::string>{"keep"});
  EXPECT_EQ(ui.ended, 1);
}

TEST(FileOperationParallel, AFailureOnOneWorkerIsTheOneReportedAndStopsTheOthers) {
  for (const InjectedFaults::Call call : {InjectedFaults::Call::kOpen, InjectedFaults::Call::kExamine}) {
    TempTree tree;
    MakeFixture(tree, "src", 8, 60);
    tree.MakeDir("out");
    InjectedFaults calls;
    // The fault sits deep in the sixth folder, where other workers may be busy elsewhere. The
    // reported path must be this one and not an item that was merely stopped.
    calls.Fail(call, call == InjectedFaults::Call::kOpen ? EACCES : EIO, "src/d5/f17");
    ScriptedUi ui;
    const auto result = RunOperation(FO_COPY, {tree.Path("src")}, {tree.Path("out")}, FOF_NOERRORUI, ui,
                                     calls, kBlock, "", 4);
    EXPECT_EQ(calls.Injected(), 1);
    EXPECT_EQ(result.code, call == InjectedFaults::Call::kOpen ? EACCES : EIO);
    EXPECT_EQ(result.failure.path, tree.Path("src/d5/f17"));
    EXPECT_NE(result.failure.reason.find("src/d5/f17"), std::string::npos) << result.failure.reason;
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(tree.List("out").empty());
    // FOF_NOERRORUI keeps the failure from being shown; the caller learns of it from the result
    // alone.
    EXPECT_TRUE(ui.errors.empty());
  }
}

TEST(FileOperationParallel, ADeleteOnSeveralThreadsRemovesTheWholeTree) {
  TempTree tree;
  // The tree includes the read-only folder. Without root, its file can be removed only after the
  // folder has been made writable.
  MakeFixture(tree, "src", 8, 60);
  tree.WriteFile("other", "other");
  ScriptedUi ui;
  ui.shows_progress = true;
  const auto result = RunOperation(FO_DELETE, {tree.Path("src")}, {}, FOF_NOCONFIRMATION, ui,
                                   SystemFileSystemCalls(), kBlock, "", 4);
  ASSERT_EQ(result.code, 0) << result.failure.reason;
  EXPECT_EQ(tree.List(), std::vector<std::string>{"other"});
  ASSERT_FALSE(ui.states.empty());
  // Eight folders with 60 files each give 488, the nine extras and src itself make 498.
  EXPECT_EQ(ui.states.back().items_done, 1 + 8 * 61 + 9u);  // every entry, the folder itself too
}

TEST(FileOperationParallel, AFolderADeleteCannotRemoveIsReportedAsOnOneThread) {
  for (const unsigned threads : {1u, 4u}) {
    TempTree tree;
    MakeFixture(tree, "src", 8, 60);
    InjectedFaults calls;
    // Just the removal of the folder fails. Its files go first, which is why d3 is expected to be
    // left behind empty.
    calls.Fail(InjectedFaults::Call::kRemove, EBUSY, "src/d3");
    ScriptedUi ui;
    const auto result =
        RunOperation(FO_DELETE, {tree.Path("src")}, {}, FOF_NOCONFIRMATION, ui, calls, kBlock, "", threads);
    EXPECT_EQ(result.code, EBUSY);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(tree.Exists("src/d3"));
    EXPECT_TRUE(tree.List("src/d3").empty());
    EXPECT_EQ(result.failure.path, tree.Path("src/d3"));
    EXPECT_EQ(result.failure.reason, "cannot delete '" + tree.Path("src/d3") + "': " + std::strerror(EBUSY));
    // FOF_NOCONFIRMATION silences the question before the delete but not the error, which is shown
    // once whatever the number of threads.
    EXPECT_EQ(ui.errors.size(), 1u);
  }
}

}  // namespace
}  // namespace quillon::platform
