// Opening and closing packages in the designer: what reaches the palette, what is refused
// before any code of a package runs, and what a closed package leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "main_window.h"
#include "package_host.h"
#include "palette_bar.h"
#include "palette_bitmaps.h"
#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/palette.h"
#include "quillon/platform/modules.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/dialogs.h"
#include "standard_controls.h"
#include "support/host_fixtures.h"
#include "support/temp_tree.h"

namespace {

using namespace quillon;
using designer::MainWindow;
using designer::PackageHost;

const std::vector<std::string> kStandard = {"TLabel", "TEdit", "TButton", "TPanel", "TGroupBox", "TListView"};
const std::vector<std::string> kFiles = {"TFOperation",     "TFindFiles",     "TFileProperties", "TCRC",
                                         "TDrivesComboBox", "TDrivesListBox", "TAutoRunner"};

using test::Answers;
using test::BindingsOf;

class PackageHostTest : public testing::Test {
 protected:
  void SetUp() override { designer::RegisterStandardControls(); }
  Answers answers_;
  vcl::ScopedDialogService use_{answers_};
};

TEST_F(PackageHostTest, Trovix5PutsItsClassesOnFilesAfterStandard) {
  PackageHost host;
  MainWindow window(host);
  EXPECT_EQ(window.Palette().PageNames(), std::vector<std::string>{"Standard"});
  ASSERT_TRUE(window.OpenPackage(TROVIX5_FILE));
  EXPECT_TRUE(answers_.shown.empty());
  const designer::PaletteBar& palette = window.Palette();
  EXPECT_EQ(palette.PageNames(), (std::vector<std::string>{"Standard", "Files"}));
  EXPECT_EQ(palette.ClassNamesOn("Standard"), kStandard);
  EXPECT_EQ(palette.ClassNamesOn("Files"), kFiles);
  ASSERT_EQ(host.Packages().size(), 1u);
  EXPECT_EQ(host.Packages()[0].Description, "Quillon");

  // Each button: the class's picture and its name as tool tip.
  for (const std::string& name : kFiles) {
    const rtl::TClass* cls = rtl::FindClass(name);
    ASSERT_NE(cls, nullptr) << name;
    QToolButton* button = palette.ButtonOf(*cls);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip().toStdString(), name);
    const QImage picture = designer::PaletteBitmapOf(*cls).toImage();
    EXPECT_EQ(picture.size(), QSize(24, 24)) << name;
    EXPECT_EQ(qAlpha(picture.pixel(0, 23)), 0) << name << ": the background shows through";
  }
  // The finder's picture is the package's: its black frame at (1,1).
  EXPECT_EQ(designer::PaletteBitmapOf(*rtl::FindClass("TFindFiles")).toImage().pixel(1, 1), qRgb(0, 0, 0));

  // Choosing a class and going back to selecting.
  const rtl::TClass* crc = rtl::FindClass("TCRC");
  std::vector<const rtl::TClass*> chosen;
  QObject::connect(&window.Palette(), &designer::PaletteBar::ClassChosen,
                   [&](const rtl::TClass* cls) { chosen.push_back(cls); });
  palette.ButtonOf(*crc)->click();
  EXPECT_EQ(window.Palette().ChosenClass(), crc);
  window.Palette().SelectButton()->click();
  EXPECT_EQ(window.Palette().ChosenClass(), nullptr);
  EXPECT_EQ(chosen, (std::vector<const rtl::TClass*>{crc, nullptr}));

  // Closing the package takes its page, its classes and its editors.
  window.Palette().Choose(crc);
  const platform::HMODULE module = host.Packages()[0].Module;
  EXPECT_GT(BindingsOf(module), 0u);
  window.ClosePackage(module);
  EXPECT_EQ(window.Palette().PageNames(), std::vector<std::string>{"Standard"});
  EXPECT_EQ(window.Palette().ChosenClass(), nullptr);
  EXPECT_EQ(rtl::FindClass("TFindFiles"), nullptr);
  EXPECT_EQ(BindingsOf(module), 0u);
  EXPECT_TRUE(host.Packages().empty());
}

