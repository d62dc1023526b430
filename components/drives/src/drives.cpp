#include "quillon/drives.h"

#include <cstring>

#include "quillon/platform/drives.h"
#include "quillon/rtl/form_stream.h"

namespace quillon {

using platform::CurrentDrives;
using platform::SHFILEINFOA;
using platform::SHGetFileInfoA;

vcl::TImageList* SmallIcon = nullptr;
SHFILEINFOA SFI{};
uintptr_t Ret = 0;

namespace {

std::string RootPathOf(const std::string& letter) {
  return letter.empty() ? std::string() : CurrentDrives().RootPath(letter[0]);
}

// The label of a root path into `buffer`, which holds `size` bytes with the NUL; a failed
// query leaves the buffer as it was.
void GetVolumeInformationA(const std::string& root, char* buffer, size_t size) {
  std::string label;
  if (!CurrentDrives().GetVolumeLabel(root, label)) return;
  const size_t n = std::min(label.size(), size - 1);
  std::memcpy(buffer, label.data(), n);
  buffer[n] = '\0';
}

std::string UpToNul(const char* text, size_t max) {
  return std::string(text, ::strnlen(text, max));
}

}  // namespace

void ListDrives(rtl::TStrings* List, TDrivesType DrivesType) {
  List->Clear();
  // Type codes and the set's members share their ordinals: the set's bits are the filter.
  for (char letter : platform::ListedLetters(CurrentDrives(), DrivesType.Bits()))
    List->Add(std::string(1, letter));
}

void DrawDriveItem(const std::string& Text, vcl::TCanvas* Canvas, vcl::TRect Rect, bool DisplayLabel,
                   bool DisplaySysName, bool DisplayBrackets, bool DisplayIcons) {
  char volume_label[261] = {};
  platform::Drives& drives = CurrentDrives();
  const std::string root = RootPathOf(Text);
  std::string caption = Text + ": ";
  if (DisplaySysName) {
    SHFILEINFOA info{};
    (void)SHGetFileInfoA(root.c_str(), 0, &info, sizeof info, platform::SHGFI_DISPLAYNAME);
    caption = UpToNul(info.szDisplayName, sizeof info.szDisplayName);
  } else if (DisplayLabel && drives.GetDriveType(root) != platform::DRIVE_REMOVABLE) {
    if (DisplayBrackets) caption += "[";
    const uint32_t saved = drives.SetErrorMode(platform::SEM_FAILCRITICALERRORS);
    try {
      GetVolumeInformationA(root, volume_label, 255);
    } catch (...) {
      // A query that raises is a failed query: an empty label, and the paint goes on.
      volume_label[0] = '\0';
    }
    drives.SetErrorMode(saved);
    caption += UpToNul(volume_label, sizeof volume_label);
    if (DisplayBrackets) caption += "]";
  }

  Canvas->FillRect(Rect);
  vcl::TRect r = Rect;
  r.Top += 1;
  r.Bottom -= 1;
  r.Left += 2;
  int32_t indent = 2;
  if (DisplayIcons) {
    // Integer division truncates toward zero, so an item lower than the icon lets it
    // overhang above and below alike.
    const int32_t icon_top = r.Top + (r.Bottom - r.Top - 16) / 2;
    SHFILEINFOA info{};
    (void)SHGetFileInfoA(root.c_str(), 0, &info, sizeof info,
                         platform::SHGFI_ICON | platform::SHGFI_SMALLICON);
    if (info.hIcon != 0) platform::DestroyIcon(info.hIcon);
    if (SmallIcon) SmallIcon->Draw(Canvas, r.Left, icon_top, info.iIcon, true);
    indent = 20;
  }
  r.Left += indent;
  vcl::DrawText(Canvas->Handle(), caption.c_str(), static_cast<int32_t>(caption.size()), &r,
                vcl::DT_NOPREFIX | vcl::DT_SINGLELINE | vcl::DT_VCENTER);
}

int32_t ItemHeightForFont(vcl::TFont* Font) {
  vcl::HDC dc = vcl::GetDC(nullptr);
  vcl::TEXTMETRICA metrics{};
  try {
    const vcl::HFONT saved = vcl::SelectObject(dc, Font);
    vcl::GetTextMetricsA(dc, &metrics);
    vcl::SelectObject(dc, saved);
  } catch (...) {
    vcl::ReleaseDC(nullptr, dc);
    throw;
  }
  vcl::ReleaseDC(nullptr, dc);
  return metrics.tmHeight + 1;
}

namespace Drives {

void Initialization() {
  if (SmallIcon) return;
  SmallIcon = new vcl::TImageList(nullptr);
  Ret = SHGetFileInfoA("", 0, &SFI, sizeof SFI, platform::SHGFI_SYSICONINDEX | platform::SHGFI_SMALLICON);
  if (Ret != 0) {
    SmallIcon->SetHandle(Ret);
    SmallIcon->SetShareImages(true);
    SmallIcon->SetDrawingStyle(vcl::TDrawingStyle::dsTransparent);
  }
  rtl::RegisterClasses({&TDrivesComboBox::StaticClass(), &TDrivesListBox::StaticClass()});
}

void Finalization() {
  delete SmallIcon;
  SmallIcon = nullptr;
}

}  // namespace Drives

namespace {

// The unit's start-up and shut-down with the program's. In a package, the package's
// Initialize and Finalize run them instead, in the order of its unit table.
#ifndef QUILLON_PACKAGE_UNIT
struct UnitLifetime {
  UnitLifetime() { Drives::Initialization(); }
  ~UnitLifetime() { Drives::Finalization(); }
} unit_lifetime;
#endif

}  // namespace

}  // namespace quillon
