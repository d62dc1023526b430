// The drives of real mounts: "/" as C, two labelled ext4 images mounted through loop
// devices at a folder with a space and one with a newline, and a vfat image, in a private
// mount namespace of this test process. Each mount and unmount reaches a live combo box as one
// device-change message, and a drive keeps its letter while another goes. Skips, saying
// why, where the machine does not let it mount.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "quillon/drives.h"
#include "quillon/platform/linux_drives.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

using platform::DRIVE_FIXED;

class CountingCombo : public TDrivesComboBox {
 public:
  using TDrivesComboBox::TDrivesComboBox;
  void WndProc(vcl::TMessage& m) override {
    if (m.Msg == vcl::WM_DEVICECHANGE) ++device_changes;
    TDrivesComboBox::WndProc(m);
  }
  int device_changes = 0;
};

// Runs a shell command line; its standard output, or nullopt when it failed.
std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 256> buffer{};
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  if (::pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";  // temporary paths hold no quote
}

// A loop device over an image file, detached at the end.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    if (auto dev = Shell("losetup --find --show " + Quoted(image))) device_ = *dev;
  }
  ~LoopDevice() {
    if (!device_.empty()) (void)Shell("losetup --detach " + device_);
  }
  const std::string& Device() const { return device_; }

 private:
  std::string device_;
};

// Handles events until the combo box has had `count` device changes, then once more, so
// that a second message would be seen too. The kernel marks the mount table changed before
// mount(2) returns, so there is no deadline to miss under load; a message that never comes
// holds the test until its time limit.
void AwaitDeviceChanges(const CountingCombo& combo, int count) {
  while (combo.device_changes < count) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

char LetterOf(platform::Drives& drives, const std::string& root) {
  for (char letter = 'C'; letter <= 'Z'; ++letter)
    if (drives.RootPath(letter) == root) return letter;
  return 0;
}

// Makes this thread's own mount namespace; why not, when it cannot.
std::string IsolateMounts() {
  // Only this thread (the process's main one, which /proc/self shows) leaves for its own
  // namespace; nothing mounted here is seen outside.
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string("cannot make a private mount namespace: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  for (const char* tool : {"mkfs.ext4", "mkfs.vfat", "losetup"})
    if (!Shell(std::string("command -v ") + tool)) return std::string(tool) + " is not installed";
  return {};
}

bool KernelHas(const std::string& fstype) {
  return Shell("grep -qw " + fstype + " /proc/filesystems").has_value();
}

TEST(RealMounts, LoopImagesComeAndGoAsDrives) {
  if (const std::string why = IsolateMounts(); !why.empty()) GTEST_SKIP() << why;
  if (!KernelHas("ext4")) GTEST_SKIP() << "the kernel has no ext4 file system";

  const test::TempTree tree;
  const std::string first = tree.SparseFile("first.img", 8 << 20);
  const std::string second = tree.SparseFile("second.img", 8 << 20);
  ASSERT_TRUE(Shell("mkfs.ext4 -q -F -L Backup " + Quoted(first)));
  ASSERT_TRUE(Shell("mkfs.ext4 -q -F -L 'Tom & Jerry' " + Quoted(second)));
  const std::string spaced = tree.MakeDir("with space");
  const std::string broken = tree.MakeDir("new\nline");
  const LoopDevice first_loop(first);
  const LoopDevice second_loop(second);
  if (first_loop.Device().empty() || second_loop.Device().empty()) GTEST_SKIP() << "no free loop device";

  const auto service = platform::MakeLinuxDrives();
  const platform::ScopedDrives scoped(*service);
  EXPECT_EQ(service->RootPath('C'), "/");
  EXPECT_EQ(service->GetDriveType("/"), DRIVE_FIXED);

  CountingCombo combo(nullptr);
  combo.HandleNeeded();
  const int before = combo.Items()->Count();

  ASSERT_EQ(::mount(first_loop.Device().c_str(), spaced.c_str(), "ext4", 0, nullptr), 0)
      << std::strerror(errno);
  AwaitDeviceChanges(combo, 1);
  EXPECT_EQ(combo.device_changes, 1) << "one message for the mount";
  const char first_letter = LetterOf(*service, spaced);
  ASSERT_NE(first_letter, 0) << "the mount point with a space comes out whole";
  EXPECT_EQ(combo.Items()->Count(), before + 1) << "the combo box refreshed on the message";
  EXPECT_GE(combo.Items()->IndexOf(std::string(1, first_letter)), 0);
  EXPECT_EQ(service->GetDriveType(spaced), DRIVE_FIXED);
  std::string label;
  EXPECT_TRUE(service->GetVolumeLabel(spaced, label));
  EXPECT_EQ(label, "Backup");
  std::string name;
  EXPECT_TRUE(service->GetDisplayName(spaced, name));
  EXPECT_EQ(name, std::string("Backup (") + first_letter + ":)");

  ASSERT_EQ(::mount(second_loop.Device().c_str(), broken.c_str(), "ext4", 0, nullptr), 0)
      << std::strerror(errno);
  AwaitDeviceChanges(combo, 2);
  EXPECT_EQ(combo.device_changes, 2);
  const char second_letter = LetterOf(*service, broken);
  ASSERT_NE(second_letter, 0) << "the mount point with a newline comes out whole";
  EXPECT_TRUE(service->GetVolumeLabel(broken, label));
  EXPECT_EQ(label, "Tom & Jerry");

  combo.SetDrive(second_letter);
  ASSERT_EQ(::umount2(spaced.c_str(), 0), 0) << std::strerror(errno);
  AwaitDeviceChanges(combo, 3);
  EXPECT_EQ(combo.device_changes, 3) << "one message for the unmount";
  EXPECT_EQ(service->RootPath(first_letter), "");
  EXPECT_EQ(LetterOf(*service, broken), second_letter) << "the other drive kept its letter";
  EXPECT_EQ(combo.Drive(), second_letter) << "and stayed selected";
  EXPECT_EQ(::umount2(broken.c_str(), 0), 0);
  AwaitDeviceChanges(combo, 4);
}

TEST(RealMounts, AVfatImageShowsItsLabel) {
  if (const std::string why = IsolateMounts(); !why.empty()) GTEST_SKIP() << why;
  if (!KernelHas("vfat")) GTEST_SKIP() << "the kernel has no vfat file system (no module vfat)";
  const test::TempTree tree;
  const std::string image = tree.SparseFile("vfat.img", 8 << 20);
  ASSERT_TRUE(Shell("mkfs.vfat -n QUILLONVF " + Quoted(image)));
  const std::string point = tree.MakeDir("stick");
  const LoopDevice loop(image);
  if (loop.Device().empty()) GTEST_SKIP() << "no free loop device";
  const auto service = platform::MakeLinuxDrives();
  ASSERT_EQ(::mount(loop.Device().c_str(), point.c_str(), "vfat", 0, nullptr), 0) << std::strerror(errno);
  std::string label;
  EXPECT_EQ(service->GetDriveType(point), DRIVE_FIXED) << "a loop device is no removable disk";
  EXPECT_TRUE(service->GetVolumeLabel(point, label));
  EXPECT_EQ(label, "QUILLONVF");
  EXPECT_EQ(::umount2(point.c_str(), 0), 0);
}

}  // namespace
}  // namespace quillon