TEST_F(PackageHostTest, WhatCannotBeOpenedIsReportedAndTheDesignerGoesOn) {
  test::TempTree tree;
  struct Case {
    std::string file;
    std::string why;  // the message's second line begins so
  };
  std::vector<Case> cases = {
      {tree.WriteFile("libBroken.so", "not a shared library at all"), ""},
      {tree.Path("libMissing.so"), ""},
      {LANGUAGE_MODULE, "It is not a package"},
  };
#ifdef TROVIX4_FILE
  cases.push_back({TROVIX4_FILE, "It requires the framework package vcl40, but this designer runs on vcl50"});
#endif
  PackageHost host;
  MainWindow window(host);
  for (const Case& c : cases) {
    answers_.shown.clear();
    EXPECT_FALSE(window.OpenPackage(c.file)) << c.file;
    ASSERT_EQ(answers_.shown.size(), 1u) << c.file;
    const std::string& message = answers_.shown[0];
    EXPECT_TRUE(message.starts_with("Can't load package " + c.file + ".\n")) << message;
    EXPECT_TRUE(message.substr(message.find('\n') + 1).starts_with(c.why)) << message;
    EXPECT_TRUE(host.Packages().empty());
    EXPECT_EQ(window.Palette().PageNames(), std::vector<std::string>{"Standard"});
  }
  // A refused package was never loaded: no second framework came into the process with it.
  for (const platform::TLibModule* module : platform::LibModules())
    EXPECT_EQ(module->FileName.find("vcl40"), std::string::npos) << module->FileName;
  answers_.shown.clear();
  EXPECT_TRUE(window.OpenPackage(TROVIX5_FILE));
  EXPECT_FALSE(window.OpenPackage(TROVIX5_FILE));  // once is enough
  ASSERT_EQ(answers_.shown.size(), 1u);
  EXPECT_NE(answers_.shown[0].find("It is open already"), std::string::npos) << answers_.shown[0];
  EXPECT_EQ(window.Palette().ClassNamesOn("Files"), kFiles);
}

TEST_F(PackageHostTest, TheHostClosesWhatIsLeftOpen) {
  {
    PackageHost host;
    host.Open(TROVIX5_FILE);
    EXPECT_NE(rtl::FindClass("TAutoRunner"), nullptr);
  }
  EXPECT_EQ(rtl::FindClass("TAutoRunner"), nullptr);
  EXPECT_EQ(designtime::PalettePages().size(), 1u);  // "Standard" stays
}

// A package named without a folder is the file of that name in the current folder, the one that was
// checked, and not one the system's loader would look for in its own folders.
TEST_F(PackageHostTest, APackageNamedWithoutAFolderIsTheOneInTheCurrentFolder) {
  test::TempTree tree;
  std::filesystem::copy_file(TROVIX5_FILE, tree.Path("libTrovixHere.so"));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.Root());
  {
    PackageHost host;
    MainWindow window(host);
    EXPECT_TRUE(window.OpenPackage("libTrovixHere.so"));
    EXPECT_EQ(answers_.shown, std::vector<std::string>{});
    EXPECT_EQ(window.Palette().ClassNamesOn("Files"), kFiles);
  }
  std::filesystem::current_path(before);
}

TEST(DefaultPackage, Trovix5BesideTheProgramOrInItsPackagesFolder) {
  test::TempTree tree;
  tree.MakeDir("bin");
  EXPECT_EQ(designer::DefaultPackageFile(tree.Path("bin")), std::nullopt);
  tree.MakeDir("packages");
  const std::string file =
      std::filesystem::path(TROVIX5_FILE).filename().string();  // as this system names it
  tree.WriteFile("packages/" + file);
  EXPECT_EQ(designer::DefaultPackageFile(tree.Path("bin")), tree.Path("packages/" + file));
  tree.WriteFile("bin/" + file);
  EXPECT_EQ(designer::DefaultPackageFile(tree.Path("bin")), tree.Path("bin/" + file));
}

}  // namespace
