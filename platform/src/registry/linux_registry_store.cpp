#include "quillon/platform/linux_registry_store.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop_entry.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/run_command_line.h"
#include "registry_path.h"
#include "small_files.h"
#include "systemd_unit.h"

namespace quillon::platform {

using namespace detail;

namespace {

constexpr std::string_view kRunKey = "software\\microsoft\\windows\\currentversion\\run";
constexpr std::string_view kRunServicesKey = "software\\microsoft\\windows\\currentversion\\runservices";
// Entries and units are a few hundred bytes; anything far larger is not one of them.
constexpr size_t kMaxFileSize = 1 << 20;

enum class KeyKind { Other, Parent, Run, RunServices };

KeyKind Classify(const std::string& key) {
  const std::string lower = LowerAscii(key);
  if (lower == kRunKey) return KeyKind::Run;
  if (lower == kRunServicesKey) return KeyKind::RunServices;
  if (lower.empty() || (kRunKey.substr(0, lower.size()) == lower && kRunKey[lower.size()] == '\\'))
    return KeyKind::Parent;
  return KeyKind::Other;
}

std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) out += (c == '\0' || c == '\n' || c == '\r') ? '?' : c;
  return out;
}

void CheckName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\n\r\0", 4)) != std::string::npos)
    throw ERegistryException("The value name '" + Printable(name) +
                             "' is refused: it cannot name a file of its own");
}

// Why the file written for a value would never start its program, or nothing.
std::optional<std::string> WhyNeverStarts(const std::string& name, const std::vector<std::string>& arguments,
                                          bool service) {
  if (!IsValidUtf8(name)) return "the value name is not UTF-8, which the desktop and systemd require";
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the value name holds control characters";
  // systemd starts a session's entries as units of its own ("app-NAME@autostart.service", NAME
  // escaped as in ServiceUnitName), and skips an entry whose file is hidden.
  if (!service && name.front() == '.') return "systemd skips an entry whose name begins with a dot";
  constexpr size_t kAutostartUnitExtra = sizeof "app-@autostart" - sizeof "";
  if (!service && ServiceUnitName(name).size() + kAutostartUnitExtra > NAME_MAX)
    return "the value name is too long for the unit systemd makes of the entry";
  const std::string& program = arguments.front();
  if (program.front() != '/') return "the program's path is not absolute";
  if (program.back() == '/') return "the program's path names a folder";
  if (program.size() >= PATH_MAX) return "the program's path is longer than the system takes";
  if (service && !SystemdCanStart(program))
    return "systemd cannot start a program whose path holds quotes, backslashes, control characters or "
           "bytes that are not UTF-8";
  if (!service && !DesktopCanStart(program))
    return "the desktop cannot start a program whose path holds control characters or bytes that are not "
           "UTF-8";
  // Both files are read as UTF-8 text: systemd drops a line that is not, and the desktop the entry.
  for (size_t i = 1; i < arguments.size(); ++i)
    if (!IsValidUtf8(arguments[i]) || (!service && !arguments[i].empty() && !DesktopCanStart(arguments[i])))
      return "argument " + std::to_string(i) + " holds bytes that are not UTF-8 or control characters " +
             (service ? "" : "the desktop cannot carry");
  return std::nullopt;
}

