// TAutoRunner over the Windows registry, in a key of its own below HKEY_CURRENT_USER that
// stands for both hives; what it writes is read back with the registry's own calls.
#include <gtest/gtest.h>
#include <process.h>

#include <string>

#include "quillon/auto_runner.h"
#include "quillon/platform/executable.h"
#include "quillon/platform/win32_registry_store.h"
#include "quillon/rtl/form_stream.h"
#include "registry_calls.h"

namespace quillon {
namespace {

using platform::win32::Hive;
using platform::win32::RegistryOutcome;
using platform::win32::ValueKind;

constexpr const wchar_t* kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunServices = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr const wchar_t* kExe = L"C:\\Program Files\\My App\\app.exe";

class AutoRunnerWin32Test : public ::testing::Test {
 protected:
  AutoRunnerWin32Test() {
    rtl::RegisterClass(TAutoRunner::StaticClass());
    platform::SetExecutablePath("C:\\Program Files\\My App\\app.exe");
    // The keys as Windows has them: Run in both hives, RunServices in the machine's.
    for (const wchar_t* key : {kRun, kRunServices})
      platform::win32::CreateKey(Hive::CurrentUser, Place(true, key));
    platform::win32::CreateKey(Hive::CurrentUser, Place(false, kRun));
  }
  ~AutoRunnerWin32Test() override {
    platform::SetExecutablePath(std::nullopt);
    platform::win32::DeleteTree(Hive::CurrentUser, sandbox_);
  }

  // Where the store keeps a key of the machine's or the user's hive.
  std::wstring Place(bool machine, const wchar_t* key) const {
    return sandbox_ + (machine ? L"\\HKEY_LOCAL_MACHINE\\" : L"\\HKEY_CURRENT_USER\\") + key;
  }
  // The registry's own view of the value "My App": its text, or "<none>".
  std::wstring Value(bool machine, const wchar_t* key) const {
    ValueKind kind = ValueKind::kOther;
    std::wstring text;
    std::string bytes;
    const auto result =
        platform::win32::QueryValue(Hive::CurrentUser, Place(machine, key), L"My App", kind, text, bytes);
    if (result.outcome != RegistryOutcome::kDone) return L"<none>";
    return kind == ValueKind::kString ? text : L"<not a string>";
  }
  // A run-time component named "My App", restored from a stored form.
  TAutoRunner& Runner(const std::string& properties = "") {
    rtl::ReadComponentText(form_, "object Form: TComponent\n object A: TAutoRunner\n" + properties +
                                      "\n  AppName = 'My App'\n end\nend\n");
    return *form_.FindComponent<TAutoRunner>("A");
  }

  std::wstring sandbox_ = L"Software\\QuillonTest\\" + std::to_wstring(::_getpid());
  // The registered path is made up, so the machine's check of who may change it is left out.
  platform::Win32RegistryStore store_{"Software\\QuillonTest\\" + std::to_string(::_getpid()),
                                      [](const std::string&) { return std::optional<std::string>(); }};
  platform::ScopedRegistryStore scoped_{store_};
  rtl::TComponent form_{nullptr};
};

TEST_F(AutoRunnerWin32Test, RegistersUnderTheRunKeyOfTheChosenHive) {
  TAutoRunner& runner = Runner();
  runner.SetAutoRun(true);
  EXPECT_EQ(Value(false, kRun), kExe);  // the bare path: no quotes, no arguments
  EXPECT_EQ(Value(true, kRun), L"<none>");
  runner.SetLocation(TLocation::LocalMachine);
  EXPECT_EQ(Value(false, kRun), L"<none>");
  EXPECT_EQ(Value(true, kRun), kExe);
  runner.SetAutoRunAs(TAutoRun::RunServices);
  runner.SetAutoRun(false);
  runner.SetAutoRun(true);
  EXPECT_EQ(Value(true, kRunServices), kExe);
  EXPECT_EQ(Value(true, kRun), kExe);  // the old key keeps what it had, as the component does
  runner.SetAutoRun(false);
  EXPECT_EQ(Value(true, kRunServices), L"<none>");
}

TEST_F(AutoRunnerWin32Test, RestoringFindsTheValueWhereverAnotherProgramPutIt) {
  const std::wstring data = L"\"C:\\Other\\app.exe\" --quiet";
  platform::win32::SetStringValue(Hive::CurrentUser, Place(true, kRun), L"My App", data);
  TAutoRunner& runner = Runner("  Location = CurrentUser\n  AutoRunAs = Run\n  AutoRun = False");
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_EQ(runner.Location(), TLocation::LocalMachine);
  EXPECT_EQ(Value(true, kRun), data);  // looking changes nothing
}

TEST_F(AutoRunnerWin32Test, AMissingKeyIsSwallowedAndNeverMade) {
  platform::win32::DeleteTree(Hive::CurrentUser, Place(false, kRun));
  TAutoRunner& runner = Runner();
  runner.SetAutoRun(true);  // no exception leaves the component
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_EQ(Value(false, kRun), L"<none>");
  EXPECT_EQ(platform::win32::ProbeKey(Hive::CurrentUser, Place(false, kRun)).outcome,
            RegistryOutcome::kMissing);
}

}  // namespace
}  // namespace quillon
