/*
 * Keeps registry values for the program, either at their real places or, when a sandbox key is
 * set, in a private tree under the current user's hive that mirrors both roots. Each operation
 * first turns its root and key into a Place through Locate, then hands that to the win32 calls and
 * translates their outcome. Reading, writing and deleting values throw ERegistryException on
 * failure, while KeyExists and CreateKey answer false. Writes to the machine's start-up keys must
 * first pass the check given at construction, if there is one.
 */
#include "quillon/platform/win32_registry_store.h"

#include "program_security.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/wide_text.h"
#include "registry/registry_path.h"
#include "registry_calls.h"

namespace quillon::platform {

using win32::Hive;
using win32::RegistryOutcome;
using win32::RegistryResult;

// Where a key of the store lies in the system's registry.
struct Win32RegistryStore::Place {
  Hive hive;
  std::wstring key;
};

namespace {

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kRunServicesKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

// Converts text for the wide registry calls, or throws; `what` names the offending part in the
// message.
std::wstring Checked(const std::string& text, const char* what) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(text, wide))
    throw ERegistryException(std::string("The ") + what + " holds a NUL or is not UTF-8");
  return wide;
}

[[noreturn]] void Fail(const std::string& what, const RegistryResult& result) {
  throw ERegistryException(what + ": " + rtl::SysErrorMessage(static_cast<int>(result.error)));
}

}  // namespace

// A returned text is the reason for refusal; WriteString takes an empty optional as consent.
std::optional<std::string> CheckAdministratorsOnlyProgram(const std::string& command_line) {
  std::wstring wide;
  if (!rtl::WideFromUtf8(command_line, wide)) return "the command line is not UTF-8 text";
  const std::wstring program = win32::ProgramOfCommandLine(wide);
  // The length test comes first, so the indexing stays in range. "C:\a" passes with four
  // characters; "C:\" alone, "app.exe" and "\\server\app.exe" do not.
  const bool full = program.size() > 3 && program[1] == L':' && program[2] == L'\\';
  if (!full) return "the program is not named by a full path (\"C:\\...\")";
  return win32::WhyOthersMayChange(program);
}

Win32RegistryStore::Win32RegistryStore(std::string sandbox, MachineProgramCheck check)
    : sandbox_(std::move(sandbox)), check_(std::move(check)) {
  if (sandbox_.empty()) return;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // The empty key yields the sandbox's own copy of each root, so both exist before the first
    // read or write.
    const Place place = Locate(root, "");
    const RegistryResult made = win32::CreateKey(place.hive, place.key);
    if (made.outcome != RegistryOutcome::kDone) Fail("Cannot make the key '" + sandbox_ + "'", made);
  }
}

// With the sandbox "Software\Test", key "A\B" under HKEY_LOCAL_MACHINE becomes
// "Software\Test\HKEY_LOCAL_MACHINE\A\B" in the current user's hive. Without a sandbox the key is
// used as given, and a root other than HKEY_LOCAL_MACHINE counts as the current user.
Win32RegistryStore::Place Win32RegistryStore::Locate(HKEY root, const std::string& key) const {
  std::wstring path = Checked(key, "key path");
  if (sandbox_.empty()) return {root == HKEY_LOCAL_MACHINE ? Hive::LocalMachine : Hive::CurrentUser, path};
  std::wstring inside = Checked(sandbox_, "sandbox key") +
                        (root == HKEY_LOCAL_MACHINE ? L"\\HKEY_LOCAL_MACHINE" : L"\\HKEY_CURRENT_USER");
  // An empty key adds nothing, which avoids a trailing backslash.
  if (!path.empty()) inside += L"\\" + path;
  return {Hive::CurrentUser, std::move(inside)};
}

// False also covers a probe that failed for another reason than a missing key.
bool Win32RegistryStore::KeyExists(HKEY root, const std::string& key) const {
  try {
    const Place place = Locate(root, key);
    return win32::ProbeKey(place.hive, place.key).outcome == RegistryOutcome::kDone;
  } catch (const ERegistryException&) {
    return false;  // a refused path names no key
  }
}

bool Win32RegistryStore::CreateKey(HKEY root, const std::string& key) {
  try {
    const Place place = Locate(root, key);
    return win32::CreateKey(place.hive, place.key).outcome == RegistryOutcome::kDone;
  } catch (const ERegistryException&) {
    return false;
  }
}

// Empty when the call reports the value missing; a malformed key or name throws, as does a failed
// read.
std::optional<TRegValue> Win32RegistryStore::ReadValue(HKEY root, const std::string& key,
                                                       const std::string& name) const {
  const Place place = Locate(root, key);
  win32::ValueKind kind = win32::ValueKind::kOther;
  std::wstring text;
  std::string bytes;
  const RegistryResult result =
      win32::QueryValue(place.hive, place.key, Checked(name, "value name"), kind, text, bytes);
  if (result.outcome == RegistryOutcome::kMissing) return std::nullopt;
  if (result.outcome == RegistryOutcome::kFailed) Fail("Cannot read '" + name + "'", result);
  // The two string kinds arrive in `text` and become UTF-8; the others pass on their raw bytes, an
  // unrecognised kind as rdUnknown instead of an error.
  switch (kind) {
    case win32::ValueKind::kString:
      return TRegValue{TRegDataType::rdString, rtl::Utf8FromWide(text)};
    case win32::ValueKind::kExpandString:
      return TRegValue{TRegDataType::rdExpandString, rtl::Utf8FromWide(text)};
    case win32::ValueKind::kInteger:
      return TRegValue{TRegDataType::rdInteger, std::move(bytes)};
    case win32::ValueKind::kBinary:
      return TRegValue{TRegDataType::rdBinary, std::move(bytes)};
    case win32::ValueKind::kOther:
      break;
  }
  return TRegValue{TRegDataType::rdUnknown, std::move(bytes)};
}

void Win32RegistryStore::WriteString(HKEY root, const std::string& key, const std::string& name,
                                     const std::string& data) {
  const Place place = Locate(root, key);
  // Tests the root the caller asked for, not the resolved place, so the check applies in a sandbox
  // too.
  const bool machine_start = root == HKEY_LOCAL_MACHINE && (detail::EqualsNoCase(key, kRunKey) ||
                                                            detail::EqualsNoCase(key, kRunServicesKey));
  if (machine_start && check_)
    if (const std::optional<std::string> why = check_(data))
      throw ERegistryException("The program of '" + name + "' is refused for the machine: " + *why);
  // Name and data are both converted before the call, so malformed text throws with nothing
  // written.
  const RegistryResult result = win32::SetStringValue(place.hive, place.key, Checked(name, "value name"),
                                                      Checked(data, "value's text"));
  if (result.outcome != RegistryOutcome::kDone) Fail("Failed to set data for '" + name + "'", result);
}

// False means there was nothing to delete; other failures throw.
bool Win32RegistryStore::DeleteValue(HKEY root, const std::string& key, const std::string& name) {
  const Place place = Locate(root, key);
  const RegistryResult result = win32::DeleteValue(place.hive, place.key, Checked(name, "value name"));
  if (result.outcome == RegistryOutcome::kMissing) return false;
  if (result.outcome == RegistryOutcome::kFailed) Fail("Cannot delete '" + name + "'", result);
  return true;
}

}  // namespace quillon::platform