[[noreturn]] void Fail(std::string_view what, const std::string& path, int error) {
  throw ERegistryException(std::string(what) + " '" + path + "': " + std::generic_category().message(error));
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (CurrentFileSystemCalls().GetPwUidR(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found && found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// What a unit folder's .wants link is named after, for the machine and for the user.
std::string_view WantedBy(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? "multi-user.target" : "default.target";
}

// The link that enables a unit for the machine or the user: in the .wants folder beside the
// unit file, named as the unit.
struct WantsLink {
  std::string folder;
  std::string name;
  std::string Path() const { return folder + "/" + name; }
};

WantsLink WantsLinkOf(const std::string& unit_path, HKEY root) {
  const size_t slash = unit_path.rfind('/');
  return {unit_path.substr(0, slash) + "/" + std::string(WantedBy(root)) + ".wants",
          unit_path.substr(slash + 1)};
}

bool IsMasked(const std::string& unit_path) {
  char target[16];
  const ssize_t n = CurrentFileSystemCalls().ReadlinkAt(AT_FDCWD, unit_path.c_str(), target, sizeof target);
  return n >= 0 && std::string_view(target, static_cast<size_t>(n)) == "/dev/null";
}

}  // namespace

LinuxRegistryFolders LinuxRegistryFolders::FromEnvironment() {
  LinuxRegistryFolders folders;
  std::string config_home;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config_home = xdg;
  } else if (const std::string home = HomeFolder(); !home.empty()) {
    config_home = home + "/.config";
  }
  if (!config_home.empty()) {
    folders.UserAutostart = config_home + "/autostart";
    folders.UserUnits = config_home + "/systemd/user";
  }
  // The first folder of the list is the one that overrides the others, so an entry there is
  // the one the desktop uses. Relative folders are not valid there and are skipped.
  std::string config_dir = "/etc/xdg";
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
    std::string_view list = dirs;
    while (!list.empty()) {
      const size_t colon = std::min(list.find(':'), list.size());
      const std::string_view dir = list.substr(0, colon);
      if (!dir.empty() && dir.front() == '/') {
        config_dir = std::string(dir);
        break;
      }
      list.remove_prefix(std::min(colon + 1, list.size()));
    }
  }
  while (config_dir.size() > 1 && config_dir.back() == '/') config_dir.pop_back();
  folders.MachineAutostart = config_dir + "/autostart";
  folders.MachineUnits = "/etc/systemd/system";
  return folders;
}

LinuxRegistryStore::LinuxRegistryStore(LinuxRegistryFolders folders, ServiceProgramCheck check)
    : folders_(std::move(folders)), check_(std::move(check)) {}

bool LinuxRegistryStore::KeyExists(HKEY, const std::string& key) const {
  return Classify(key) != KeyKind::Other;
}

bool LinuxRegistryStore::CreateKey(HKEY root, const std::string& key) {
  return KeyExists(root, key);
}

std::optional<std::string> LinuxRegistryStore::ValuePath(HKEY root, const std::string& key,
                                                         const std::string& name) const {
  const KeyKind kind = Classify(key);
  if (kind != KeyKind::Run && kind != KeyKind::RunServices) return std::nullopt;
  CheckName(name);
  const bool machine = root == HKEY_LOCAL_MACHINE;
  const std::string& folder = kind == KeyKind::Run
                                  ? (machine ? folders_.MachineAutostart : folders_.UserAutostart)
                                  : (machine ? folders_.MachineUnits : folders_.UserUnits);
  if (folder.empty())
    throw ERegistryException("No folder for the current user's values: the home folder is unknown");
  return folder + "/" + (kind == KeyKind::Run ? name + ".desktop" : ServiceUnitName(name));
}

