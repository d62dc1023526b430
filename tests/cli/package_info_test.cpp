// quillon package-info over the test package, run as a user runs it.
#include "run_tool.h"
// After the runner, which it uses.
#include "package_info_cases.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "quillon/platform/modules.h"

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

// A FIFO where a package or its language module is looked for is no package: refused at
// once, not waited on until someone writes to it.
TEST(PackageInfoCommand, AFifoIsRefusedWithoutWaiting) {
  TempTree tree;
  const std::string fifo = tree.Path("fifo.so");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::future<std::string> read = std::async(std::launch::async, [&] {
    std::string error;
    return platform::ReadModuleResources(fifo, &error) ? std::string("read") : error;
  });
  // Should it wait after all, a writer lets it go on, so that the test ends either way.
  const bool waited = read.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
  if (waited) ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_FALSE(waited);
  EXPECT_NE(read.get().find("not a regular file"), std::string::npos);
  // As the tool meets it: a language module beside a package that is a FIFO is none.
  const std::string package = tree.Path("package.so");
  std::filesystem::copy_file(TEST_PACKAGE, package);
  ASSERT_EQ(::mkfifo((package + ".ru").c_str(), 0600), 0);
  ScopedEnv language("LC_ALL", "ru_RU.UTF-8");
  const ToolResult r = RunTool({"package-info", package});
  EXPECT_EQ(static_cast<int>(r.exitCode), 0) << r.err;
  EXPECT_EQ(r.out.find("Language module"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quillon::test
