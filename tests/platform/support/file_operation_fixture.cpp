/*
 * Drives the file operation engine for tests and lets them break it at chosen points. RunOperation
 * builds a request from plain lists, runs an engine over the given UI and system calls, and
 * gathers the outcome. ScriptedUi answers the engine's questions from prepared lists and records
 * what was asked. FaultyCalls passes calls on to the real ones unless a switch or a byte limit
 * tells it to fail with a chosen errno, and it keeps counts and an event list. The rest supplies a
 * separate file system to work on and repeatable file contents.
 */
#include "support/file_operation_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillon::fileop_test {

// A limit of 0 means no cancelling. Only checks answered with no are counted, so the count stops
// growing once the cancel takes effect.
bool ScriptedUi::CancelRequested() {
  if (cancel_after_updates > 0 && updates >= cancel_after_updates) return true;
  ++cancel_checks_;
  return false;
}

// Records the question as one string, such as "delete:/a/b:2:trash", so a test can compare
// questions and their order.
bool ScriptedUi::ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) {
  asked.push_back("delete:" + first + ":" + std::to_string(count) + ":" + (to_trash ? "trash" : "for good"));
  return confirm_delete;
}

bool ScriptedUi::ConfirmMakeFolder(const std::string& path) {
  asked.push_back("mkdir:" + path);
  return confirm_mkdir;
}

// Answers are used up in order, and the position is kept between calls, so a second run with the
// same object goes on where the first stopped. With none left, the answer is to skip this one.
platform::CollisionAnswer ScriptedUi::AskCollision(const platform::CollisionQuestion& question) {
  asked.push_back("collision:" + question.target);
  if (next_answer_ < collision_answers.size()) return collision_answers[next_answer_++];
  return {platform::CollisionAction::kSkip, false};
}

platform::FailureAction ScriptedUi::AskAboutFailure(const std::string& path, const std::string& reason) {
  failed.push_back(path);
  if (next_failure_answer_ < failure_answers.size()) return failure_answers[next_failure_answer_++];
  // With the prepared answers used up, the interface's own default decides.
  return FileOperationUi::AskAboutFailure(path, reason);
}

void ScriptedUi::ShowError(const std::string& path, const std::string& reason) {
  errors.push_back(path + ": " + reason);
}

// Tells whether writing count more bytes would pass the limit, and sets errno if so. Landing
// exactly on the limit is allowed: with a limit of 100 and 90 written, 10 bytes pass and 11 fail.
// A negative limit turns this off.
bool FaultyCalls::WriteFails(size_t count) {
  if (fail_writes_after_bytes < 0) return false;
  if (written + static_cast<std::int64_t>(count) <= fail_writes_after_bytes) return false;
  errno = write_errno;
  return true;
}

int FaultyCalls::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  // The hook runs before the refusal below, so it sees the attempts that fail as well.
  if (before_open) before_open(dir_fd, path, flags);
  // O_TMPFILE is made of several bits, one of them O_DIRECTORY, so the whole value is compared.
  // Testing for any shared bit would also refuse ordinary folder opens.
  if (no_anonymous_files && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return FileSystemCalls::OpenAt(dir_fd, path, flags, mode);
}

