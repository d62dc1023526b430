// The module list and the loader over a real package without the visual layer
// (test_package/): what runs when it is loaded and unloaded, what is refused, its resources
// read as data, and the language resource module the environment chooses. The package tells
// this program what of it ran through TestPackageEvent, which the program exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "quillon/platform/modules.h"
#include "quillon/platform/package_info.h"
#include "quillon/platform/resources.h"
#include "quillon/rtl/exceptions.h"
#include "support/module_files.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace {

std::vector<std::string> events;
std::string failing_event;  // the event the package is told has failed

}  // namespace

extern "C" bool TestPackageEvent(const char* what) {
  events.emplace_back(what);
  return failing_event != what;
}

namespace quillon::platform {
namespace {

using Events = std::vector<std::string>;

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    failing_event.clear();
  }
  void TearDown() override { failing_event.clear(); }
};

bool InModuleList(const std::string& file) {
  for (const TLibModule* m : LibModules()) {
    std::error_code error;
    if (std::filesystem::equivalent(m->FileName, file, error)) return true;
  }
  return false;
}

std::vector<std::string> UnitNames(HMODULE module) {
  std::vector<std::string> names;
  const TPackageInfoTable* table = GetPackageInfoTable(module);
  for (int32_t i = 0; table && i < table->UnitCount; ++i) names.emplace_back(table->UnitInfo[i].Name);
  return names;
}

std::string DescriptionOf(const TResourceEntry* entry) {
  if (!entry) return "(none)";
  std::string text = Utf16ToUtf8(entry->Data);
  return text.substr(0, text.find('\0'));
}

HMODULE unloading = 0;
void NoteUnload(HMODULE module) {
  unloading = module;
}

// The package is in the list from the system's load to its unload, whoever loads it; none of
// its units runs then.
TEST_F(Modules, TheSystemsOwnLoadEntersTheListAndItsUnloadTakesItOut) {
  void* module = test::LoadModuleFile(TEST_PACKAGE);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(events, Events{"loaded"});
  EXPECT_TRUE(InModuleList(TEST_PACKAGE));
  for (const char* name : {kInitializeExport, kFinalizeExport, kPackageInfoTableExport})
    EXPECT_NE(test::ModuleExport(module, name), nullptr) << name;
  test::UnloadModuleFile(module);
  EXPECT_EQ(events, (Events{"loaded", "unloaded"}));
  EXPECT_FALSE(InModuleList(TEST_PACKAGE));
}

TEST_F(Modules, APackageRunsItsUnitsInOrderAndLeavesTheListWhenUnloaded) {
  const HMODULE module = LoadPackage(TEST_PACKAGE);
  EXPECT_EQ(events, (Events{"loaded", "init First", "init Second"}));
  ASSERT_NE(module, 0u);
  EXPECT_TRUE(InModuleList(TEST_PACKAGE));
  const TLibModule* entry = FindLibModule(module);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(std::filesystem::equivalent(entry->FileName, TEST_PACKAGE)) << entry->FileName;
  EXPECT_EQ(FindHInstance(GetPackageInfoTable(module)), module);
  EXPECT_NE(FindHInstance(&events), module);  // this program's
  EXPECT_EQ(FindHInstance(std::make_unique<int>().get()), 0u);

  EXPECT_EQ(UnitNames(module), (std::vector<std::string>{"SysInit", "First", "Second"}));
  TPackageProc register_first = FindUnitRegister(module, "FIRST");
  ASSERT_NE(register_first, nullptr);
  register_first();
  EXPECT_EQ(events.back(), "register First");
  EXPECT_EQ(FindUnitRegister(module, "Second"), nullptr);
  EXPECT_EQ(FindUnitRegister(module, "Third"), nullptr);

  // Its own resources, through the framework's resource calls.
  EXPECT_EQ(DescriptionOf(FindResource(module, "DESCRIPTION", RT_RCDATA)), "Test package");
  HRSRC bitmap = FindResource(module, "tcrc", RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  TDibHeader dib;
  EXPECT_TRUE(ReadDibHeader(
      {static_cast<const uint8_t*>(LoadResource(module, bitmap)), SizeofResource(module, bitmap)}, dib));
  EXPECT_EQ(dib.Width, 24);

  events.clear();
  AddModuleUnloadProc(&NoteUnload);
  UnloadPackage(module);
  RemoveModuleUnloadProc(&NoteUnload);
  EXPECT_EQ(unloading, module);
  EXPECT_EQ(events, (Events{"finit Second", "finit First", "unloaded"}));
  EXPECT_FALSE(InModuleList(TEST_PACKAGE));
  EXPECT_EQ(FindLibModule(module), nullptr);
  EXPECT_EQ(GetPackageInfoTable(module), nullptr);
  UnloadPackage(module);  // no longer known: nothing happens
}

TEST_F(Modules, LoadingAgainAndAgainLeavesNothingBehind) {
  const size_t modules = LibModules().size();
  for (int i = 0; i < 10; ++i) UnloadPackage(LoadPackage(TEST_PACKAGE));
  EXPECT_EQ(LibModules().size(), modules);
  EXPECT_EQ(std::count(events.begin(), events.end(), "unloaded"), 10);
}

// The unit's exception is of a class of the package's own, whose code is gone once the
// package is unloaded: its message reaches the caller all the same.
TEST_F(Modules, AUnitThatFailsLeavesThePackageUnloadedAndItsMessageReachesTheCaller) {
  failing_event = "init Second";
  try {
    LoadPackage(TEST_PACKAGE);
    ADD_FAILURE() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "init Second failed");
  }
  EXPECT_EQ(events, (Events{"loaded", "init First", "init Second", "finit First", "unloaded"}));
  EXPECT_FALSE(InModuleList(TEST_PACKAGE));
}

