// quillon package-info over the test package, run as a user runs it.
#include "run_tool.h"
// After the runner, which it uses.
#include "package_info_cases.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillon::test {
namespace {

// Extracting into a folder others can write: a link planted at a picture's name is replaced,
// not written through, and a FIFO there is not waited on.
TEST(PackageInfoCommand, ExtractingReplacesWhatOthersPlantedAtTheNames) {
  TempTree tree;
  const std::string victim = tree.WriteFile("victim", "keep me");
  tree.MakeDir("shared");
  ASSERT_EQ(::symlink(victim.c_str(), tree.Path("shared/TCRC.bmp").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.Path("shared/TFINDFILES.bmp").c_str(), 0666), 0);
  const ToolResult r = RunTool({"package-info", "--extract", tree.Path("shared"), TEST_PACKAGE});
  ASSERT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  EXPECT_EQ(tree.Read("victim"), "keep me");
  for (const char* name : {"shared/TCRC.bmp", "shared/TFINDFILES.bmp"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(tree.Path(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(FirstBytes(tree.Path(name), 2), "BM") << name;
  }
}

}  // namespace
}  // namespace quillon::test
