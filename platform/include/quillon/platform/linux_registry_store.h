// LinuxRegistryStore: the auto-start keys of the registry as a Linux desktop starts programs.
//
//   <hive>\Software\Microsoft\Windows\CurrentVersion\Run
//       one desktop entry per value, <folder>/<name>.desktop, in the autostart folder of
//       the user ($XDG_CONFIG_HOME/autostart) or of the machine (the first folder of
//       $XDG_CONFIG_DIRS, default /etc/xdg, with autostart appended);
//   <hive>\Software\Microsoft\Windows\CurrentVersion\RunServices
//       one systemd service per value, enabled through its .wants link: a system unit
//       (started at boot) for the machine, a user unit (started at login) for the user.
//
// The data of a value is the command line the entry or unit starts (run_command_line.h): most
// often the path of a program alone. Other keys hold
// no values and cannot be written; the auto-start keys and their parents always exist.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "quillon/platform/registry_store.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

// The four folders the store works in.
struct QUILLON_PLATFORM_EXPORT LinuxRegistryFolders {
  std::string UserAutostart;     // $XDG_CONFIG_HOME/autostart, default ~/.config/autostart
  std::string MachineAutostart;  // first folder of $XDG_CONFIG_DIRS (default /etc/xdg) + /autostart
  std::string UserUnits;         // $XDG_CONFIG_HOME/systemd/user, default ~/.config/systemd/user
  std::string MachineUnits;      // /etc/systemd/system

  // The folders as the desktop and systemd find them from the process's environment
  // (XDG_CONFIG_HOME, XDG_CONFIG_DIRS and HOME, else the password database). A user folder
  // stays empty when no home folder can be found; operations on it then fail.
  static LinuxRegistryFolders FromEnvironment();
};

// Decides whether a program may be registered for the machine: as a service, which systemd
// starts as root at boot, or as a desktop entry, which starts it for every user who logs in.
// Why not, or nothing when it may.
using ServiceProgramCheck = std::function<std::optional<std::string>(const std::string& program)>;

// The store's check: the program must be a regular file that, like every folder on its path
// (as given and with links resolved), belongs to root and may be written by root alone.
// Otherwise another user could put code there that root, or everyone who logs in, would run.
QUILLON_PLATFORM_EXPORT std::optional<std::string> CheckRootOwnedProgram(const std::string& program);

// Values are named after files, so a value name is refused (ERegistryException) when it is
// empty, ".", "..", or holds "/", a NUL or a line break. Files are written under a temporary
// name and renamed into place, so no half-written entry is ever seen by the desktop.
//
// Reading: an entry the desktop treats as absent (Hidden=true, X-GNOME-Autostart-enabled=false)
// and a unit that is not enabled or is masked read as no value, since they start nothing;
// deleting them does nothing. An entry without a program to start (no Exec or ExecStart, or
// one that cannot be parsed, or a file that is not a regular one) is a value of another type.
class QUILLON_PLATFORM_EXPORT LinuxRegistryStore : public RegistryStore {
 public:
  // `check` vets every program written for the machine, service or desktop entry
  // (ERegistryException when it refuses); the user's own values start programs as that user
  // alone and are not checked.
  explicit LinuxRegistryStore(LinuxRegistryFolders folders,
                              ServiceProgramCheck check = CheckRootOwnedProgram);

  const LinuxRegistryFolders& Folders() const { return folders_; }

  bool KeyExists(HKEY root, const std::string& key) const override;
  bool CreateKey(HKEY root, const std::string& key) override;
  std::optional<TRegValue> ReadValue(HKEY root, const std::string& key,
                                     const std::string& name) const override;
  void WriteString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& data) override;
  bool DeleteValue(HKEY root, const std::string& key, const std::string& name) override;

  // The file that holds a value of an auto-start key (the unit file for RunServices), or
  // nothing for any other key. Throws ERegistryException for a refused name.
  std::optional<std::string> ValuePath(HKEY root, const std::string& key, const std::string& name) const;

 private:
  LinuxRegistryFolders folders_;
  ServiceProgramCheck check_;
};

}  // namespace quillon::platform
