// quillon autorun status, run as a user runs it, over temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

using quillon::test::RunToolWithInput;
using Result = quillon::test::ToolResult;

// Each test gets its own temporary tree, which plays the user's home, both XDG folders and the
// folder of system units. The environment set in Run covers the first three; the unit folder is
// passed as an option, so a test that enables or disables a service has to add that option itself.
class AutorunCliTest : public ::testing::Test {
 protected:
  // Runs the tool with HOME and the XDG folders in the temporary folder and the machine's
  // units in root_/units.
  Result Run(std::vector<std::string> args) {
    // LC_ALL=C keeps the messages in the language the tests compare with.
    std::vector<std::string> env = {"HOME=" + (root_ / "home").string(),
                                    "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                    "XDG_CONFIG_DIRS=" + (root_ / "xdg").string(), "LC_ALL=C"};
    args.insert(args.begin(), "autorun");
    return RunToolWithInput(args, "", QUILLON_CLI, &env);
  }
  Result Status(const std::string& name) {
    return Run({"status", "--system-unit-dir", Units().string(), name});
  }

  static std::string Read(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails instead of throwing.
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the tool runs.
    std::ofstream(path) << text;
  }
  fs::path Units() const { return root_ / "units"; }
  // Writes a unit and enables it, which takes a link in the wants folder of a target. The link is
  // relative to that folder, so "../" leads back to the unit.
  void Service(const std::string& unit, const std::string& exec) {
    Write(Units() / unit, "[Service]\nExecStart=" + exec + "\n");
    fs::create_directories(Units() / "multi-user.target.wants");
    fs::create_symlink("../" + unit, Units() / "multi-user.target.wants" / unit);
  }

  // Must stay declared before root_, which is initialized from it.
  quillon::test::TempTree tree_;
  fs::path root_ = tree_.Root();
};

TEST_F(AutorunCliTest, PrintsEveryRegistrationInLookUpOrder) {
  Write(root_ / "xdg/autostart/My App.desktop", "[Desktop Entry]\nExec=\"/opt/My App/bin/app\" --tray\n");
  Write(root_ / "config/autostart/My App.desktop", "[Desktop Entry]\nExec=/usr/bin/app\n");
  // systemd writes a space in a unit name as \x20, while the desktop files above keep it as it is.
  Service("My\\x20App.service", "\"/opt/My App/bin/daemon\"");
  const Result r = Status("My App");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The user's entry does not hide the machine's entry of the same name. A program without
  // arguments is printed bare even when its path holds a space; with arguments it is quoted, so
  // that its end can be seen.
  EXPECT_EQ(r.out,
            "current user\tRun\t/usr/bin/app\n"
            "machine\tRun\t\"/opt/My App/bin/app\" --tray\n"
            "machine\tRunServices\t/opt/My App/bin/daemon\n");
  EXPECT_EQ(r.err, "");
}

// Three entries fail to count for three reasons: one is hidden, one has no Exec line, and one is a
// service without the link that enables it.
TEST_F(AutorunCliTest, NotFoundWhenNothingWouldStart) {
  Write(root_ / "config/autostart/App.desktop", "[Desktop Entry]\nExec=/usr/bin/app\nHidden=true\n");
  Write(root_ / "xdg/autostart/App.desktop", "[Desktop Entry]\nName=App\n");  // no program
  Write(Units() / "App.service", "[Service]\nExecStart=/usr/bin/app\n");      // not enabled
  const Result r = Status("App");
  // Exit code 1 is the answer "not registered", apart from the 2 of a usage error.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "not registered\n");
  EXPECT_NE(r.err.find("machine, Run: " + (root_ / "xdg/autostart/App.desktop").string() +
                       " does not start a program"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Status("Missing").exitCode, 1);
}

TEST_F(AutorunCliTest, UsageErrors) {
  // The names "a/b" and ".." are refused because a name becomes part of a file name, and a slash
  // or a parent folder would lead out of the autostart folder.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"status"},
      {"list"},
      {"status", "a", "b"},
      {"status", "--bogus", "a"},
      {"status", "a/b"},
      {"status", ".."},
      {"enable", "App"},
      {"enable", "App", "/bin/true"},  // the program follows "--"
      {"enable", "App", "x", "--", "/bin/true"},
      {"enable", "--service", "App", "--", "/bin/true"},  // services are the machine's
      {"enable", "a/b", "--", "/bin/true"},
      {"disable"},
      {"disable", "--service", "App"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err, "") << testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(root_ / "config"));  // nothing was created
  const Result help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: quillon autorun status"), std::string::npos);
  // A name that begins with "-" follows "--".
  Write(root_ / "config/autostart/-x.desktop", "[Desktop Entry]\nExec=/bin/x\n");
  EXPECT_EQ(Run({"status", "--", "-x"}).out, "current user\tRun\t/bin/x\n");
}

TEST_F(AutorunCliTest, EnableAndDisableGoThroughTheComponent) {
  const std::string units = "--system-unit-dir=" + Units().string();
  Result r = Run({"enable", "My App", "--", "/bin/echo", "two words", "$HOME"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The argument $HOME must reach the program unexpanded. Exec quoting puts a backslash before the
  // dollar sign, and the desktop file's own string escaping doubles that backslash, so the file
  // holds two of them.
  EXPECT_EQ(Read(root_ / "config/autostart/My App.desktop"),
            "[Desktop Entry]\nType=Application\nName=My App\nExec=/bin/echo \"two words\" \"\\\\$HOME\"\n");
  // Enabled again, the new command line replaces the old one.
  ASSERT_EQ(Run({"enable", "My App", "--", "/bin/echo", "again"}).exitCode, 0);
  // The service is the machine's and goes into the unit folder, so it stands beside the user's
  // entry of the same name instead of replacing it.
  ASSERT_EQ(Run({"enable", "--machine", "--service", units, "My App", "--", "/bin/sleep", "10"}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(Units() / "multi-user.target.wants/My\\x20App.service"));
  EXPECT_EQ(Status("My App").out,
            "current user\tRun\t\"/bin/echo\" again\n"
            "machine\tRunServices\t\"/bin/sleep\" 10\n");

  EXPECT_EQ(Run({"disable", "My App"}).exitCode, 0);
  // The first disable removed the entry, so the second finds nothing and says so with exit code 1.
  r = Run({"disable", "My App"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "quillon autorun disable: 'My App' is not registered for the current user\n");
  EXPECT_EQ(Run({"disable", "--machine", "--service", units, "My App"}).exitCode, 0);
  EXPECT_EQ(Status("My App").out, "not registered\n");
  EXPECT_FALSE(fs::exists(Units() / "My\\x20App.service"));
}

TEST_F(AutorunCliTest, ARefusedRegistrationIsReportedAndLeavesTheOldOne) {
  // The machine's entries start their program for everyone: one that another user may
  // change is refused, and the user's own registration, which the component clears before
  // writing, is back.
  const fs::path program = root_ / "not-roots";
  Write(program, "#!/bin/sh\n");
  // Giving a file to another owner takes root's rights, so the test stops here when run by an
  // ordinary user.
  ASSERT_EQ(::chown(program.c_str(), 65534, 65534), 0);
  ASSERT_EQ(Run({"enable", "App", "--", "/bin/true"}).exitCode, 0);
  const Result r = Run({"enable", "--machine", "App", "--", program.string()});
  EXPECT_EQ(r.exitCode, 1);
  // rfind with position 0 looks only at the start, so this is a prefix check; the reason that
  // follows is checked separately.
  EXPECT_EQ(r.err.rfind("quillon autorun enable: cannot register 'App': ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("does not belong to root"), std::string::npos) << r.err;
  EXPECT_EQ(Status("App").out, "current user\tRun\t/bin/true\n");
  EXPECT_FALSE(fs::exists(root_ / "xdg/autostart/App.desktop"));
}

}  // namespace
