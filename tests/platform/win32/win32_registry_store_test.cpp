// Win32RegistryStore in a key of its own below HKEY_CURRENT_USER, read back with the
// registry's own calls.
#include "quillon/platform/win32_registry_store.h"

#include <gtest/gtest.h>
#include <process.h>

#include <string>

#include "quillon/platform/registry.h"
#include "registry_calls.h"
#include "support/temp_tree.h"

namespace quillon::platform {
namespace {

using win32::Hive;
using win32::RegistryOutcome;
using win32::ValueKind;

// Given without a hive or a leading backslash, so the same text serves the store's calls, the raw
// path built by MachineKey and, with a backslash put before it, TRegistry.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A sandbox key no other test run uses, removed with all it holds at the end.
std::string SandboxKey() {
  // The process id keeps test programs running side by side apart, and the count keeps calls
  // within one process apart: process 4120 gets "Software\QuillonTest\4120-1", then "4120-2".
  static int count = 0;
  return "Software\\QuillonTest\\" + std::to_string(::_getpid()) + "-" + std::to_string(++count);
}

// Widens char by char without decoding, so it holds for ASCII only: a UTF-8 "É" would become two
// wrong units instead of one.
std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// GoogleTest builds a new fixture for each test, so each starts with an empty sandbox, and the
// destructor clears it even when an ASSERT ends the test early.
class Win32RegistryStoreTest : public ::testing::Test {
 protected:
  ~Win32RegistryStoreTest() override { win32::DeleteTree(Hive::CurrentUser, Wide(sandbox_)); }

  // Where the store keeps a key of the machine's hive.
  std::wstring MachineKey(const std::string& key) const {
    // The store maps a hive to a subkey named after it, so what a test writes for the machine
    // lands below the current user's sandbox and the real machine hive stays untouched.
    return Wide(sandbox_ + "\\HKEY_LOCAL_MACHINE\\" + key);
  }
  // What the registry itself holds under that key.
  RegistryOutcome Raw(const std::string& key, const std::wstring& name, ValueKind& kind,
                      std::wstring& text) const {
    std::string bytes;
    return win32::QueryValue(Hive::CurrentUser, MachineKey(key), name, kind, text, bytes).outcome;
  }

  // Must stay declared before store_, whose initializer reads it: members are initialized in the
  // order of declaration.
  std::string sandbox_ = SandboxKey();
  // The programs written here are made up; the machine's check has a test of its own.
  Win32RegistryStore store_{sandbox_, [](const std::string&) { return std::optional<std::string>(); }};
};

TEST_F(Win32RegistryStoreTest, WritesReadsAndDeletesStringValuesInUtf16) {
  TRegistry registry(store_);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // With false a missing key is not opened; with true, on the next line, it is created.
  EXPECT_FALSE(registry.OpenKey(std::string("\\") + kRunKey, false));
  ASSERT_TRUE(registry.OpenKey(std::string("\\") + kRunKey, true));
  const std::string name = "Été 日本";
  registry.WriteString(name, "C:\\Program Files\\Ünï\\app.exe");

  ValueKind kind = ValueKind::kOther;
  std::wstring text;
  // The escapes spell the name written above as UTF-8: its 12 bytes must have become 6 UTF-16
  // units, É being the single unit 00C9.
  ASSERT_EQ(Raw(kRunKey, L"\u00c9t\u00e9 \u65e5\u672c", kind, text), RegistryOutcome::kDone);
  EXPECT_EQ(kind, ValueKind::kString);
  EXPECT_EQ(text, L"C:\\Program Files\\\u00dcn\u00ef\\app.exe");

  EXPECT_EQ(registry.ReadString("éTé 日本"), "C:\\Program Files\\Ünï\\app.exe");  // names ignore case
  registry.SetRootKey(HKEY_CURRENT_USER);
  // Opened with true because this hive's sandbox has no such key yet; the read then meets a
  // missing value, which comes back as an empty string.
  registry.OpenKey(std::string("\\") + kRunKey, true);
  EXPECT_EQ(registry.ReadString(name), "");  // the other hive holds nothing of it
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKey(std::string("\\") + kRunKey, false);
  EXPECT_TRUE(registry.DeleteValue(name));
  EXPECT_FALSE(registry.DeleteValue(name));
  // Asks the registry itself, so the deletion is proved apart from the store's own answer.
  EXPECT_EQ(Raw(kRunKey, L"\u00c9t\u00e9 \u65e5\u672c", kind, text), RegistryOutcome::kMissing);
}

TEST_F(Win32RegistryStoreTest, ValuesOfOtherTypesKeepTheirType) {
  ASSERT_TRUE(store_.CreateKey(HKEY_LOCAL_MACHINE, kRunKey));
  const std::wstring key = MachineKey(kRunKey);
  // The raw bytes of a wide string, two per unit on Windows. c_str() ends in a NUL, so one unit
  // past the text may be read: the 8 characters of C:\b.exe give 16 bytes without it, 18 with it.
  const auto utf16 = [](const std::wstring& text, bool with_nul) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + (with_nul ? 1 : 0)) * 2);
  };
  // The length is given because the bytes hold NULs; a plain literal would end after the first
  // byte.
  win32::SetValue(Hive::CurrentUser, key, L"dword", ValueKind::kInteger, std::string("\x01\x00\x00\x00", 4));
  win32::SetValue(Hive::CurrentUser, key, L"binary", ValueKind::kBinary, "\x01\x02");
  win32::SetValue(Hive::CurrentUser, key, L"expand", ValueKind::kExpandString,
                  utf16(L"%ProgramFiles%\\a.exe", true));
  win32::SetValue(Hive::CurrentUser, key, L"unended", ValueKind::kString, utf16(L"C:\\b.exe", false));

  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "dword"),
            (TRegValue{TRegDataType::rdInteger, std::string("\x01\x00\x00\x00", 4)}));
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "binary"),
            (TRegValue{TRegDataType::rdBinary, "\x01\x02"}));
  // The text comes back without its stored NUL and with %ProgramFiles% left unexpanded.
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "expand"),
            (TRegValue{TRegDataType::rdExpandString, "%ProgramFiles%\\a.exe"}));
  // A string stored without its NUL, as another program may write it, loses nothing.
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "unended")->Data, "C:\\b.exe");
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "none"), std::nullopt);

  TRegistry registry(store_);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(kRunKey, false));
  EXPECT_THROW(registry.ReadString("binary"), ERegistryException);
  EXPECT_EQ(registry.ReadString("expand"), "%ProgramFiles%\\a.exe");
}

