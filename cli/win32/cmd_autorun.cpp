// quillon autorun status|enable|disable on Windows: the values of the registry's Run and
// RunServices keys, which Windows reads at logon (RunServices: older systems, at boot).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "autorun_registration.h"
#include "commands.h"
#include "messages.h"
#include "quillon/platform/registry_store.h"
#include "quillon/rtl/wide_text.h"
#include "win32/command_line.h"

namespace quillon::cli {

namespace {

// Shared by enable and disable, so that both choose the key with the same words. That --service
// needs --machine is checked in Change, not declared here.
constexpr Option kChangeOptions[] = {
    {"machine", "",
     "for every user of the machine (HKEY_LOCAL_MACHINE; an administrator only),\nnot the current user"},
    {"service", "", "under RunServices (with --machine), not Run"},
};

// Declares no options: status looks under both keys, for the user and for the machine, so there is
// nothing to choose.
constexpr CommandSpec kStatus{
    .name = "autorun status",
    .synopsis = "NAME",
    .description =
        "Prints every place where the value NAME is registered to start automatically, one line\n"
        "each: who it starts for (current user or machine), the key (Run or RunServices) and\n"
        "the command line it runs, separated by tabs; \"not registered\" when there is none.\n"
        "Within each key the first line is the one the auto-run component finds: the current\n"
        "user's before the machine's. The keys are HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE\n"
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run and \\RunServices.\n",
    .notes =
        "Exit status: 0 when the value is registered somewhere, 1 when it is not, 2 for a usage error.\n",
};

constexpr CommandSpec kEnable{
    .name = "autorun enable",
    .synopsis = "[--machine [--service]] NAME -- PROGRAM [ARGS...]",
    .description =
        "Registers PROGRAM with its ARGS under the value NAME, as the auto-run component does\n"
        "(any registration of NAME under the same key is replaced): for the current user by\n"
        "default, for the machine with --machine, under RunServices with --service. PROGRAM is\n"
        "made a full path; the command line is quoted as Windows splits it. A program registered for\n"
        "the machine must be one that only the system and the administrators may change, as must\n"
        "every folder on its path ('Program Files' is such a folder).\n",
    .options = kChangeOptions,
    .notes = "Exit status: 0 when registered, 1 when refused or not written, 2 for a usage error.\n",
};

constexpr CommandSpec kDisable{
    .name = "autorun disable",
    .synopsis = "[--machine [--service]] NAME",
    .description =
        "Removes the registration NAME, as the auto-run component does: from the current user's\n"
        "and the machine's values of the key (Run, or RunServices with --service).\n",
    .options = kChangeOptions,
    .notes =
        "Exit status: 0 when removed, 1 when it was not registered or cannot be removed,\n"
        "2 for a usage error.\n",
};

// The full path of a program named with a folder; a bare name stays, for the system to look
// up on its path when it starts it.
std::string FullProgramPath(const std::string& program) {
  // The colon counts because 'C:tool.exe' is relative to the current folder of drive C. So
  // 'tool.exe' is returned as typed, while 'bin\tool.exe', 'bin/tool.exe' and 'C:tool.exe' are
  // resolved.
  if (program.find_first_of("\\/:") == std::string::npos) return program;
  // The bytes go in as a u8string so that the path takes them as UTF-8; a plain char string would
  // be read in the system's narrow code page.
  std::error_code error;
  const std::filesystem::path full =
      std::filesystem::absolute(std::filesystem::path(std::u8string(program.begin(), program.end())), error);
  // Without a full path the program is kept as typed, and the caller is not told.
  if (error) return program;
  // Resolves '.' and '..' by the text alone, without looking at the disk, and turns '/' into '\':
  // from C:\work, '../bin/tool.exe' becomes 'C:\bin\tool.exe'.
  const std::u8string text = full.lexically_normal().make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

// Why NAME cannot name a value, or nothing.
std::optional<std::string> RefusedName(const std::string& name) {
  // Filled only to try the conversion; the name itself is passed on as UTF-8.
  std::wstring wide;
  if (name.empty()) return "an empty NAME would be the key's default value";
  if (!rtl::WideFromUtf8(name, wide)) return "NAME is not UTF-8 text";
  return std::nullopt;
}

// Settles the usage errors first, then leaves the search and the exit status to
// PrintRegistrations, which gets a function that spells out where a value was found.
int RunStatus(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kStatus, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(kStatus, "expected one NAME");
  const std::string name(args.Positionals()[0]);
  if (const std::optional<std::string> why = RefusedName(name)) return UsageError(kStatus, *why);
  return PrintRegistrations(
      kStatus.name, platform::CurrentRegistryStore(), name, [&](platform::HKEY hive, const std::string& key) {
        // The hive's name brings the backslash after it, so the key must come without one in
        // front. Any hive but the current user's is shown as the machine's.
        return std::string(hive == platform::HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\"
                                                               : "HKEY_LOCAL_MACHINE\\") +
               key + "\\" + name;
      });
}

// Works for whichever spec it is given: usage errors and the name passed on are that command's.
// Both checks come before the registry store is asked for, so a refused call changes nothing.
int Change(const CommandSpec& spec, const ParsedArgs& args, const std::string& name,
           const std::string& command) {
  const bool machine = args.Has("machine");
  const bool service = args.Has("service");
  // The component keeps RunServices to the machine.
  if (service && !machine) return UsageError(spec, "RunServices is the machine's: --service needs --machine");
  if (const std::optional<std::string> why = RefusedName(name)) return UsageError(spec, *why);
  return ChangeRegistration(spec.name, platform::CurrentRegistryStore(), name, machine, service, command);
}

// A relative path would mean another file once Windows starts it from another folder.
std::string RunCommandLine(std::vector<std::string> command) {
  // The list must hold at least the program, as its first word is read unchecked. The arguments
  // stay as typed, even those that are relative paths.
  command[0] = FullProgramPath(command[0]);
  // Quoting comes last because the full path may bring in blanks: 'bin\a.exe' needs no quotes, but
  // under 'C:\My Apps' it becomes "C:\My Apps\bin\a.exe", in quotes.
  return JoinCommandLine(command);
}

}  // namespace

// Hands out the Windows specs and functions as one table. It is a static constant, so the
// reference stays valid as long as the program runs.
const AutorunSystem& SystemAutorun() {
  // The entries go by position: the specs for status, enable and disable, then the functions.
  static constexpr AutorunSystem kSystem{&kStatus, &kEnable, &kDisable, RunStatus, Change, RunCommandLine};
  return kSystem;
}

}  // namespace quillon::cli