std::optional<TRegValue> LinuxRegistryStore::ReadValue(HKEY root, const std::string& key,
                                                       const std::string& name) const {
  const std::optional<std::string> path = ValuePath(root, key, name);
  if (!path) return std::nullopt;
  const bool service = Classify(key) == KeyKind::RunServices;
  if (service) {
    // A unit starts only when it is enabled and not masked.
    if (IsMasked(*path)) return std::nullopt;
    const std::string link = WantsLinkOf(*path, root).Path();
    struct stat st {};
    if (CurrentFileSystemCalls().FstatAt(AT_FDCWD, link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      Fail("Cannot read", link, errno);
    }
  }
  std::string text;
  FileKind kind = FileKind::Other;
  if (const int e = ReadSmallFile(*path, kMaxFileSize, text, kind)) {
    if (e == ENOENT || e == ENOTDIR) return std::nullopt;
    Fail("Cannot read", *path, e);
  }
  if (kind != FileKind::Regular) return TRegValue{TRegDataType::rdUnknown, {}};
  std::optional<std::vector<std::string>> arguments;
  if (service) {
    if (const std::optional<std::string> exec = ParseExecStart(text)) arguments = ExecStartArguments(*exec);
  } else {
    const DesktopEntry entry = ParseDesktopEntry(text);
    if (entry.Hidden || entry.AutostartDisabled) return std::nullopt;
    if (entry.Exec) arguments = ExecArguments(*entry.Exec);
  }
  if (!arguments) return TRegValue{TRegDataType::rdUnknown, {}};
  return TRegValue{TRegDataType::rdString, JoinRunCommandLine(*arguments)};
}

void LinuxRegistryStore::WriteString(HKEY root, const std::string& key, const std::string& name,
                                     const std::string& data) {
  const std::optional<std::string> path = ValuePath(root, key, name);
  if (!path) throw ERegistryException("Failed to set data for '" + name + "': this key holds no values here");
  const bool service = Classify(key) == KeyKind::RunServices;
  const std::vector<std::string> arguments = SplitRunCommandLine(data);
  if (arguments.empty() || arguments[0].empty())
    throw ERegistryException("Failed to set data for '" + name + "': no program to start");
  const std::string& program = arguments[0];
  // What systemd or the desktop would never start would be a registration that silently does
  // nothing, reported as done and read back as registered.
  if (const std::optional<std::string> why = WhyNeverStarts(name, arguments, service))
    throw ERegistryException("Failed to set data for '" + Printable(name) + "': " + *why);
  if (root == HKEY_LOCAL_MACHINE && check_)
    if (const std::optional<std::string> why = check_(program))
      throw ERegistryException("Failed to set data for '" + name + "': " +
                               (service
                                    ? "a service of the machine runs as root"
                                    : "the machine's entry starts the program for every user who logs in") +
                               ", but " + *why);
  const size_t slash = path->rfind('/');
  const std::string folder = path->substr(0, slash);
  const std::string file = path->substr(slash + 1);
  // Folders of the user's own are private to the user, as the base-directory rules ask.
  const mode_t folder_mode = root == HKEY_LOCAL_MACHINE ? 0755 : 0700;
  if (const int e = MakeFolders(folder, folder_mode)) Fail("Cannot create", folder, e);
  const std::string content =
      service ? MakeServiceUnit(name, arguments, WantedBy(root)) : MakeDesktopEntry(name, arguments);
  if (const int e = WriteFileReplacing(folder, file, content, 0644)) Fail("Cannot write", *path, e);
  if (service) {
    const WantsLink link = WantsLinkOf(*path, root);
    if (int e = MakeFolders(link.folder, folder_mode);
        e != 0 || (e = SymlinkReplacing(link.folder, link.name, "../" + file)) != 0)
      Fail("Cannot enable", link.Path(), e);
  }
}

bool LinuxRegistryStore::DeleteValue(HKEY root, const std::string& key, const std::string& name) {
  // What reads as no value (a hidden entry, a unit that is not enabled) is left alone: it is
  // someone's choice not to start that program, not a value of ours.
  if (!ReadValue(root, key, name)) return false;
  const std::string path = *ValuePath(root, key, name);
  if (Classify(key) == KeyKind::RunServices) {
    const std::string link = WantsLinkOf(path, root).Path();
    if (CurrentFileSystemCalls().UnlinkAt(AT_FDCWD, link.c_str(), 0) != 0 && errno != ENOENT)
      Fail("Cannot remove", link, errno);
  }
  if (CurrentFileSystemCalls().UnlinkAt(AT_FDCWD, path.c_str(), 0) != 0) {
    if (errno == ENOENT) return false;
    Fail("Cannot remove", path, errno);
  }
  return true;
}

}  // namespace quillon::platform
