// Off screen on Windows: the desktop is always there, and the offscreen platform is given the
// system's font folder, without which its text would be empty boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <cstdlib>
#include <optional>
#include <string>

#include "quillon/vcl/headless.h"
#include "support/scoped_env.h"

namespace quillon::vcl {
namespace {

TEST(HeadlessWin32, AlwaysADisplay) {
  test::ScopedEnv env({{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}});
  EXPECT_TRUE(HasDisplay());
  UseOffscreenWhenHeadless();
  EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);  // the windows platform, Qt's default
}

TEST(HeadlessWin32, OffscreenReadsTheSystemsFonts) {
  test::ScopedEnv env({{"QT_QPA_PLATFORM", std::nullopt}, {"QT_QPA_FONTDIR", std::nullopt}});
  UseOffscreenUnlessPlatformChosen();
  const char* fonts = std::getenv("QT_QPA_FONTDIR");
  ASSERT_NE(fonts, nullptr);
  const QDir folder(QString::fromLocal8Bit(fonts));
  EXPECT_TRUE(folder.exists()) << fonts;
  EXPECT_EQ(folder.dirName().toLower(), "fonts") << fonts;
}

TEST(HeadlessWin32, TheCallersFontFolderAndPlatformStand) {
  {
    test::ScopedEnv env({{"QT_QPA_PLATFORM", std::nullopt}, {"QT_QPA_FONTDIR", std::string("D:\\MyFonts")}});
    UseOffscreenUnlessPlatformChosen();
    EXPECT_STREQ(std::getenv("QT_QPA_FONTDIR"), "D:\\MyFonts");
  }
  test::ScopedEnv env({{"QT_QPA_PLATFORM", std::string("windows")}, {"QT_QPA_FONTDIR", std::nullopt}});
  UseOffscreenUnlessPlatformChosen();
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "windows");
  EXPECT_EQ(std::getenv("QT_QPA_FONTDIR"), nullptr);  // the windows platform asks the system itself
}

}  // namespace
}  // namespace quillon::vcl
