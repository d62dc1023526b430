// TRegistry over the in-memory store: how keys open, and how values read, write and delete.
#include "quillon/platform/registry.h"

#include <gtest/gtest.h>

#include "quillon/platform/memory_registry_store.h"

namespace quillon::platform {
namespace {

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() { store.CreateKey(HKEY_CURRENT_USER, kRun); }
  MemoryRegistryStore store;
  TRegistry reg{store};
};

TEST_F(RegistryTest, OpenKeyResolvesAbsoluteAndRelativePaths) {
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.HasCurrentKey());
  ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Microsoft");
  ASSERT_TRUE(reg.OpenKey("Windows\\\\CurrentVersion\\", false));  // below the open key; empty names dropped
  EXPECT_EQ(reg.CurrentPath(), "Software\\Microsoft\\Windows\\CurrentVersion");
  ASSERT_TRUE(
      reg.OpenKey("\\SOFTWARE\\microsoft\\windows\\currentversion\\RUN", false));  // case does not count
  EXPECT_TRUE(reg.KeyExists("\\Software"));
  EXPECT_FALSE(reg.KeyExists("\\Soft"));
}

TEST_F(RegistryTest, MissingKeyIsCreatedOnlyWhenAllowed) {
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_FALSE(reg.OpenKey("\\Software\\Quillon", false));
  EXPECT_EQ(reg.CurrentPath(), "Software");  // a failed open keeps the key that was open
  EXPECT_TRUE(reg.OpenKey("\\Software\\Quillon", true));
  EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "software\\quillon"));
  EXPECT_FALSE(store.KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quillon"));
}

TEST_F(RegistryTest, ChangingTheRootClosesTheKey) {
  ASSERT_TRUE(reg.OpenKey(std::string("\\") + kRun, false));
  reg.SetRootKey(HKEY_CURRENT_USER);  // the same root: the key stays open
  EXPECT_TRUE(reg.HasCurrentKey());
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.OpenKey(std::string("\\") + kRun, false));  // exists only for the user
}

TEST_F(RegistryTest, StringValuesWriteReadAndDelete) {
  ASSERT_TRUE(reg.OpenKey(std::string("\\") + kRun, false));
  EXPECT_EQ(reg.ReadString("App"), "");
  EXPECT_FALSE(reg.ValueExists("App"));
  reg.WriteString("App", "/opt/app");
  EXPECT_EQ(reg.ReadString("App"), "/opt/app");
  EXPECT_EQ(reg.ReadString("APP"), "/opt/app");
  reg.WriteString("App", "/opt/other");
  EXPECT_EQ(reg.ReadString("App"), "/opt/other");
  EXPECT_TRUE(reg.DeleteValue("App"));
  EXPECT_FALSE(reg.DeleteValue("App"));
  EXPECT_EQ(reg.ReadString("App"), "");
}

TEST_F(RegistryTest, ValueOfAnotherTypeRaisesOnReadString) {
  store.SetValue(HKEY_CURRENT_USER, kRun, "Count", {TRegDataType::rdInteger, "\x01\0\0\0"});
  store.SetValue(HKEY_CURRENT_USER, kRun, "Path", {TRegDataType::rdExpandString, "%HOME%/app"});
  ASSERT_TRUE(reg.OpenKey(std::string("\\") + kRun, false));
  EXPECT_THROW(reg.ReadString("Count"), ERegistryException);
  EXPECT_TRUE(reg.ValueExists("Count"));
  EXPECT_EQ(reg.ReadString("Path"), "%HOME%/app");
  EXPECT_TRUE(reg.DeleteValue("Count"));  // any type can be deleted
}

TEST_F(RegistryTest, WithoutAnOpenKeyReadsFindNothingAndWritesFail) {
  EXPECT_EQ(reg.ReadString("App"), "");
  EXPECT_FALSE(reg.DeleteValue("App"));
  EXPECT_THROW(reg.WriteString("App", "/opt/app"), ERegistryException);
  EXPECT_EQ(store.Accesses(), 0);
}

TEST_F(RegistryTest, StoreFailuresPassThrough) {
  ASSERT_TRUE(reg.OpenKey(std::string("\\") + kRun, false));
  store.SetDenied(HKEY_CURRENT_USER, true);
  EXPECT_THROW(reg.ReadString("App"), ERegistryException);
  EXPECT_THROW(reg.WriteString("App", "x"), ERegistryException);
  EXPECT_THROW(reg.DeleteValue("App"), ERegistryException);
}

}  // namespace
}  // namespace quillon::platform
