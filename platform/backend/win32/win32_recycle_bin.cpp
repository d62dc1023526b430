// The recycle bin through the shell: SHQueryRecycleBinW and SHEmptyRecycleBinW for the whole
// bin, and the bin's shell folder for its items. An item's original folder and deletion date
// are the folder's "displaced" details (GetDetailsEx); a shell that gives them only as column
// texts (wine) is read through its columns. An item is acted on through its context menu: the
// command whose verb is "undelete" or "delete", or, where the shell names no verbs (wine),
// the one whose text is "Restore" or "Erase". What the shell reports as done is checked
// against the bin and the original place before it counts.
#include <windows.h>
// The shell's headers after <windows.h>.
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "quillon/platform/win32_recycle_bin.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/wide_text.h"
#include "shell_calls.h"

namespace quillon::platform {

namespace {

// The displaced-item details: where an item was deleted from, and when.
const SHCOLUMNID kDeletedFrom{FMTID_Displaced, PID_DISPLACED_FROM};
const SHCOLUMNID kDeletionDate{FMTID_Displaced, PID_DISPLACED_DATE};
constexpr UINT kFirstCommand = 1;

bool Fail(HRESULT result) {
  errno = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<int>(result);
  return false;
}

RecycleOutcome Failed(HRESULT result) {
  Fail(result);
  return RecycleOutcome::kFailed;
}

// COM on this thread for the length of one call (left as it is when the thread has it already).
class ComSession {
 public:
  ComSession() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComSession() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;

 private:
  HRESULT result_;
};

template <typename T>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }
  void** out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  T* pointer_ = nullptr;
};

// An item id list the shell allocated.
class ItemIdList {
 public:
  ItemIdList() = default;
  ~ItemIdList() { CoTaskMemFree(list_); }
  ItemIdList(ItemIdList&& other) noexcept : list_(other.list_) { other.list_ = nullptr; }
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;
  ITEMIDLIST* get() const { return list_; }
  ITEMIDLIST** out() { return &list_; }

 private:
  ITEMIDLIST* list_ = nullptr;
};

std::string Text(STRRET& ret, PCUITEMID_CHILD child) {
  wchar_t* text = nullptr;
  if (FAILED(StrRetToStrW(&ret, child, &text))) return {};
  std::string utf8 = rtl::Utf8FromWide(text);
  CoTaskMemFree(text);
  return utf8;
}

std::string Wide(const std::wstring& text) {
  return rtl::Utf8FromWide(text);
}

std::wstring Wide(const std::string& text) {
  std::wstring wide;
  rtl::WideFromUtf8(text, wide);
  return wide;
}

