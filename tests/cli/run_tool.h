// Runs the built quillon tool with arguments and collects what it prints and its exit code.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quillon::test {

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `tool` with `args` and `input` on its standard input (closed after it, so a question
// the tool asks reads the end of input rather than waiting), in `environment` ("NAME=value"
// entries) when one is given, else in this process's. Standard output goes to the file
// `stdout_path` when one is given (such as /dev/full), else into the result.
inline ToolResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input,
                                   const std::string& tool = QUILLON_CLI,
                                   const std::vector<std::string>* environment = nullptr,
                                   const char* stdout_path = nullptr) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (stdout_path != nullptr)
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment) {
    for (const auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    throw std::runtime_error("cannot start " + tool);
  }
  // Small answers fit the pipe, so writing first cannot block.
  const bool written =
      input.empty() || write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(in[1]);
  ToolResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!written) throw std::runtime_error("cannot write the answers");
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Runs `tool` with `args` and nothing on its standard input.
inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& tool = QUILLON_CLI) {
  return RunToolWithInput(args, "", tool);
}

// Runs `tool` with `args`, its standard output written to the file `path`.
inline ToolResult RunToolInto(const std::vector<std::string>& args, const char* path,
                              const std::string& tool = QUILLON_CLI) {
  return RunToolWithInput(args, "", tool, nullptr, path);
}

}  // namespace quillon::test
