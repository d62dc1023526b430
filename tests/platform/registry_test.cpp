// TRegistry over the in-memory store: how keys open, and how values read, write and delete.
#include "quillon/platform/registry.h"

#include <gtest/gtest.h>

#include "quillon/platform/memory_registry_store.h"

namespace quillon::platform {
namespace {

// No leading backslash here: the store takes the path from its root, while the tests put one in
// front to make it absolute for TRegistry.
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Each test starts with the Run key present under the user root and no value in it. Creating that
// deep path also makes its parents exist, which the tests rely on when they open \Software or
// \Software\Microsoft.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() { store_.CreateKey(HKEY_CURRENT_USER, kRun); }
  MemoryRegistryStore store_;
  // Built from store_, so it has to stay declared after it: members are constructed in the order
  // of their declaration.
  TRegistry reg_{store_};
};

TEST_F(RegistryTest, OpenKeyResolvesAbsoluteAndRelativePaths) {
  EXPECT_EQ(reg_.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(reg_.HasCurrentKey());
  ASSERT_TRUE(reg_.OpenKey("\\Software\\Microsoft", false));
  EXPECT_EQ(reg_.CurrentPath(), "Software\\Microsoft");
  ASSERT_TRUE(reg_.OpenKey("Windows\\\\CurrentVersion\\", false));  // below the open key; empty names dropped
  EXPECT_EQ(reg_.CurrentPath(), "Software\\Microsoft\\Windows\\CurrentVersion");
  ASSERT_TRUE(
      reg_.OpenKey("\\SOFTWARE\\microsoft\\windows\\currentversion\\RUN", false));  // case does not count
  EXPECT_TRUE(reg_.KeyExists("\\Software"));
  // The start of a key's name is not enough; whole names are compared.
  EXPECT_FALSE(reg_.KeyExists("\\Soft"));
}

TEST_F(RegistryTest, MissingKeyIsCreatedOnlyWhenAllowed) {
  ASSERT_TRUE(reg_.OpenKey("\\Software", false));
  EXPECT_FALSE(reg_.OpenKey("\\Software\\Quillon", false));
  EXPECT_EQ(reg_.CurrentPath(), "Software");  // a failed open keeps the key that was open
  EXPECT_TRUE(reg_.OpenKey("\\Software\\Quillon", true));
  // Asks the store itself, so that the key is known to have been created under the current root
  // and not just noted in reg_. The other root must stay untouched.
  EXPECT_TRUE(store_.KeyExists(HKEY_CURRENT_USER, "software\\quillon"));
  EXPECT_FALSE(store_.KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quillon"));
}

TEST_F(RegistryTest, ChangingTheRootClosesTheKey) {
  ASSERT_TRUE(reg_.OpenKey(std::string("\\") + kRun, false));
  reg_.SetRootKey(HKEY_CURRENT_USER);  // the same root: the key stays open
  EXPECT_TRUE(reg_.HasCurrentKey());
  reg_.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg_.HasCurrentKey());
  EXPECT_FALSE(reg_.OpenKey(std::string("\\") + kRun, false));  // exists only for the user
}

TEST_F(RegistryTest, StringValuesWriteReadAndDelete) {
  ASSERT_TRUE(reg_.OpenKey(std::string("\\") + kRun, false));
  // A missing value reads as an empty string, so only ValueExists can tell it from a stored empty
  // one.
  EXPECT_EQ(reg_.ReadString("App"), "");
  EXPECT_FALSE(reg_.ValueExists("App"));
  reg_.WriteString("App", "/opt/app");
  EXPECT_EQ(reg_.ReadString("App"), "/opt/app");
  EXPECT_EQ(reg_.ReadString("APP"), "/opt/app");
  reg_.WriteString("App", "/opt/other");
  EXPECT_EQ(reg_.ReadString("App"), "/opt/other");
  EXPECT_TRUE(reg_.DeleteValue("App"));
  // The result says whether there was something to delete, so a second call gives false instead of
  // raising.
  EXPECT_FALSE(reg_.DeleteValue("App"));
  EXPECT_EQ(reg_.ReadString("App"), "");
}

TEST_F(RegistryTest, ValueOfAnotherTypeRaisesOnReadString) {
  // Both values are planted through the store, with types that differ from the plain string that
  // ReadString expects.
  store_.SetValue(HKEY_CURRENT_USER, kRun, "Count", {TRegDataType::rdInteger, "\x01\0\0\0"});
  store_.SetValue(HKEY_CURRENT_USER, kRun, "Path", {TRegDataType::rdExpandString, "%HOME%/app"});
  ASSERT_TRUE(reg_.OpenKey(std::string("\\") + kRun, false));
  EXPECT_THROW(reg_.ReadString("Count"), ERegistryException);
  EXPECT_TRUE(reg_.ValueExists("Count"));
  // An expandable string does count as a string, and its text comes back with the variable
  // reference left as written.
  EXPECT_EQ(reg_.ReadString("Path"), "%HOME%/app");
  EXPECT_TRUE(reg_.DeleteValue("Count"));  // any type can be deleted
}

TEST_F(RegistryTest, WithoutAnOpenKeyReadsFindNothingAndWritesFail) {
  EXPECT_EQ(reg_.ReadString("App"), "");
  EXPECT_FALSE(reg_.DeleteValue("App"));
  // A write with nowhere to go raises, while the read and the delete above just report that
  // nothing was there.
  EXPECT_THROW(reg_.WriteString("App", "/opt/app"), ERegistryException);
  // The count stays at zero although the fixture has already called CreateKey: that call is not
  // counted, and the three calls above end before they reach the store.
  EXPECT_EQ(store_.Accesses(), 0);
}

TEST_F(RegistryTest, StoreFailuresPassThrough) {
  ASSERT_TRUE(reg_.OpenKey(std::string("\\") + kRun, false));
  // Denied only after the key is open, so the failures come from the value calls. "App" does not
  // exist, and without the denial the read would give "" and the delete false; raising keeps a
  // refusal apart from an absence.
  store_.SetDenied(HKEY_CURRENT_USER, true);
  EXPECT_THROW(reg_.ReadString("App"), ERegistryException);
  EXPECT_THROW(reg_.WriteString("App", "x"), ERegistryException);
  EXPECT_THROW(reg_.DeleteValue("App"), ERegistryException);
}

}  // namespace
}  // namespace quillon::platform
