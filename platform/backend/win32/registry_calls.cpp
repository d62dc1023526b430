/*
 * Reads and changes the registry through calls that stand alone: a hive and a path go in, and a
 * result with one of three outcomes comes out. No handle outlives its call and no state is shared,
 * so calls may come in any order, except that the setters need a key that already exists. System
 * statuses are folded into outcomes in one place, which keeps the original code beside them.
 */
#include "registry_calls.h"

#include <windows.h>

#include <vector>

namespace quillon::platform::win32 {

namespace {

HKEY Root(Hive hive) {
  return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The path code arises when a parent key is absent, so both codes mean that the thing is not
// there. The system's code is kept for a missing key too.
RegistryResult Result(LSTATUS status) {
  if (status == ERROR_SUCCESS) return {};
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
    return {RegistryOutcome::kMissing, static_cast<std::uint32_t>(status)};
  return {RegistryOutcome::kFailed, static_cast<std::uint32_t>(status)};
}

// An open key, closed when it goes.
class OpenKey {
 public:
  OpenKey(Hive hive, const std::wstring& key, REGSAM access)
      : status_(RegOpenKeyExW(Root(hive), key.c_str(), 0, access, &key_)) {}
  ~OpenKey() {
    // After a failed open there is no handle to close.
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  // A copy would close the same handle twice.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  LSTATUS Status() const { return status_; }
  HKEY Key() const { return key_; }

 private:
  // Must stay declared before status_: members are initialized in this order, and the open that
  // sets status_ also fills key_. The other way round, the nullptr here would wipe out the handle.
  HKEY key_ = nullptr;
  LSTATUS status_;
};

// Both integer widths become one kind, so a caller tells them apart by the count of bytes, 4 or 8.
ValueKind KindOf(DWORD type) {
  switch (type) {
    case REG_SZ:
      return ValueKind::kString;
    case REG_EXPAND_SZ:
      return ValueKind::kExpandString;
    case REG_DWORD:
    case REG_QWORD:
      return ValueKind::kInteger;
    case REG_BINARY:
      return ValueKind::kBinary;
    default:
      return ValueKind::kOther;
  }
}

}  // namespace

RegistryResult ProbeKey(Hive hive, const std::wstring& key) {
  const OpenKey open(hive, key, KEY_QUERY_VALUE);
  // A key that may not be read is there all the same.
  if (open.Status() == ERROR_ACCESS_DENIED) return {};
  return Result(open.Status());
}

// A key that was already there gives kDone as well. The handle is closed at once because the other
// calls open the key by its path.
RegistryResult CreateKey(Hive hive, const std::wstring& key) {
  HKEY created = nullptr;
  const LSTATUS status = RegCreateKeyExW(Root(hive), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_QUERY_VALUE, nullptr, &created, nullptr);
  if (status == ERROR_SUCCESS) RegCloseKey(created);
  return Result(status);
}

// On failure the three outputs stay as they were. On success just one of text and bytes is
// written, as the kind says, and the other keeps its old content.
RegistryResult QueryValue(Hive hive, const std::wstring& key, const std::wstring& name, ValueKind& kind,
                          std::wstring& text, std::string& bytes) {
  const OpenKey open(hive, key, KEY_QUERY_VALUE);
  if (open.Status() != ERROR_SUCCESS) return Result(open.Status());
  std::vector<BYTE> data(256);
  DWORD type = REG_NONE;
  LSTATUS status;
  // Another process may make the value longer between two calls; ask again until it fits.
  for (;;) {
    // Set anew on each pass, since the call overwrites it with the size of the value.
    DWORD size = static_cast<DWORD>(data.size());
    status = RegQueryValueExW(open.Key(), name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) {
      // A value of 300 bytes grows the buffer from 256 to 512, one of 1000 bytes to 1000. Doubling
      // makes sure that each pass gains room whatever size was reported.
      data.resize(std::max<size_t>(size, data.size() * 2));
      continue;
    }
    // From here on the buffer's size is the value's own length, which both branches below rely on.
    data.resize(status == ERROR_SUCCESS ? size : 0);
    break;
  }
  if (status != ERROR_SUCCESS) return Result(status);
  kind = KindOf(type);
  if (kind == ValueKind::kString || kind == ValueKind::kExpandString) {
    // The stored text need not end with a NUL, and may end with several.
    text.assign(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    // A NUL inside the text ends it too: "a", NUL, "b" gives "a".
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
  } else {
    bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());
  }
  return {};
}

RegistryResult SetStringValue(Hive hive, const std::wstring& key, const std::wstring& name,
                              const std::wstring& data) {
  const OpenKey open(hive, key, KEY_SET_VALUE);
  if (open.Status() != ERROR_SUCCESS) return Result(open.Status());
  // The size is in bytes, not characters: "ab" takes (2 + 1) * 2 = 6.
  const DWORD size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));  // with its NUL
  return Result(
      RegSetValueExW(open.Key(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), size));
}

RegistryResult SetValue(Hive hive, const std::wstring& key, const std::wstring& name, ValueKind kind,
                        const std::string& bytes) {
  DWORD type = REG_NONE;
  switch (kind) {
    case ValueKind::kString:
      type = REG_SZ;
      break;
    case ValueKind::kExpandString:
      type = REG_EXPAND_SZ;
      break;
    case ValueKind::kInteger:
      // The width comes from the data alone: 8 bytes make a REG_QWORD, any other length goes out
      // as REG_DWORD.
      type = bytes.size() == 8 ? REG_QWORD : REG_DWORD;
      break;
    case ValueKind::kBinary:
      type = REG_BINARY;
      break;
    case ValueKind::kOther:
      type = REG_MULTI_SZ;
      break;
  }
  const OpenKey open(hive, key, KEY_SET_VALUE);
  if (open.Status() != ERROR_SUCCESS) return Result(open.Status());
  return Result(RegSetValueExW(open.Key(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())));
}

// kMissing can mean that either the key or the value is absent.
RegistryResult DeleteValue(Hive hive, const std::wstring& key, const std::wstring& name) {
  const OpenKey open(hive, key, KEY_SET_VALUE);
  if (open.Status() != ERROR_SUCCESS) return Result(open.Status());
  return Result(RegDeleteValueW(open.Key(), name.c_str()));
}

RegistryResult DeleteTree(Hive hive, const std::wstring& key) {
  // The empty path is the hive itself, which is nobody's to empty.
  if (key.empty()) return {RegistryOutcome::kFailed, ERROR_INVALID_PARAMETER};
  return Result(RegDeleteTreeW(Root(hive), key.c_str()));
}

}  // namespace quillon::platform::win32
