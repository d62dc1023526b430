// TAutoRunner over the Linux store, in temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quillon/auto_runner.h"
#include "quillon/platform/executable.h"
#include "quillon/platform/linux_registry_store.h"
#include "quillon/rtl/form_stream.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The tests restore a TAutoRunner from form text, set its properties and check the files this
// leaves below a temporary root: desktop entries, or a unit and its link for a service. The
// fixture installs a store over four folders there, so the component works on those and not on the
// system's. Members depend on those declared before them, and the form is destroyed first, while
// the store is still installed.
class AutoRunnerLinuxTest : public ::testing::Test {
 protected:
  AutoRunnerLinuxTest() {
    rtl::RegisterClass(TAutoRunner::StaticClass());
    // The space and the percent sign are there to test the output: the path has to be quoted, and
    // 100% has to come out as 100%%.
    platform::SetExecutablePath("/opt/My App/100%/app");
  }
  ~AutoRunnerLinuxTest() override { platform::SetExecutablePath(std::nullopt); }

  // A run-time component named "My App", restored from a stored form.
  TAutoRunner& Runner(const std::string& properties = "") {
    // AppName goes last because assigning it during loading sets off the look-up, which needs the
    // other properties in place.
    rtl::ReadComponentText(form_, "object Form: TComponent\n object A: TAutoRunner\n" + properties +
                                      "\n  AppName = 'My App'\n end\nend\n");
    return *form_.FindComponent<TAutoRunner>("A");
  }
  static std::string Read(const fs::path& path) {
    std::stringstream text;
    // A file that cannot be opened adds nothing, so the result is an empty text and the comparison
    // fails without an exception.
    text << std::ifstream(path).rdbuf();
    return text.str();
  }

  test::TempTree tree_;
  fs::path root_ = tree_.Root();  // before the store, which is made from it
  platform::LinuxRegistryStore store_{{.UserAutostart = root_ / "user/autostart",
                                       .MachineAutostart = root_ / "xdg/autostart",
                                       .UserUnits = root_ / "user/systemd/user",
                                       .MachineUnits = root_ / "system"},
                                      // the registered path is made up (see SetUp)
                                      [](const std::string&) { return std::optional<std::string>(); }};
  platform::ScopedRegistryStore scoped_{store_};
  rtl::TComponent form_{nullptr};
};

TEST_F(AutoRunnerLinuxTest, RegistersAsADesktopEntryOrAService) {
  TAutoRunner& runner = Runner();
  runner.SetAutoRun(true);
  EXPECT_EQ(Read(root_ / "user/autostart/My App.desktop"),
            "[Desktop Entry]\nType=Application\nName=My App\nExec=\"/opt/My App/100%%/app\"\n");
  runner.SetLocation(TLocation::LocalMachine);
  EXPECT_FALSE(fs::exists(root_ / "user/autostart/My App.desktop"));
  EXPECT_TRUE(fs::exists(root_ / "xdg/autostart/My App.desktop"));
  // Unregistered before AutoRunAs changes, because that change moves nothing and the desktop entry
  // would stay behind.
  runner.SetAutoRun(false);
  EXPECT_FALSE(fs::exists(root_ / "xdg/autostart/My App.desktop"));
  runner.SetAutoRunAs(TAutoRun::RunServices);
  runner.SetAutoRun(true);
  EXPECT_TRUE(fs::is_symlink(root_ / "system/multi-user.target.wants/My\\x20App.service"));
  EXPECT_NE(Read(root_ / "system/My\\x20App.service").find("ExecStart=\"/opt/My App/100%%/app\"\n"),
            std::string::npos);
}

TEST_F(AutoRunnerLinuxTest, RestoringFindsWhatTheDesktopStarts) {
  fs::create_directories(root_ / "xdg/autostart");
  // The command is not this program's path, yet the entry counts.
  std::ofstream(root_ / "xdg/autostart/My App.desktop") << "[Desktop Entry]\nExec=/usr/bin/app\n";
  std::ofstream(root_ / "user/autostart/My App.desktop")
      << "[Desktop Entry]\nExec=/usr/bin/app\nHidden=true\n";
  TAutoRunner& runner = Runner("Location = CurrentUser");
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_EQ(runner.Location(), TLocation::LocalMachine);
}

TEST_F(AutoRunnerLinuxTest, AReadOnlyFolderIsSwallowed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::create_directories(root_ / "user/autostart");
  // Without the write bit no file can be created; read and execute stay so that the folder can
  // still be listed below.
  fs::permissions(root_ / "user/autostart", fs::perms::owner_read | fs::perms::owner_exec);
  TAutoRunner& runner = Runner();
  EXPECT_NO_THROW(runner.SetAutoRun(true));
  // AutoRun keeps the value asked for, although nothing was written.
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_TRUE(fs::is_empty(root_ / "user/autostart"));
}

}  // namespace
}  // namespace quillon
