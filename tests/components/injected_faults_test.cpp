// The finder, the CRC reader and the registry store when the system fails them: each fault
// (EIO, EACCES, EMFILE, ENOSPC, EINTR) gives a clear error or the component's specified
// quiet outcome, leaves no descriptor open and loses nothing it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "quillon/crc.h"
#include "quillon/find_files.h"
#include "quillon/platform/linux_registry_store.h"
#include "quillon/rtl/exceptions.h"
#include "support/injected_faults.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

using Call = test::InjectedFaults::Call;
using Paths = std::vector<std::string>;

// The tree is shaped so that a fault on "sub" costs exactly two files, sub/b.txt and
// sub/deep/c.txt, while a.txt and other/d.txt beside it show that the search went on.
class FinderFaults : public ::testing::Test {
 protected:
  FinderFaults() {
    tree_.MakeDir("sub");
    tree_.MakeDir("sub/deep");
    tree_.MakeDir("other");
    tree_.WriteFile("a.txt");
    tree_.WriteFile("sub/b.txt");
    tree_.WriteFile("sub/deep/c.txt");
    tree_.WriteFile("other/d.txt");
  }

  // What the finder gives with `faults` installed, relative to the tree, sorted.
  Paths Find(test::InjectedFaults& faults) {
    // The faults act only until this method returns. The finder is declared later and so is
    // destroyed first, which means that its cleanup still runs through the faulty calls.
    const platform::ScopedFileSystemCalls installed(faults);
    TFindFiles finder(nullptr);
    finder.SetSearchDir(tree_.Root());
    finder.SetFileMask("*.txt");
    finder.Execute();
    // Both lists are indexed by the same number, so a skipped entry must be missing from both.
    EXPECT_EQ(finder.FileNames()->Count(), finder.Files()->Count());
    Paths paths;
    // One more than the root's length also drops the slash: with the root "/tmp/x", "/tmp/x/a.txt"
    // is cut at 7 and gives "a.txt".
    for (int32_t i = 0; i < finder.Count(); ++i)
      paths.push_back(finder.FileNames()->Strings(i).substr(tree_.Root().size() + 1));
    // A directory is listed in no promised order, so sorting lets the results be compared with
    // fixed lists.
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  test::TempTree tree_;
};

TEST_F(FinderFaults, AFolderThatFailsIsSkippedAndAPassingFaultLosesNothing) {
  const Paths all{"a.txt", "other/d.txt", "sub/b.txt", "sub/deep/c.txt"};
  const Paths without_sub{"a.txt", "other/d.txt"};
  struct Case {
    const char* what;
    Call call;
    int error;
    const char* path_end;
    int times;
    Paths expected;
  };
  // A count of -1 makes the fault permanent, and a positive one lets the calls after that many
  // failures succeed. That is why EMFILE with a count of 1 must lose nothing, while EACCES on
  // "/sub" loses the whole branch below it.
  const Case cases[] = {
      // A folder that cannot be read is skipped, as a folder the user may not read is.
      {"listing fails", Call::kListing, EIO, "/sub", -1, without_sub},
      {"folder refused", Call::kOpen, EACCES, "/sub", -1, without_sub},
      // An entry that cannot be examined is left out, as one that vanished is.
      {"entry fails", Call::kExamine, ENOSPC, "/b.txt", -1, {"a.txt", "other/d.txt", "sub/deep/c.txt"}},
      // Out of descriptors for a moment: the folder is opened again, nothing is lost.
      {"descriptors run out once", Call::kOpen, EMFILE, "/deep", 1, all},
      {"descriptors run out once more", Call::kOpen, EMFILE, "/sub", 1, all},
      // An interrupted call is made again.
      {"listing interrupted", Call::kListing, EINTR, "", 3, all},
      {"open interrupted", Call::kOpen, EINTR, "", 3, all},
      {"examining interrupted", Call::kExamine, EINTR, "", 3, all},
  };
  for (const Case& c : cases) {
    // Counted anew for each case, so a descriptor left open is blamed on the case that left it.
    const int open_before = test::InjectedFaults::OpenDescriptors();
    test::InjectedFaults faults;
    faults.Fail(c.call, c.error, c.path_end, c.times);
    EXPECT_EQ(Find(faults), c.expected) << c.what;
    // Without this check, a fault that matched no call would go unnoticed in the cases that expect
    // the full list.
    EXPECT_GT(faults.Injected(), 0) << c.what;
    EXPECT_EQ(test::InjectedFaults::OpenDescriptors(), open_before) << c.what;
  }
}

// Small files are read from start to end, large ones in chunks on several threads.
TEST(CrcFaults, EachFaultIsTheErrorOfTheFileAndNoDescriptorStaysOpen) {
  test::TempTree tree;
  for (const size_t size : {size_t{3} << 20, size_t{20} << 20}) {
    std::string content(size, '\0');
    // The term i * 7 alone repeats every 256 bytes. Adding i / 4096 shifts each 4 KiB block by one
    // (byte 0 is 0, byte 4096 is 1), so neighbouring blocks differ and reading one in place of the
    // other changes the data.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string path = tree.WriteFile("data", content);
    // The expected value comes from the bytes in memory, so it does not depend on the file calls
    // that are made to fail below.
    TCRC reference(nullptr);
    const uint32_t expected = reference.Calculate(
        0xFFFFFFFFu, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
        static_cast<int32_t>(content.size()));
    struct Case {
      const char* what;
      Call call;
      int error;
      int times;
      int code;  // of the EInOutError; 0: the CRC is computed
    };
    // Unlike the finder, the CRC reader reports EMFILE at once, and a single failed read is enough
    // to fail the whole file, however many reads succeed. Interrupted calls are repeated, and an
    // unknown size still leads to the right CRC.
    const Case cases[] = {
        {"read fails", Call::kRead, EIO, 1, EIO},
        {"every read fails", Call::kRead, EIO, -1, EIO},
        {"open refused", Call::kOpen, EACCES, 1, EACCES},
        {"no descriptor", Call::kOpen, EMFILE, 1, EMFILE},
        {"close reports a late write failure", Call::kClose, ENOSPC, 1, ENOSPC},
        {"open interrupted", Call::kOpen, EINTR, 2, 0},
        {"reads interrupted", Call::kRead, EINTR, 3, 0},
        {"the size cannot be learnt", Call::kExamine, EIO, 1, 0},
    };
    for (const Case& c : cases) {
      const int open_before = test::InjectedFaults::OpenDescriptors();
      test::InjectedFaults faults;
      faults.Fail(c.call, c.error, "/data", c.times);
      const platform::ScopedFileSystemCalls installed(faults);
      TCRC crc(nullptr);
      // Each case has one permitted way out. A returned CRC must be the right one and is accepted
      // only where the code is 0; an exception must carry the code of the injected error.
      try {
        EXPECT_EQ(crc.CalculateFile(path), expected) << c.what << ", " << size << " bytes";
        EXPECT_EQ(c.code, 0) << c.what << ", " << size << " bytes";
      } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), c.code) << c.what << ", " << size << " bytes";
      }
      EXPECT_GT(faults.Injected(), 0) << c.what << ", " << size << " bytes";
      // The component is still alive here, so CalculateFile itself must have closed the file, even
      // when the close reported an error; the destructor cannot hide a leak.
      EXPECT_EQ(test::InjectedFaults::OpenDescriptors(), open_before) << c.what << ", " << size << " bytes";
    }
  }
}

