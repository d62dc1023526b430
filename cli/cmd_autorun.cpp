// quillon autorun status|enable|disable: the subcommands' shared steps over what the system
// gives (cli/<system>/cmd_autorun.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autorun_registration.h"
#include "commands.h"
#include "messages.h"

namespace quillon::cli {

namespace {

int RunStatus(Args args) {
  return SystemAutorun().run_status(args);
}

// Takes the words as NAME, then PROGRAM and its arguments. "enable Editor -- edit -x" gives the
// words Editor, edit and -x with one of them before the "--". Requiring exactly one there keeps
// the program's own dashed arguments from being mixed with this command's options.
int RunEnable(Args raw_args) {
  const AutorunSystem& system = SystemAutorun();
  const CommandSpec& spec = *system.enable;
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(spec, raw_args, args)) return *done;
  const std::vector<std::string_view>& words = args.Positionals();
  if (args.PositionalsBeforeDashDash() != 1 || words.size() < 2)
    return UsageError(spec, "expected NAME -- PROGRAM [ARGS...]");
  std::vector<std::string> command(words.begin() + 1, words.end());
  // The count check above guarantees that command[0] exists.
  if (command[0].empty()) return UsageError(spec, "an empty PROGRAM names nothing");
  return system.change(spec, args, std::string(words[0]), system.command_line(std::move(command)));
}

int RunDisable(Args raw_args) {
  const AutorunSystem& system = SystemAutorun();
  const CommandSpec& spec = *system.disable;
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(spec, raw_args, args)) return *done;
  if (args.Positionals().size() != 1) return UsageError(spec, "expected one NAME");
  // An empty command line is how the system's change function is told to remove NAME; enable goes
  // through the same function with a command line to register.
  return system.change(spec, args, std::string(args.Positionals()[0]), "");
}

}  // namespace

int RunAutorun(Args args) {
  const AutorunSystem& system = SystemAutorun();
  // Built on each call because the specs come from the system at run time, while the handlers are
  // the shared ones above.
  const Subcommand subcommands[] = {
      {system.status, "show where an application is registered to start automatically", RunStatus},
      {system.enable, "register a program to start automatically", RunEnable},
      {system.disable, "remove such a registration", RunDisable},
  };
  return RunSubcommand("autorun", subcommands, args);
}

}  // namespace quillon::cli