TEST_F(Modules, WhatIsNoPackageIsRefusedWithTheLoadersReason) {
  test::TempTree tree;
  const size_t modules = LibModules().size();
  for (const std::string& path : {tree.Path("missing.dll"), tree.WriteFile("text.dll", "not a module\n"),
                                  std::string(LANGUAGE_MODULE)}) {
    try {
      LoadPackage(path);
      ADD_FAILURE() << path;
    } catch (const rtl::Exception& e) {
      const std::string start = "Can't load package " + path + ".\n";
      EXPECT_TRUE(e.Message().starts_with(start)) << e.Message();
      EXPECT_GT(e.Message().size(), start.size()) << "no reason given";
    }
  }
  EXPECT_EQ(LibModules().size(), modules);
  EXPECT_TRUE(events.empty());
}

// A bare file name is looked for where the system keeps modules, never in the current folder
// (where whoever made it could have put a module of that name).
TEST_F(Modules, ABareNameIsNotLookedForInTheCurrentFolder) {
  test::TempTree tree;
  const std::string name = std::filesystem::path(TEST_PACKAGE).filename().string();
  std::filesystem::copy_file(TEST_PACKAGE, tree.Path(name));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.Root());
  EXPECT_THROW(LoadPackage(name), rtl::Exception);
  std::filesystem::current_path(before);
  EXPECT_TRUE(events.empty());
}

// A file name of the pack (UTF-8) as the file system library takes it on every system.
std::filesystem::path Fs(const std::string& utf8) {
  return std::u8string(utf8.begin(), utf8.end());
}

// Longer than the system's short path limit, and named in letters of no single-byte code page.
TEST_F(Modules, APackageInAFolderWithALongNonAsciiPathLoadsAndKnowsItsFile) {
  test::TempTree tree;
  const std::string delimiter(1, static_cast<char>(std::filesystem::path::preferred_separator));
  std::string folder = "пакеты";
  while (folder.size() < 300) folder += delimiter + "文字abcdefghij";
  std::filesystem::create_directories(Fs(tree.Path(folder)));
  const std::string package = tree.Path(folder + delimiter + "пакет.dll");
  std::filesystem::copy_file(TEST_PACKAGE, Fs(package));
  std::filesystem::copy_file(LANGUAGE_MODULE, Fs(package + ".ru"));
  test::ScopedEnv language("LC_ALL", "ru");
  const HMODULE module = LoadPackage(package);
  const TLibModule* entry = FindLibModule(module);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(std::filesystem::equivalent(Fs(entry->FileName), Fs(package))) << entry->FileName;
  EXPECT_EQ(entry->LanguageFileName, package + ".ru");
  EXPECT_NE(FindResource(module, "PACKAGEINFO", RT_RCDATA), nullptr);
  UnloadPackage(module);
  EXPECT_EQ(events.back(), "unloaded");
  EXPECT_TRUE(ReadModuleResources(package));
}