TEST_F(Win32RegistryStoreTest, ANameTheSystemWouldCutShortIsRefused) {
  ASSERT_TRUE(store_.CreateKey(HKEY_LOCAL_MACHINE, kRunKey));
  store_.WriteString(HKEY_LOCAL_MACHINE, kRunKey, "a", "C:\\a.exe");
  // The explicit length keeps the NUL inside. Cut at that NUL the name would be "a", which is why
  // a value "a" is written first and must still hold its text at the end.
  const std::string with_nul("a\0b", 3);
  for (const std::string& name : {with_nul, std::string("bad \xff utf-8")}) {
    EXPECT_THROW(store_.WriteString(HKEY_LOCAL_MACHINE, kRunKey, name, "C:\\evil.exe"), ERegistryException);
    EXPECT_THROW(store_.DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, name), ERegistryException);
    EXPECT_THROW(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, name), ERegistryException);
  }
  EXPECT_THROW(store_.WriteString(HKEY_LOCAL_MACHINE, kRunKey, "b", with_nul), ERegistryException);
  // A key name with a NUL is answered with false here, where the value calls throw.
  EXPECT_FALSE(store_.KeyExists(HKEY_LOCAL_MACHINE, with_nul));
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "a")->Data, "C:\\a.exe");
}

TEST_F(Win32RegistryStoreTest, AMissingKeyHoldsNothingAndTakesNothing) {
  // The empty name stands for the hive itself, which counts as present before anything is created.
  EXPECT_TRUE(store_.KeyExists(HKEY_LOCAL_MACHINE, ""));
  EXPECT_FALSE(store_.KeyExists(HKEY_LOCAL_MACHINE, kRunKey));
  EXPECT_EQ(store_.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "a"), std::nullopt);
  EXPECT_FALSE(store_.DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, "a"));
  try {
    store_.WriteString(HKEY_LOCAL_MACHINE, kRunKey, "a", "C:\\a.exe");
    ADD_FAILURE() << "a value was written into a missing key";
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find("'a': "), std::string::npos) << e.Message();  // with the system's reason
  }
  // The failed write must not have created the key on its way.
  EXPECT_FALSE(store_.KeyExists(HKEY_LOCAL_MACHINE, kRunKey));
}

// Only the system and the administrators may change what starts for every user: a program in
// a folder the user owns (any temporary folder is one) is refused for the machine.
TEST_F(Win32RegistryStoreTest, AProgramOthersMayChangeIsRefusedForTheMachine) {
  const test::TempTree tree;
  const std::string program = tree.WriteFile("app.exe");
  // Without the second argument that store_ is given, the store applies its own check of the
  // program.
  Win32RegistryStore store(SandboxKey() + "-checked");
  // All four keys exist beforehand, so a refusal below cannot come from a missing key.
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* key : {kRunKey, "Software\\Other"}) ASSERT_TRUE(store.CreateKey(root, key));
  struct Case {
    std::string command_line;
    const char* why;
  };
  // The first case has quotes and an argument, so the program must be picked out of the command
  // line before it is checked. Each case expects its own reason in the message, so a refusal on
  // other grounds fails the test.
  for (const Case& c : {Case{"\"" + program + "\" --tray", "may change"}, Case{program, "may change"},
                        Case{"bin\\app.exe", "full path"}, Case{tree.Path("missing.exe"), "does not exist"},
                        Case{tree.Root(), "is a folder"}}) {
    SCOPED_TRACE(c.command_line);
    try {
      store.WriteString(HKEY_LOCAL_MACHINE, kRunKey, "app", c.command_line);
      ADD_FAILURE() << "registered for the machine";
    } catch (const ERegistryException& e) {
      EXPECT_NE(e.Message().find(c.why), std::string::npos) << e.Message();
    }
  }
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, kRunKey, "app"), std::nullopt);
  // The user's own key, and the machine's other keys, take it.
  store.WriteString(HKEY_CURRENT_USER, kRunKey, "app", program);
  // Same value name and program as the refused case; only the key differs.
  store.WriteString(HKEY_LOCAL_MACHINE, "Software\\Other", "app", program);
  EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, kRunKey, "app")->Data, program);
  win32::DeleteTree(Hive::CurrentUser, Wide(sandbox_ + "-checked"));
}

}  // namespace
}  // namespace quillon::platform