int FaultyCalls::LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                        int flags) {
  // An unnamed file can be given a name through an empty path on its descriptor or through its
  // link under /proc. Both ways are closed, and other links still go through.
  if (no_naming_anonymous_files && (old_path[0] == '\0' || std::strncmp(old_path, "/proc/", 6) == 0)) {
    errno = ENOENT;
    return -1;
  }
  return FileSystemCalls::LinkAt(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int FaultyCalls::Fsync(int fd) {
  ++fsyncs;
  return FileSystemCalls::Fsync(fd);
}

int FaultyCalls::Syncfs(int fd) {
  // Noted before the call can fail, so an attempt that fails is recorded too. UnlinkAt writes to
  // the same list, which lets a test check that data was synced before something was removed.
  events.push_back("sync");
  if (before_sync) before_sync();
  if (sync_errno != 0) {
    errno = sync_errno;
    return -1;
  }
  return FileSystemCalls::Syncfs(fd);
}

int FaultyCalls::UnlinkAt(int dir_fd, const char* path, int flags) {
  // Keeps just the last part of the path, so the event is the same whether the caller passed a
  // full path or a name relative to a folder.
  const char* slash = std::strrchr(path, '/');
  events.push_back(std::string("unlink ") + (slash != nullptr ? slash + 1 : path));
  return FileSystemCalls::UnlinkAt(dir_fd, path, flags);
}

int FaultyCalls::FstatAt(int dir_fd, const char* path, struct stat* result, int flags) {
  // The same switch as in LinkAt: looking at an unnamed file through /proc fails in the same way
  // as linking it.
  if (no_naming_anonymous_files && std::strncmp(path, "/proc/", 6) == 0) {
    errno = ENOENT;
    return -1;
  }
  return FileSystemCalls::FstatAt(dir_fd, path, result, flags);
}

ssize_t FaultyCalls::Read(int fd, void* buffer, size_t count) {
  // The size asked for counts, not what the file has left: with a limit of 100, a first read with
  // a 4096-byte buffer fails even on a tiny file. A failing read delivers nothing.
  if (fail_reads_after_bytes >= 0 && read_bytes + static_cast<std::int64_t>(count) > fail_reads_after_bytes) {
    errno = read_errno;
    return -1;
  }
  const ssize_t n = FileSystemCalls::Read(fd, buffer, count);
  if (n > 0) read_bytes += n;
  return n;
}

// With a limit of 10 and 4 bytes written, a write of 8 is cut to 6 and succeeds. The next one is
// not cut, since the limit is reached, and WriteFails refuses it.
ssize_t FaultyCalls::Write(int fd, const void* buffer, size_t count) {
  // A full disk takes what still fits, then refuses.
  if (fail_writes_after_bytes >= 0 && written < fail_writes_after_bytes)
    count = std::min<size_t>(count, static_cast<size_t>(fail_writes_after_bytes - written));
  if (WriteFails(count) || count == 0) {
    errno = write_errno;
    return -1;
  }
  const ssize_t n = FileSystemCalls::Write(fd, buffer, count);
  if (n > 0) {
    // Counts what was really written, which may be less than asked. The hook then sees the new
    // total.
    written += n;
    if (after_write) after_write(written);
  }
  return n;
}

ssize_t FaultyCalls::CopyFileRange(int in_fd, int out_fd, size_t count) {
  if (no_copy_range) {
    // EXDEV is an error the real call can give for files on different file systems.
    errno = EXDEV;
    return -1;
  }
  // Fail at the block that crosses the limit, as a full disk does.
  if (WriteFails(std::min<size_t>(count, 1))) return -1;
  if (fail_writes_after_bytes >= 0)
    count = std::min<size_t>(
        count, static_cast<size_t>(std::max<std::int64_t>(1, fail_writes_after_bytes - written)));
  const ssize_t n = FileSystemCalls::CopyFileRange(in_fd, out_fd, count);
  if (n > 0) {
    written += n;
    if (after_write) after_write(written);
  }
  return n;
}

int FaultyCalls::CloneFile(int out_fd, int in_fd) {
  // A clone would bring over the whole file without adding to written, so a byte limit could not
  // stop it. Setting a limit therefore rules out cloning too.
  if (no_clone || fail_writes_after_bytes >= 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return FileSystemCalls::CloneFile(out_fd, in_fd);
}

int FaultyCalls::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                          unsigned flags) {
  // Calls relative to a folder name only the last part: the folder tells where they go.
  const std::string to = FolderPathOf(new_dir_fd) + "/" + new_path;
  // Files with this mark in their old path, and moves into a trash folder, still rename normally;
  // other renames fail as if the target were on another device. An absolute new path gives
  // something like ".//t/Trash/a", which the search still recognises.
  if (renames_cross_devices && std::strstr(old_path, ".~qop-") == nullptr &&
      to.find("/Trash/") == std::string::npos && to.find("/.Trash") == std::string::npos) {
    errno = EXDEV;
    return -1;
  }
  return FileSystemCalls::RenameAt(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

// Asks the kernel which path an open folder has, through its link under /proc. The result is empty
// if the link cannot be read.
std::string FolderPathOf(int fd) {
  if (fd == AT_FDCWD) return ".";
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string path(4096, '\0');
  const ssize_t n = ::readlink(link, path.data(), path.size());
  // readlink adds no terminator and returns the length, so the buffer is cut to that length.
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

namespace {

// Moves this process into a mount namespace of its own, once, so that its mounts are seen by
// no other process (a trash client scanning every mount, a test beside it) and vanish with it.
// Where that is refused, mounts are made where everyone sees them, as before.
void KeepMountsToThisProcess() {
  // A static local is initialised once, so later mounts reuse the first result. The order matters:
  // a new namespace inherits the sharing of its mounts, and until they are made private,
  // recursively from the root, a new mount could still spread to other processes.
  static const bool kept =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  (void)kept;
}

}  // namespace

// Does not throw when the mount is impossible, but leaves the reason in why_not_ and mounted_
// unset, so a test can skip with an explanation.
TmpfsMount::TmpfsMount() {
  if (::geteuid() != 0) {
    why_not_ = "mounting a tmpfs needs root";
    return;
  }
  KeepMountsToThisProcess();
  // mkdtemp replaces the X characters in place, so the string holds the real folder name only
  // after the call.
  std::string pattern = test::TempFolder() + "/quillon-tmpfs-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_not_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  dir_ = pattern;
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64m,mode=0755") != 0) {
    // The message is made before rmdir runs, as that call may change errno.
    why_not_ = std::string("mount: ") + std::strerror(errno);
    ::rmdir(dir_.c_str());
    return;
  }
  mounted_ = true;
}

TmpfsMount::~TmpfsMount() {
  // Nothing is left to undo without a mount, since the constructor removes its folder when
  // mounting fails. Otherwise the mount is detached first, which works even with files still open
  // on it, and then the empty folder can go.
  if (!mounted_) return;
  ::umount2(dir_.c_str(), MNT_DETACH);
  ::rmdir(dir_.c_str());
}

// Each path ends in a zero byte and one more ends the list: "a" and "b" give a, 0, b, 0, 0. An
// empty path among them would look like the end of the list.
std::string DoubleNulList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    list += path;
    list += '\0';
  }
  list += '\0';
  return list;
}

namespace {

// Hands every call to a UI the test owns.
class UiProxy final : public platform::FileOperationUi {
 public:
  // The engine takes ownership of the UI its factory makes and destroys it, so it gets this proxy.
  // The test's own object, with its records, lives on and has to outlive the proxy.
  explicit UiProxy(platform::FileOperationUi& ui) : ui_(ui) {}
  bool ShowsProgress() const override { return ui_.ShowsProgress(); }
  void BeginProgress(const platform::ProgressTotals& totals) override { ui_.BeginProgress(totals); }
  void UpdateProgress(const platform::ProgressState& state) override { ui_.UpdateProgress(state); }
  void EndProgress() override { ui_.EndProgress(); }
  bool CancelRequested() override { return ui_.CancelRequested(); }
  bool ConfirmDelete(const std::string& first, std::uint64_t count, bool to_trash) override {
    return ui_.ConfirmDelete(first, count, to_trash);
  }
  bool ConfirmMakeFolder(const std::string& path) override { return ui_.ConfirmMakeFolder(path); }
  platform::CollisionAnswer AskCollision(const platform::CollisionQuestion& question) override {
    return ui_.AskCollision(question);
  }
  void ShowError(const std::string& path, const std::string& reason) override { ui_.ShowError(path, reason); }
  // The interface has a default for this one, so leaving it out would still compile but would
  // bypass the test's answers.
  platform::FailureAction AskAboutFailure(const std::string& path, const std::string& reason) override {
    return ui_.AskAboutFailure(path, reason);
  }

 private:
  platform::FileOperationUi& ui_;
};

}  // namespace

RunResult RunOperation(std::uint32_t function, const std::vector<std::string>& sources,
                       const std::vector<std::string>& targets, platform::FILEOP_FLAGS flags,
                       platform::FileOperationUi& ui, platform::FileSystemCalls& calls,
                       std::size_t block_bytes, const char* title, unsigned threads) {
  platform::FileOperationEngineOptions options;
  options.copy_block_bytes = block_bytes;
  options.threads = threads;
  platform::PosixFileOperationEngine engine([&ui](platform::HWND) { return std::make_unique<UiProxy>(ui); },
                                            calls, options);
  // The request holds bare pointers into these two strings, so they have to live until Run has
  // returned.
  const std::string from = DoubleNulList(sources);
  const std::string to = DoubleNulList(targets);
  platform::SHFILEOPSTRUCTA request;
  request.wFunc = function;
  // An empty list is passed as a null pointer, not as a list with nothing in it.
  request.pFrom = sources.empty() ? nullptr : from.c_str();
  request.pTo = targets.empty() ? nullptr : to.c_str();
  request.fFlags = flags;
  request.lpszProgressTitle = title;
  RunResult result;
  result.code = engine.Run(request);
  // Run reports an abort by setting this field in the request, so it is read after the call.
  result.aborted = request.fAnyOperationsAborted != 0;
  result.failure = engine.LastFailure();
  return result;
}

// The same size and seed give the same bytes, so contents can be checked without keeping a copy.
// The arithmetic wraps at 32 bits by design. With seed 0 the state starts at 1 and becomes
// 1015568748, whose top byte, 60, is the first one out.
std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after very short
    // cycles.
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace quillon::fileop_test
