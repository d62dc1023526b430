// The one option parser of the pack's programs (the quillon tool, the designer). A command declares what it
// takes in a table, and the same table both parses its arguments and writes its --help, so the help can never
// name an option the command does not take, nor miss one it does.
//
// Declaring a command:
//
//   constexpr Option kFindOptions[] = {
//       {"hidden", "", "also hidden entries"},              // a switch: --hidden
//       {"time-style", "STYLE", "locale (default) or iso"},  // a value: --time-style iso
//       {"print0", "", "a NUL after each path", '0'},        // -0 as well as --print0
//   };
//   constexpr CommandSpec kFind{
//       .name = "find",                       // "quillon find: ..." in every message
//       .synopsis = "[OPTIONS] MASK [DIR]",   // more usage lines after a '\n'
//       .description = "Lists the ...",       // what the command does, above the options
//       .options = kFindOptions,
//       .notes = "Exit status: ...",          // below the options
//   };
//
// A program without commands (quillon-designer) gives .program and leaves .name empty.
//
// Parsing, at the top of the command:
//
//   ParsedArgs args;
//   if (const std::optional<int> done = ParseArgs(kFind, raw_args, args)) return *done;
//   if (args.Positionals().empty()) return UsageError(kFind, "a MASK is needed");
//   const bool hidden = args.Has("hidden");
//
// What the parser understands: `--name` for a switch; `--name VALUE` and `--name=VALUE` for
// an option that takes a value; `-c` and `-c VALUE` for one with a short letter; `-h` and
// `--help` for every command; `--` ends the options; "-" alone and every other word is a
// positional argument, wherever it stands. An option given twice counts twice and keeps each
// value in order. The help text of an option may hold '\n' for a further line; the options'
// column is laid out from the table.
//
// A wrong argument ends the command through UsageError: one line on standard error, the
// hint to --help, exit status 2.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::cli {

using Args = std::span<const std::string_view>;

struct Option {
  std::string_view name;        // the long name, without "--"
  std::string_view value_name;  // empty for a switch, else the word the help shows for its value
  std::string_view help;
  char short_name = 0;  // 0: no short form
};

struct CommandSpec {
  std::string_view name;      // as typed after "quillon", such as "find" or "autorun status"
  std::string_view synopsis;  // after "usage: quillon NAME "; '\n' starts another usage line
  std::string_view description;
  std::span<const Option> options;
  std::string_view notes;
  // The program the command belongs to, first word of its usage lines and messages; a program
  // of its own names itself here and leaves `name` empty.
  std::string_view program = "quillon";
};

class ParsedArgs {
 public:
  // One argument as it stood: an option with its value, or a positional (option null).
  struct Item {
    const Option* option;
    std::string_view value;
  };

  // Whether the option `name` (a name of the command's table) was given.
  bool Has(std::string_view name) const;
  // The value given last for `name`, none when it was not given.
  std::optional<std::string_view> Value(std::string_view name) const;
  std::vector<std::string_view> Values(std::string_view name) const;

  const std::vector<std::string_view>& Positionals() const { return positionals_; }
  // How many positionals stood before "--"; all of them when there was none.
  std::size_t PositionalsBeforeDashDash() const { return before_dash_dash_; }
  // Options and positionals in the order given, for a command whose inputs keep that order.
  const std::vector<Item>& Items() const { return items_; }

 private:
  friend std::optional<int> ParseArgs(const CommandSpec&, Args, ParsedArgs&);
  std::vector<Item> items_;
  std::vector<std::string_view> positionals_;
  std::size_t before_dash_dash_ = 0;
};

// Parses `args` by `spec` into `parsed`. Empty when the command is to go on; else the exit
// status it is to end with: 0 after --help was printed, 1 when the help could not be written,
// 2 after a usage error was reported.
std::optional<int> ParseArgs(const CommandSpec& spec, Args args, ParsedArgs& parsed);

// Reports a wrong argument in one line with the hint to --help; returns 2.
int UsageError(const CommandSpec& spec, std::string_view message);

// The whole --help text of a command.
std::string HelpText(const CommandSpec& spec);

// A command made of subcommands, such as "autorun status" and "autorun enable": the first
// argument names the subcommand, which parses the rest by its own table. --help before it
// lists each subcommand's usage lines and summary, from the same tables.
struct Subcommand {
  const CommandSpec* spec;  // its name is the group's, a space, then the subcommand's
  std::string_view summary;
  int (*run)(Args);
};

int RunSubcommand(std::string_view group, std::span<const Subcommand> subcommands, Args args);

}  // namespace quillon::cli
