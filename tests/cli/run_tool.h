// Runs the built quillon tool with arguments and collects what it prints and its exit code.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace quillon::test {

struct ToolResult {
  int exitCode = -1;  // 128 + the signal's number for a tool ended by a signal
  std::string out;
  std::string err;
};

// How to run the tool beyond its arguments.
struct ToolSetting {
  // On standard input, closed after it, so a question the tool asks reads the end of input
  // rather than waiting. Small answers fit the pipe, so writing them first cannot block.
  std::string input;
  // "NAME=value" entries; none: this process's environment.
  const std::vector<std::string>* environment = nullptr;
  // Standard output into this file (such as /dev/full) rather than into the result.
  const char* stdout_path = nullptr;
  // Standard output on a terminal (a pseudo-terminal in raw mode, so nothing is translated).
  bool stdout_terminal = false;
  // SIGPIPE ignored in the tool, so a closed pipe shows as EPIPE.
  bool ignore_sigpipe = false;
  // Standard input left open after `input`, so that a question waits for its answer.
  bool keep_input_open = false;
};

// The tool while it runs: its output can be read a line at a time and closed early.
class RunningTool {
 public:
  RunningTool(const std::vector<std::string>& args, const ToolSetting& setting = {},
              const std::string& tool = QUILLON_CLI) {
    int in[2], out[2] = {-1, -1}, err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (setting.stdout_terminal) {
      out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (out[0] < 0 || grantpt(out[0]) != 0 || unlockpt(out[0]) != 0)
        throw std::runtime_error("no terminal");
      out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios mode{};
      if (out[1] < 0 || tcgetattr(out[1], &mode) != 0) throw std::runtime_error("no terminal");
      cfmakeraw(&mode);
      tcsetattr(out[1], TCSANOW, &mode);
    } else if (setting.stdout_path == nullptr && pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (setting.stdout_path != nullptr)
      posix_spawn_file_actions_addopen(&actions, 1, setting.stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (setting.environment) {
      for (const auto& e : *setting.environment) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
    }
    // An ignored signal stays ignored across exec; a caught one returns to its default.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    if (setting.ignore_sigpipe) sigaction(SIGPIPE, &ignore, &old);
    const int spawned = posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(),
                                    setting.environment ? envp.data() : environ);
    if (setting.ignore_sigpipe) sigaction(SIGPIPE, &old, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], out[1], err[1]})
      if (fd >= 0) close(fd);
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) {
      close(in[1]);
      CloseOutput();
      close(err_);
      throw std::runtime_error("cannot start " + tool);
    }
    // A tool that has ended already (it needed no answer) has closed its end: that is no
    // fault of the test, and must not end it by SIGPIPE either.
    if (!setting.input.empty()) {
      sigaction(SIGPIPE, &ignore, &old);
      written_ = write(in[1], setting.input.data(), setting.input.size()) ==
                     static_cast<ssize_t>(setting.input.size()) ||
                 errno == EPIPE;
      sigaction(SIGPIPE, &old, nullptr);
    }
    if (setting.keep_input_open)
      in_ = in[1];
    else
      close(in[1]);
  }
  ~RunningTool() {
    try {
      if (pid_ > 0) Wait();
    } catch (const std::exception&) {
    }
  }
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  // Reads standard output until a whole line has come (or its end); returns that line
  // without its newline. What came after it stays for Wait.
  std::string ReadLine() {
    std::string& out = result_.out;
    for (std::size_t end; (end = out.find('\n')) == std::string::npos;) {
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = std::min(out.find('\n'), out.size());
    std::string line = out.substr(0, end);
    out.erase(0, std::min(end + 1, out.size()));
    return line;
  }

  // Reads standard error until `text` has come (or its end); returns what came so far.
  std::string ReadErrorUntil(std::string_view text) {
    while (result_.err.find(text) == std::string::npos) {
      char buffer[4096];
      const ssize_t n = read(err_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result_.err.append(buffer, static_cast<std::size_t>(n));
    }
    return result_.err;
  }

  // Writes `text` on the standard input kept open (keep_input_open).
  void Answer(const std::string& text) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    if (in_ >= 0 && write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      written_ = false;
    sigaction(SIGPIPE, &old, nullptr);
  }

  // Sends the tool a signal, as a terminal does for Ctrl-C.
  void Signal(int number) { kill(pid_, number); }

  // Closes this end of standard output, as `head` does when it has read enough.
  void CloseOutput() {
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

  // Reads what is left of both outputs and waits for the tool's end.
  ToolResult Wait() {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* sinks[2] = {&result_.out, &result_.err};
    int open = 0;
    for (const pollfd& p : fds) open += p.fd >= 0 ? 1 : 0;
    while (open > 0) {
      if (poll(fds, 2, -1) < 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {  // a terminal reads EIO once its last writer is gone
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
    out_ = err_ = -1;
    if (in_ >= 0) close(in_);
    in_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!written_) throw std::runtime_error("cannot write the answers");
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool written_ = true;
  ToolResult result_;
};

inline ToolResult RunToolWith(const std::vector<std::string>& args, const ToolSetting& setting,
                              const std::string& tool = QUILLON_CLI) {
  return RunningTool(args, setting, tool).Wait();
}

// Runs `tool` with `args` and `input` on its standard input, in `environment` when one is given.
inline ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input,
                                   const std::string& tool = QUILLON_CLI,
                                   const std::vector<std::string>* environment = nullptr) {
  return RunToolWith(args, {.input = input, .environment = environment}, tool);
}

// Runs `tool` with `args` and nothing on its standard input.
inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& tool = QUILLON_CLI) {
  return RunToolWith(args, {}, tool);
}

// Runs the tool with `args`, its standard output written to the file `path`.
inline ToolResult RunToolInto(const std::vector<std::string>& args, const char* path) {
  return RunToolWith(args, {.stdout_path = path});
}

}  // namespace quillon::test
