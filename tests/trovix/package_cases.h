// Loading a pack package into the test process, as a design environment does, and what it
// registers, carries and leaves behind. Built once per package (PACKAGE_FILE, PACKAGE_NAME),
// each program linked to that package's framework build only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/platform/modules.h"
#include "quillon/platform/package_info.h"
#include "quillon/platform/resources.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/dialogs.h"
#include "support/module_files.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

namespace {

using namespace quillon;
using platform::HMODULE;

// Any version but 50 gets the vcl40 expectations in the tests below.
constexpr bool kGeneration50 = QUILLON_VCL_VERSION == 50;

// Compares file identity, not spelling, so a relative path or a link to the same file still
// matches the listed name. When neither path exists, equivalent throws instead of giving false.
bool InModuleList(const std::string& file) {
  for (const platform::TLibModule* m : platform::LibModules())
    if (std::filesystem::equivalent(m->FileName, file)) return true;
  return false;
}

// Copies the names in table order, so they stay usable after the module is unloaded. A module
// without a table gives an empty list.
std::vector<std::string> UnitNames(HMODULE module) {
  std::vector<std::string> names;
  const platform::TPackageInfoTable* table = platform::GetPackageInfoTable(module);
  for (int32_t i = 0; table && i < table->UnitCount; ++i) names.emplace_back(table->UnitInfo[i].Name);
  return names;
}

// Calls the register procedures in table order and passes over units for which none is found.
void RegisterAll(HMODULE module) {
  for (const std::string& unit : UnitNames(module))
    if (platform::TPackageProc reg = platform::FindUnitRegister(module, unit)) reg();
}

// Pages follow one another with no separator: page A with X and page B with Y give "A: XB: Y". An
// empty palette gives an empty string, which is what the test expects after an unload.
std::string PaletteText() {
  std::string out;
  for (const designtime::TPalettePage& page : designtime::PalettePages()) {
    out += page.Name + ":";
    for (const rtl::TClass* c : page.Classes) out += " " + std::string(c->ClassName());
  }
  return out;
}

// Uses the system's loader instead of LoadPackage, so the module list has to be kept up by what
// runs during the load and unload themselves. The first check makes sure that no earlier test left
// the package listed.
TEST(Package, TheSystemsLoadEntersTheModuleListAndItsUnloadTakesItOut) {
  ASSERT_FALSE(InModuleList(PACKAGE_FILE));
  void* handle = test::LoadModuleFile(PACKAGE_FILE);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(InModuleList(PACKAGE_FILE));
  // The exports are looked up by their plain names, so they must be exported without C++ name
  // mangling.
  EXPECT_NE(test::ModuleExport(handle, "Initialize"), nullptr);
  EXPECT_NE(test::ModuleExport(handle, "Finalize"), nullptr);
  EXPECT_NE(test::ModuleExport(handle, "GetPackageInfoTable"), nullptr);
  test::UnloadModuleFile(handle);
  EXPECT_FALSE(InModuleList(PACKAGE_FILE));
}

TEST(Package, UnitsInitializeInTableOrderAndRegisterOnFiles) {
  const HMODULE module = platform::LoadPackage(PACKAGE_FILE);
  const std::vector<std::string> units = UnitNames(module);
  // SysInit and the pack's three fixed units make four. Stopping here on a shorter list also keeps
  // front() and begin() + 1 below from touching an empty vector.
  ASSERT_GE(units.size(), 4u);
  EXPECT_EQ(units.front(), "SysInit");  // the framework's start-up unit first, the pack's units last
  std::vector<std::string> pack(units.begin() + 1, units.end());
  std::erase(pack, "Drives");  // present once the drive pickers are in the package
  EXPECT_EQ(pack, (std::vector<std::string>{"FilesComp", "CRC", "AutoRunner"}));

  RegisterAll(module);
  // Only the two ends of the palette are compared, which leaves room for the drive pickers between
  // them.
  EXPECT_TRUE(PaletteText().starts_with("Files: TFOperation TFindFiles TFileProperties TCRC"))
      << PaletteText();
  EXPECT_TRUE(PaletteText().ends_with("TAutoRunner")) << PaletteText();
  EXPECT_NE(rtl::FindClass("TCRC"), nullptr);
  // Ties the class to this very module, so a class of the same name linked in from elsewhere would
  // not pass.
  EXPECT_EQ(platform::FindHInstance(rtl::FindClass("TCRC")), module);
  EXPECT_FALSE(designtime::PropertyEditorBindings().empty());

  platform::UnloadPackage(module);
  // Everything registered must be withdrawn by the unload: the palette holds class pointers, and
  // those of an unloaded package would point to nothing.
  EXPECT_EQ(PaletteText(), "");
  EXPECT_TRUE(designtime::PropertyEditorBindings().empty());
  EXPECT_EQ(rtl::FindClass("TCRC"), nullptr);
  EXPECT_FALSE(InModuleList(PACKAGE_FILE));
}

TEST(Package, LoadingAgainAndAgainLeavesNothingBehind) {
  // The count is taken first because the list may already hold other modules; only growth over the
  // 25 rounds would be a failure.
  const size_t modules = platform::LibModules().size();
  for (int i = 0; i < 25; ++i) {
    const HMODULE module = platform::LoadPackage(PACKAGE_FILE);
    RegisterAll(module);
    platform::UnloadPackage(module);
  }
  EXPECT_EQ(platform::LibModules().size(), modules);
  EXPECT_TRUE(designtime::PalettePages().empty());
  EXPECT_TRUE(designtime::PropertyEditorBindings().empty());
  EXPECT_EQ(rtl::FindClass("TFindFiles"), nullptr);
}

TEST(Package, NotAPackageIsRefused) {
  try {
    platform::LoadPackage("/nonexistent/libNothing.so");
    // Reached only when the load returns without throwing.
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    // Only the fixed start of the message is compared; whatever follows the path and its full stop
    // is left open.
    EXPECT_TRUE(e.Message().starts_with("Can't load package /nonexistent/libNothing.so.")) << e.Message();
  }
  EXPECT_THROW(platform::LoadPackage(LANGUAGE_MODULE), rtl::Exception);  // a module, but no package
}

// A component read from a stored form through the package's classes, with its editors.
TEST(Package, AComponentReadFromAFormWithThePackagesEditors) {
  // Stands in for the real dialogs, so no window waits for a user: messages are recorded and
  // answered with OK, and an open dialog counts as cancelled. It is declared before the guard that
  // installs it, and so outlives that guard.
  struct Answers : vcl::DialogService {
    vcl::TModalResult ShowMessage(const std::string& text, vcl::TMsgDlgType, vcl::TMsgDlgButtons,
                                  int32_t) override {
      shown = text;
      return vcl::mrOk;
    }
    bool ShowOpenDialog(vcl::TOpenDialog&) override { return false; }
    std::string shown;
  } answers;
  vcl::ScopedDialogService use(answers);
  const HMODULE module = platform::LoadPackage(PACKAGE_FILE);
  RegisterAll(module);
  {
    rtl::RegisterClass(rtl::TComponent::StaticClass());
    // The enclosing block ends before UnloadPackage, so the root, the component read into it and
    // the property lines are gone while the package's code is still loaded.
    rtl::TComponent root(nullptr);
    rtl::ReadComponentText(root,
                           "object Root: TComponent\n  object CRC1: TCRC\n    Strings = 'abc'\n  end\nend\n");
    rtl::TComponent* crc = root.FindComponent("CRC1");
    ASSERT_NE(crc, nullptr);
    // This is the CRC-32 of the three bytes "abc" without the usual final inversion: the common
    // form gives 0x352441C2, whose complement is 0xCADBBE3D. No line break is counted after the
    // string.
    EXPECT_EQ(rtl::ValueAsInt(rtl::GetPropValue(*crc, "CRC")), 0xCADBBE3D);
    std::string about, file_name;
    for (const auto& line : designtime::GetComponentProperties({crc}, nullptr)) {
      if (line->GetName() == "About") {
        EXPECT_EQ(line->GetValue(), "About...");
        EXPECT_EQ(line->GetAttributes().Bits(), 0x44);
        // Shows the about text through the answers object, which keeps it for the check after the
        // loop.
        line->Edit();
      }
      if (line->GetName() == "FileName") {
        EXPECT_EQ(line->GetAttributes().Bits(), 0x14);
      }
    }
    // Checked outside the loop, so it also fails when no About line was listed, as the recorded
    // text is then empty. The text breaks its line with \n\r, in that order.
    EXPECT_TRUE(answers.shown.starts_with("TCRC v1.0\n\rby Vantrel")) << answers.shown;
  }
  platform::UnloadPackage(module);
}

TEST(Package, EveryResourceIsPresentAndWellFormed) {
  const HMODULE module = platform::LoadPackage(PACKAGE_FILE);
  // Gives an empty span for a resource that is not found, so a missing one fails in the checks
  // instead of through a null pointer. The spans are views, not copies, so use them before the
  // module is unloaded.
  auto find = [&](const platform::TResId& name, const platform::TResId& type) {
    platform::HRSRC r = platform::FindResource(module, name, type);
    return r ? std::span<const uint8_t>(static_cast<const uint8_t*>(platform::LoadResource(module, r)),
                                        platform::SizeofResource(module, r))
             : std::span<const uint8_t>();
  };
  for (const char* name : {"TFOPERATION", "TFINDFILES", "TFILEPROPERTIES", "TCRC", "TDRIVESCOMBOBOX",
                           "TDRIVESLISTBOX", "TAUTORUNNER"}) {
    platform::TDibHeader dib;
    ASSERT_TRUE(platform::ReadDibHeader(find(name, platform::RT_BITMAP), dib)) << name;
    EXPECT_EQ(dib.Width, 24);
    EXPECT_EQ(dib.Height, 24);
    EXPECT_EQ(dib.BitCount, 4);
    EXPECT_EQ(dib.Compression, 0u);
    // A 40-byte header, 16 colours of 4 bytes (64), then 24 rows of 12 bytes: 24 pixels at 4 bits
    // are 96 bits, already a multiple of the 4 bytes that rows are padded to.
    EXPECT_EQ(find(name, platform::RT_BITMAP).size(), 40u + 64 + 24 * 12) << name;
  }
  EXPECT_FALSE(find("tcrc", platform::RT_BITMAP).empty());  // names ignore letter case
  const std::span<const uint8_t> group = find("MAINICON", platform::RT_GROUP_ICON);
  // A 6-byte directory header and one 14-byte entry, so the group holds a single image and its
  // entry starts at byte 6.
  ASSERT_EQ(group.size(), 20u);
  EXPECT_EQ(group[6], 32);  // width
  EXPECT_EQ(group[7], 32);  // height
  EXPECT_EQ(group[8], 16);  // colours
  platform::TDibHeader icon;
  ASSERT_TRUE(platform::ReadDibHeader(find(uint16_t{1}, platform::RT_ICON), icon));
  EXPECT_EQ(icon.Height, 64);  // picture and mask
  EXPECT_EQ(icon.BitCount, 4);

  platform::TVersionInfo version;
  ASSERT_TRUE(platform::ReadVersionInfo(find(uint16_t{1}, platform::RT_VERSION), version));
  EXPECT_EQ(std::vector<uint16_t>(version.FileVersion, version.FileVersion + 4),
            (std::vector<uint16_t>{1, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint16_t>(version.ProductVersion, version.ProductVersion + 4),
            (std::vector<uint16_t>{1, 0, 0, 0}));
  EXPECT_EQ(version.Language, 0x0419);
  EXPECT_EQ(version.CodePage, 1251);
  // Without this check the loop below would pass on a table with no strings at all.
  EXPECT_FALSE(version.Strings.empty());
  for (const auto& [key, value] : version.Strings) EXPECT_EQ(value, "") << key;

  platform::TPackageInfo info;
  ASSERT_TRUE(platform::ReadPackageInfo(find("PACKAGEINFO", platform::RT_RCDATA), info));
  // Neither flag may be set: the package serves both design time and run time.
  EXPECT_EQ(info.Flags & (platform::kDesignOnlyFlag | platform::kRunOnlyFlag), 0u);
  EXPECT_NE(info.Flags & platform::kPackageModuleFlag, 0u);
  EXPECT_EQ(info.Requires, std::vector<std::string>{kGeneration50 ? "vcl50" : "vcl40"});
  std::vector<std::string> contained;
  for (const platform::TPackageUnit& u : info.Contains) contained.push_back(u.Name);
  // The order is part of the check and differs from the unit table's: here the package itself
  // comes first and FilesComp last.
  EXPECT_EQ(contained,
            (std::vector<std::string>{PACKAGE_NAME, "AutoRunner", "SysInit", "Drives", "CRC", "FilesComp"}));

  const std::span<const uint8_t> description = find("DESCRIPTION", platform::RT_RCDATA);
  const std::span<const uint8_t> options = find("PACKAGEOPTIONS", platform::RT_RCDATA);
  if (kGeneration50) {
    // The explicit length of 8 takes in the closing null after the seven letters; built from the
    // literal alone, the string would stop before it and never match.
    EXPECT_EQ(platform::Utf16ToUtf8(description), std::string("Quillon\0", 8));
    EXPECT_EQ(std::string(options.begin(), options.end()), std::string("Quillon\0", 8));
  } else {
    EXPECT_TRUE(description.empty());
    EXPECT_TRUE(options.empty());
  }
  platform::UnloadPackage(module);
}

TEST(Package, ALanguageModuleBesideThePackageIsFoundFirst) {
  test::TempTree tree;
  // The package is copied into the tree so that language modules can be put beside it without
  // touching the build's own folder.
  const std::string package = tree.Path(std::filesystem::path(PACKAGE_FILE).filename().string());
  std::filesystem::copy_file(PACKAGE_FILE, package);
  for (const char* language : {"ru_RU.UTF-8", "ru"}) {
    // The second round finds the .ru file of the first, and copy_file throws when its target
    // exists. Removing a file that is not there is no error.
    std::filesystem::remove(package + ".ru_RU");
    std::filesystem::remove(package + ".ru");
    // ru_RU.UTF-8 finds FILE.ru, the language part alone, when there is no FILE.ru_RU.
    std::filesystem::copy_file(LANGUAGE_MODULE, package + ".ru");
    // The locale has to be set before the load and stays set until the end of the round, after the
    // unload.
    test::ScopedEnv lang("LC_ALL", language);
    const HMODULE module = platform::LoadPackage(package);
    platform::HRSRC description = platform::FindResource(module, "DESCRIPTION", platform::RT_RCDATA);
    ASSERT_NE(description, nullptr);
    // sizeof counts bytes, not letters: seven Cyrillic letters of two UTF-8 bytes each and the
    // literal's null make 15, so the closing null is compared too.
    EXPECT_EQ(platform::Utf16ToUtf8(description->Data), std::string("Квиллон\0", sizeof("Квиллон")));
    EXPECT_NE(platform::FindResource(module, "PACKAGEINFO", platform::RT_RCDATA),
              nullptr);  // from the package
    platform::UnloadPackage(module);
  }
  {
    test::ScopedEnv lang("LC_ALL", "../ru");  // not a language name: no module is looked for
    const HMODULE module = platform::LoadPackage(package);
    // The .ru file of the last round still lies beside the package, so a null language means that
    // the name was refused, not that the file was absent.
    EXPECT_EQ(platform::FindLibModule(module)->Language, nullptr);
    platform::UnloadPackage(module);
  }
}

TEST(Package, TheFrameworkGenerationsDiffer) {
  EXPECT_EQ(sizeof(designtime::TPropertyAttributes), kGeneration50 ? 2u : 1u);
  const HMODULE module = platform::LoadPackage(PACKAGE_FILE);
  for (const char* picker : {"TDrivesComboBox", "TDrivesListBox"}) {
    // RegisterAll is not called in this test: the classes must be found by name after the load
    // alone.
    const rtl::TClass* cls = rtl::FindClass(picker);
    ASSERT_NE(cls, nullptr) << picker;
    // Checks both ways: the property must be there in generation 50 and must be absent otherwise.
    EXPECT_EQ(cls->FindProperty("OnConTextPopup") != nullptr, kGeneration50) << picker;
    EXPECT_NE(cls->FindProperty("OnStartDock"), nullptr);  // the neighbour stays
  }
  platform::UnloadPackage(module);
}

}  // namespace