TEST_F(Modules, ResourcesAreReadAsDataWithoutRunningThePackage) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = ReadModuleResources(TEST_PACKAGE, &error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_TRUE(events.empty()) << "the package's code ran";
  EXPECT_FALSE(InModuleList(TEST_PACKAGE));
  std::optional<TResourceImage> image = TResourceImage::Parse(std::move(*bytes), &error);
  ASSERT_TRUE(image) << error;
  TPackageInfo info;
  const TResourceEntry* info_entry = image->Find("PACKAGEINFO", RT_RCDATA);
  ASSERT_NE(info_entry, nullptr);
  ASSERT_TRUE(ReadPackageInfo(info_entry->Data, info));
  EXPECT_EQ(info.Requires, std::vector<std::string>{"vcl50"});
  ASSERT_EQ(info.Contains.size(), 4u);
  EXPECT_EQ(info.Contains[0].Name, "quillon_test_package");
  EXPECT_EQ(info.Contains[0].Flags, kMainUnitFlag);
  EXPECT_EQ(DescriptionOf(image->Find("DESCRIPTION", RT_RCDATA)), "Test package");
  TVersionInfo version;
  const TResourceEntry* version_entry = image->Find(uint16_t{1}, RT_VERSION);
  ASSERT_NE(version_entry, nullptr);
  ASSERT_TRUE(ReadVersionInfo(version_entry->Data, version));
  EXPECT_EQ(version.FileVersion[0], 1);
  EXPECT_EQ(version.FileVersion[1], 2);
  EXPECT_NE(image->Find("MAINICON", RT_GROUP_ICON), nullptr);

  test::TempTree tree;
  for (const std::string& path :
       {tree.Path("missing.dll"), tree.WriteFile("text.dll", "not a module\n"), tree.MakeDir("folder.dll")}) {
    error.clear();
    EXPECT_FALSE(ReadModuleResources(path, &error)) << path;
    EXPECT_TRUE(error.starts_with(path + ": ")) << error;
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(Modules, TheLanguageModuleBesideThePackageIsTheEnvironmentsChoice) {
  test::TempTree tree;
  const std::string package = tree.Path(std::filesystem::path(TEST_PACKAGE).filename().string());
  std::filesystem::copy_file(TEST_PACKAGE, package);
  struct Case {
    const char* language;
    const char* module_beside;  // the language module's suffix, or none
    const char* chosen;         // the suffix of the one chosen, or none
  };
  for (const Case& c : {Case{"ru_RU.UTF-8", ".ru", ".ru"}, Case{"ru_RU.UTF-8@euro", ".ru_RU", ".ru_RU"},
                        Case{"ru", ".ru", ".ru"}, Case{"de_DE", ".ru", nullptr}, Case{"C", ".C", nullptr},
                        Case{"../ru", ".ru", nullptr}}) {
    for (const char* suffix : {".ru", ".ru_RU", ".C"}) std::filesystem::remove(package + suffix);
    std::filesystem::copy_file(LANGUAGE_MODULE, package + c.module_beside);
    test::ScopedEnv language("LC_ALL", c.language);
    const std::string want = c.chosen ? package + c.chosen : "";
    EXPECT_EQ(LoadLanguageModule(package).FileName, want) << c.language;

    const HMODULE module = LoadPackage(package);
    const TLibModule* entry = FindLibModule(module);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->LanguageFileName, want) << c.language;
    EXPECT_EQ(DescriptionOf(FindResource(module, "DESCRIPTION", RT_RCDATA)),
              c.chosen ? "Тестовый пакет" : "Test package")
        << c.language;
    EXPECT_NE(FindResource(module, "PACKAGEINFO", RT_RCDATA), nullptr);  // the package's own
    UnloadPackage(module);
  }
}

}  // namespace
}  // namespace quillon::platform