TEST(RegistryStoreFaults, AFailedWriteKeepsTheOldValueAndAFailedReadIsAClearError) {
  namespace fs = std::filesystem;
  using platform::HKEY_CURRENT_USER;
  constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  test::TempTree tree;
  const fs::path root = tree.Root();
  // All four folders lie inside the temporary tree, so the test never touches the autostart
  // entries or units of the account that runs it.
  platform::LinuxRegistryStore store(
      platform::LinuxRegistryFolders{.UserAutostart = root / "autostart",
                                     .MachineAutostart = root / "xdg",
                                     .UserUnits = root / "user",
                                     .MachineUnits = root / "system"},
      [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  const auto value = [&] {
    const auto read = store.ReadValue(HKEY_CURRENT_USER, kRun, "App");
    return read ? read->Data : std::string("<none>");
  };
  // Lists whatever lies in the autostart folder, so a partly written file left under another name
  // is seen too.
  const auto folder = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "autostart")) names.push_back(e.path().filename());
    return names;
  };
  store.WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
  struct Case {
    const char* what;
    Call call;
    int error;
    const char* path_end;
    int times;
    bool write;          // else a read
    const char* result;  // the value afterwards; null: the call fails with the error's text
  };
  const Case cases[] = {
      {"disk full while writing", Call::kWrite, ENOSPC, "", 1, true, nullptr},
      {"sync fails", Call::kSync, EIO, "", 1, true, nullptr},
      {"rename into place fails", Call::kRename, ENOSPC, "App.desktop", 1, true, nullptr},
      {"folder refused", Call::kOpen, EACCES, "autostart", 1, true, nullptr},
      {"no descriptor for writing", Call::kOpen, EMFILE, "autostart", 1, true, nullptr},
      {"write interrupted", Call::kWrite, EINTR, "", 2, true, "/bin/new"},
      {"entry refused", Call::kOpen, EACCES, "App.desktop", 1, false, nullptr},
      {"no descriptor for reading", Call::kOpen, EMFILE, "App.desktop", 1, false, nullptr},
      {"read fails", Call::kRead, EIO, "App.desktop", 1, false, nullptr},
      {"open interrupted", Call::kOpen, EINTR, "App.desktop", 2, false, "/bin/old"},
  };
  for (const Case& c : cases) {
    // Every case starts from the old value. Otherwise "/bin/new" from the interrupted write would
    // still be there for the read cases that follow it.
    store.WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
    const std::vector<std::string> files_before = folder();
    const int open_before = test::InjectedFaults::OpenDescriptors();
    test::InjectedFaults faults;
    faults.Fail(c.call, c.error, c.path_end, c.times);
    {
      // The inner block removes the faults before the checks below, which read the value and list
      // the folder through the system's own calls.
      const platform::ScopedFileSystemCalls installed(faults);
      try {
        if (c.write) {
          store.WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/new");
        } else {
          // In a failing case value() throws here, and the handler below checks the error.
          EXPECT_EQ(value(), c.result) << c.what;
        }
        // Reached only when nothing was thrown, which is right only for the cases that name a
        // result.
        EXPECT_NE(c.result, nullptr) << c.what << ": no error";
      } catch (const platform::ERegistryException& e) {
        EXPECT_EQ(c.result, nullptr) << c.what << ": " << e.Message();
        // The message must contain the system's own text for the injected error, so a general
        // "cannot write" would not be enough.
        EXPECT_NE(e.Message().find(std::strerror(c.error)), std::string::npos)
            << c.what << ": " << e.Message();
      }
    }
    EXPECT_GT(faults.Injected(), 0) << c.what;
    EXPECT_EQ(test::InjectedFaults::OpenDescriptors(), open_before) << c.what;
    EXPECT_EQ(folder(), files_before) << c.what << ": a file left behind";
    // The new value is expected only where a write was to succeed: the interrupted write gives
    // "/bin/new", while a full disk, and every read case, leaves "/bin/old".
    EXPECT_EQ(value(), c.write && c.result ? c.result : "/bin/old") << c.what;
  }
}

}  // namespace
}  // namespace quillon