// Fills the item's date from a local time.
void SetDate(const SYSTEMTIME& local, RecycledItem& item) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay,
                local.wHour, local.wMinute, local.wSecond);
  item.deletion_date = text;
  SYSTEMTIME utc{};
  ::FILETIME file_time{};
  if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) != 0 &&
      SystemTimeToFileTime(&utc, &file_time) != 0) {
    const uint64_t ticks = (static_cast<uint64_t>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
    item.deleted_at = static_cast<std::time_t>(ticks / 10'000'000 - 11'644'473'600ULL);
  }
}

// A date column's text, in the locale's short date and then its time ("12/21/2026 9:10 AM").
bool ParseDateText(std::string text, SYSTEMTIME& local) {
  // Some shells set the text's direction with invisible marks.
  for (const char* mark : {"\xE2\x80\x8E", "\xE2\x80\x8F"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
  const size_t blank = text.find(' ');
  int year = 0, month = 0, day = 0;
  try {
    rtl::DecodeDate(rtl::StrToDate(text.substr(0, blank)), year, month, day);
  } catch (const rtl::Exception&) {
    return false;
  }
  int hour = 0, minute = 0, second = 0, consumed = 0;
  const std::string time = blank == std::string::npos ? "" : text.substr(blank + 1);
  if (!time.empty()) {
    if (std::sscanf(time.c_str(), "%d:%d%n:%d%n", &hour, &minute, &consumed, &second, &consumed) < 2)
      return false;
    const std::string rest = time.substr(static_cast<size_t>(consumed));
    const rtl::TFormatSettings& settings = rtl::FormatSettings();
    if (rest.find(settings.TimePMString) != std::string::npos && hour < 12) hour += 12;
    if (rest.find(settings.TimeAMString) != std::string::npos && hour == 12) hour = 0;
  }
  local = SYSTEMTIME{static_cast<WORD>(year),
                     static_cast<WORD>(month),
                     0,
                     static_cast<WORD>(day),
                     static_cast<WORD>(hour),
                     static_cast<WORD>(minute),
                     static_cast<WORD>(second),
                     0};
  return true;
}

// The recycle bin's shell folder and the columns of the details it may give only as texts.
class RecycleBinFolder {
 public:
  bool Open() {
    ComPointer<IShellFolder> desktop;
    ItemIdList bin;
    HRESULT result = SHGetDesktopFolder(reinterpret_cast<IShellFolder**>(desktop.out()));
    if (SUCCEEDED(result)) result = SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, bin.out());
    if (SUCCEEDED(result))
      result = desktop->BindToObject(bin.get(), nullptr, IID_IShellFolder2, folder_.out());
    if (FAILED(result)) return Fail(result);
    SHCOLUMNID id{};
    for (UINT column = 0; column < 64 && SUCCEEDED(folder_->MapColumnToSCID(column, &id)); ++column) {
      if (id.fmtid == kDeletedFrom.fmtid && id.pid == kDeletedFrom.pid)
        from_column_ = static_cast<int>(column);
      if (id.fmtid == kDeletionDate.fmtid && id.pid == kDeletionDate.pid)
        date_column_ = static_cast<int>(column);
    }
    return true;
  }

  // Calls `visit(child, item)` for each item; false when the listing failed.
  template <typename Visit>
  bool ForEach(Visit visit) {
    ComPointer<IEnumIDList> listing;
    const HRESULT result =
        folder_->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                             reinterpret_cast<IEnumIDList**>(listing.out()));
    if (result == S_FALSE) return true;  // an empty bin
    if (FAILED(result)) return Fail(result);
    for (;;) {
      ItemIdList child;
      ULONG fetched = 0;
      if (listing->Next(1, reinterpret_cast<PITEMID_CHILD*>(child.out()), &fetched) != S_OK || fetched != 1)
        break;
      RecycledItem item;
      Describe(child.get(), item);
      if (!visit(child.get(), item)) break;
    }
    return true;
  }

  IShellFolder2* get() const { return folder_.get(); }

 private:
  std::string DisplayName(PCUITEMID_CHILD child, SHGDNF flags) const {
    STRRET ret{};
    return SUCCEEDED(folder_->GetDisplayNameOf(child, flags, &ret)) ? Text(ret, child) : std::string();
  }

  std::string ColumnText(PCUITEMID_CHILD child, int column) const {
    SHELLDETAILS details{};
    if (column < 0 || FAILED(folder_->GetDetailsOf(child, static_cast<UINT>(column), &details))) return {};
    return Text(details.str, child);
  }

  void Describe(PCUITEMID_CHILD child, RecycledItem& item) const {
    item.id = DisplayName(child, SHGDN_INFOLDER | SHGDN_FORPARSING);
    // The name for editing keeps the extension that the shown one may hide.
    std::string name = DisplayName(child, SHGDN_INFOLDER | SHGDN_FOREDITING);
    if (name.empty()) name = DisplayName(child, SHGDN_INFOLDER);
    VARIANT value;
    VariantInit(&value);
    std::string folder;
    if (SUCCEEDED(folder_->GetDetailsEx(child, &kDeletedFrom, &value)) && value.vt == VT_BSTR)
      folder = Wide(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
    else
      folder = ColumnText(child, from_column_);
    VariantClear(&value);
    if (!folder.empty() && !name.empty())
      item.original_path = folder + (folder.back() == '\\' ? "" : "\\") + name;
    SYSTEMTIME local{};
    if (SUCCEEDED(folder_->GetDetailsEx(child, &kDeletionDate, &value)) && value.vt == VT_DATE &&
        VariantTimeToSystemTime(value.date, &local) != 0) {
      SetDate(local, item);
    } else if (ParseDateText(ColumnText(child, date_column_), local)) {
      SetDate(local, item);
    }
    VariantClear(&value);
  }

  ComPointer<IShellFolder2> folder_;
  int from_column_ = -1;
  int date_column_ = -1;
};

std::wstring WithoutAccelerator(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  return text;
}

// Runs the item's context-menu command named `verb` (or, where the shell names no verbs,
// shown as `text`). kNotOffered when there is none.
RecycleOutcome RunCommand(IShellFolder2* folder, PCUITEMID_CHILD child, const wchar_t* verb,
                          const wchar_t* text) {
  ComPointer<IContextMenu> menu;
  HRESULT result = folder->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, menu.out());
  if (FAILED(result)) return Failed(result);
  const HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return Failed(HRESULT_FROM_WIN32(GetLastError()));
  result = menu->QueryContextMenu(popup, 0, kFirstCommand, 0x7FFF, CMF_NORMAL);
  int chosen = -1, by_text = -1;
  bool any_verb = false;
  for (int i = 0, count = GetMenuItemCount(popup); SUCCEEDED(result) && i < count && chosen < 0; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    if (id == static_cast<UINT>(-1) || id < kFirstCommand) continue;
    wchar_t name[64] = L"";
    if (SUCCEEDED(menu->GetCommandString(id - kFirstCommand, GCS_VERBW, nullptr,
                                         reinterpret_cast<LPSTR>(name), ARRAYSIZE(name)))) {
      any_verb = any_verb || name[0] != L'\0';
      if (_wcsicmp(name, verb) == 0) chosen = static_cast<int>(id - kFirstCommand);
    }
    wchar_t shown[128] = L"";
    if (GetMenuStringW(popup, static_cast<UINT>(i), shown, ARRAYSIZE(shown), MF_BYPOSITION) > 0 &&
        WithoutAccelerator(shown) == text)
      by_text = static_cast<int>(id - kFirstCommand);
  }
  DestroyMenu(popup);
  if (FAILED(result)) return Failed(result);
  if (chosen < 0 && !any_verb) chosen = by_text;
  if (chosen < 0) return RecycleOutcome::kNotOffered;
  CMINVOKECOMMANDINFO invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.fMask = CMIC_MASK_FLAG_NO_UI;
  invoke.lpVerb = MAKEINTRESOURCEA(chosen);
  invoke.nShow = SW_HIDE;
  result = menu->InvokeCommand(&invoke);
  if (FAILED(result)) return Failed(result);
  return RecycleOutcome::kDone;
}

// Finds the item again by its id and runs `verb` on it; then checks that it left the bin.
RecycleOutcome ActOn(const RecycledItem& item, const wchar_t* verb, const wchar_t* text) {
  ComSession com;
  RecycleBinFolder bin;
  if (!bin.Open()) return RecycleOutcome::kFailed;
  RecycleOutcome outcome = RecycleOutcome::kGone;
  const bool listed = bin.ForEach([&](PCUITEMID_CHILD child, const RecycledItem& found) {
    if (found.id != item.id) return true;
    outcome = RunCommand(bin.get(), child, verb, text);
    return false;
  });
  if (!listed) return RecycleOutcome::kFailed;
  if (outcome != RecycleOutcome::kDone) return outcome;
  bool still_there = false;
  if (!bin.ForEach([&](PCUITEMID_CHILD, const RecycledItem& found) {
        still_there = found.id == item.id;
        return !still_there;
      }))
    return RecycleOutcome::kFailed;
  return still_there ? RecycleOutcome::kNotOffered : RecycleOutcome::kDone;
}

}  // namespace

