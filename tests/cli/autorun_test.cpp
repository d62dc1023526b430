// quillon autorun status, run as a user runs it, over temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class AutorunCliTest : public ::testing::Test {
 protected:
  AutorunCliTest() {
    char pattern[] = "/tmp/quillon-cli-autorun-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  ~AutorunCliTest() override { fs::remove_all(root_); }

  // Runs the tool with HOME and the XDG folders in the temporary folder and the machine's
  // units in root_/units.
  Result Run(std::vector<std::string> args) {
    std::vector<std::string> env = {"HOME=" + (root_ / "home").string(),
                                    "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                    "XDG_CONFIG_DIRS=" + (root_ / "xdg").string(), "LC_ALL=C"};
    args.insert(args.begin(), {QUILLON_CLI, "autorun"});
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string out = (root_ / "stdout").string(), err = (root_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  Result Status(const std::string& name) {
    return Run({"status", "--system-unit-dir", Units().string(), name});
  }

  static std::string Read(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  fs::path Units() const { return root_ / "units"; }
  void Service(const std::string& unit, const std::string& exec) {
    Write(Units() / unit, "[Service]\nExecStart=" + exec + "\n");
    fs::create_directories(Units() / "multi-user.target.wants");
    fs::create_symlink("../" + unit, Units() / "multi-user.target.wants" / unit);
  }

  fs::path root_;
};

TEST_F(AutorunCliTest, PrintsEveryRegistrationInLookUpOrder) {
  Write(root_ / "xdg/autostart/My App.desktop", "[Desktop Entry]\nExec=\"/opt/My App/bin/app\" --tray\n");
  Write(root_ / "config/autostart/My App.desktop", "[Desktop Entry]\nExec=/usr/bin/app\n");
  Service("My\\x20App.service", "\"/opt/My App/bin/daemon\"");
  const Result r = Status("My App");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "current user\tRun\t/usr/bin/app\n"
            "machine\tRun\t/opt/My App/bin/app\n"
            "machine\tRunServices\t/opt/My App/bin/daemon\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(AutorunCliTest, NotFoundWhenNothingWouldStart) {
  Write(root_ / "config/autostart/App.desktop", "[Desktop Entry]\nExec=/usr/bin/app\nHidden=true\n");
  Write(root_ / "xdg/autostart/App.desktop", "[Desktop Entry]\nName=App\n");  // no program
  Write(Units() / "App.service", "[Service]\nExecStart=/usr/bin/app\n");      // not enabled
  const Result r = Status("App");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("machine, Run: " + (root_ / "xdg/autostart/App.desktop").string() +
                       " does not start a program"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Status("Missing").status, 1);
}

TEST_F(AutorunCliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"status"},
      {"list"},
      {"status", "a", "b"},
      {"status", "--bogus", "a"},
      {"status", "a/b"},
      {"status", ".."},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err, "") << testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(root_ / "config"));  // nothing was created
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: quillon autorun status"), std::string::npos);
  // A name that begins with "-" follows "--".
  Write(root_ / "config/autostart/-x.desktop", "[Desktop Entry]\nExec=/bin/x\n");
  EXPECT_EQ(Run({"status", "--", "-x"}).out, "current user\tRun\t/bin/x\n");
}

}  // namespace
