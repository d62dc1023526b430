/*
 * Tells whether a program file could be altered or swapped by accounts outside a short list, and
 * says why in words. The walk starts at the file and climbs folder by folder, reading the owner
 * and access list of each, and ends at the first reason found. A separate helper takes the
 * program's path out of a command line. Nothing is kept between calls.
 */
#include "program_security.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include "quillon/rtl/wide_text.h"

namespace quillon::platform::win32 {

namespace {

// What lets an account put other code in a file's or a folder's place.
constexpr ACCESS_MASK kChanging = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | WRITE_DAC |
                                  WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;

// A failed conversion counts as no match, so the account is then reported instead of being passed
// over.
bool Trusted(PSID sid) {
  if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return true;
  // NT SERVICE\TrustedInstaller, which owns what Windows itself installs.
  static const wchar_t trusted_installer_text[] =
      L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  PSID trusted_installer = nullptr;
  if (!ConvertStringSidToSidW(trusted_installer_text, &trusted_installer)) return false;
  const bool same = EqualSid(sid, trusted_installer) != FALSE;
  LocalFree(trusted_installer);
  return same;
}

std::string Named(const std::wstring& path) {
  return "'" + rtl::Utf8FromWide(path) + "'";
}

// The reason for one file or folder, or nothing.
std::optional<std::string> WhyOthersMayChangeOne(const std::wstring& path) {
  // Both pointers will lead into the descriptor's block, so they are good only until the LocalFree
  // at the end.
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                            nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return Named(path) + " cannot be checked";
  std::optional<std::string> why;
  if (owner == nullptr || !Trusted(owner)) {
    why = Named(path) +
          " belongs to an account other than the system and the administrators, which may change it";
  } else if (dacl == nullptr) {
    // A missing list grants everyone full access; an empty one grants nobody anything, and the
    // loop below then finds no reason.
    why = "everyone may change " + Named(path);
  } else {
    for (DWORD i = 0; i < dacl->AceCount && !why; ++i) {
      ACE_HEADER* header = nullptr;
      // Inherit-only entries apply to what is created below, not to this object. Deny entries are
      // passed over as well, so an allow entry counts even where a denial would override it.
      if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)) || header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
          (header->AceFlags & INHERIT_ONLY_ACE) != 0)
        continue;
      auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      if ((allowed->Mask & kChanging) != 0 && !Trusted(&allowed->SidStart))
        why = "an account other than the system and the administrators may change " + Named(path);
    }
  }
  LocalFree(descriptor);
  return why;
}

}  // namespace

std::wstring ProgramOfCommandLine(const std::wstring& command_line) {
  int count = 0;
  // For an empty line CommandLineToArgvW would return the path of the running program, so it is
  // not asked.
  wchar_t** words = command_line.empty() ? nullptr : CommandLineToArgvW(command_line.c_str(), &count);
  std::wstring program = words != nullptr && count > 0 ? words[0] : L"";
  if (words != nullptr) LocalFree(words);
  return program;
}

std::optional<std::string> WhyOthersMayChange(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Named(path) + " does not exist";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Named(path) + " is a folder";
  // The file, then every folder up to the drive's root: whoever may change a folder may put
  // another file in the program's place.
  std::wstring at = path;
  for (;;) {
    if (std::optional<std::string> why = WhyOthersMayChangeOne(at)) return why;
    const size_t slash = at.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == at.size()) return std::nullopt;
    // "C:\a\b.exe" is cut to "C:\a", then to "C:\", where the slash is the last character and the
    // walk ends. A bare "C:" would mean the current folder of that drive.
    at.resize(slash == 2 && at[1] == L':' ? slash + 1 : slash);  // "C:\a" lies in "C:\"
  }
}

}  // namespace quillon::platform::win32