bool QueryRecycleBin(RecycleBinSize& size) {
  SHQUERYRBINFO info{};
  info.cbSize = sizeof info;
  const HRESULT result = SHQueryRecycleBinW(nullptr, &info);
  if (FAILED(result)) return Fail(result);
  size.items = info.i64NumItems;
  size.bytes = info.i64Size;
  return true;
}

bool ListRecycleBin(std::vector<RecycledItem>& items) {
  ComSession com;
  RecycleBinFolder bin;
  items.clear();
  if (!bin.Open() || !bin.ForEach([&](PCUITEMID_CHILD, RecycledItem& item) {
        items.push_back(std::move(item));
        return true;
      }))
    return false;
  std::stable_sort(items.begin(), items.end(), [](const RecycledItem& a, const RecycledItem& b) {
    return a.deleted_at != b.deleted_at ? a.deleted_at < b.deleted_at : a.original_path < b.original_path;
  });
  return true;
}

std::string FullPathName(const std::string& path) {
  const std::wstring full = win32::FullPath(Wide(path));
  return full.empty() ? path : Wide(full);
}

const RecycledItem* LastDeletedFrom(const std::vector<RecycledItem>& items, const std::string& path) {
  std::wstring wanted = win32::FullPath(Wide(path));
  // "folder\" names the folder, as it does to the shell; "C:\" stays the root.
  while (wanted.size() > 3 && (wanted.back() == L'\\' || wanted.back() == L'/')) wanted.pop_back();
  const RecycledItem* found = nullptr;
  for (const RecycledItem& item : items)  // oldest first, so the last match is the latest
    if (!wanted.empty() && !item.original_path.empty() && win32::SamePath(Wide(item.original_path), wanted))
      found = &item;
  return found;
}

RecycleOutcome RestoreRecycled(const RecycledItem& item) {
  if (win32::Probe(Wide(item.original_path)) != win32::EntryKind::kNone) return RecycleOutcome::kPlaceTaken;
  const RecycleOutcome outcome = ActOn(item, L"undelete", L"Restore");
  if (outcome == RecycleOutcome::kDone && win32::Probe(Wide(item.original_path)) == win32::EntryKind::kNone)
    return RecycleOutcome::kNotOffered;
  return outcome;
}

RecycleOutcome EraseRecycled(const RecycledItem& item) {
  return ActOn(item, L"delete", L"Erase");
}

bool EmptyRecycleBin() {
  const HRESULT result =
      SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
  // An empty bin is no failure.
  if (FAILED(result) && result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && result != E_UNEXPECTED)
    return Fail(result);
  return true;
}

}  // namespace quillon::platform
