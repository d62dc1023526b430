/*
 * Turns a command's table into both its parsed arguments and its help text. ParseArgs walks the
 * words once, looks options up in the table, and either fills ParsedArgs or ends early with an
 * exit status through PrintHelp or UsageError. HelpText lays out the same table, and RunSubcommand
 * cuts the usage lines out of that text to list a group before handing the remaining words to the
 * chosen subcommand. Help goes to standard output, complaints to standard error.
 */
#include "option_parser.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "messages.h"

namespace quillon::cli {
namespace {

// Stands outside the commands' tables: ParseArgs tests for it before any lookup and HelpText
// appends it, so a table need not list it.
constexpr Option kHelpOption{"help", "", "show this help and exit", 'h'};

// The options' column of the help: "  -0, --print0" or "      --init VALUE".
std::string OptionColumn(const Option& option) {
  std::string text = "  ";
  // Both branches add four characters, so the long names line up whether or not there is a short
  // one.
  if (option.short_name != 0) {
    text += '-';
    text += option.short_name;
    text += ", ";
  } else {
    text += "    ";
  }
  text += "--";
  text += option.name;
  if (!option.value_name.empty()) {
    text += ' ';
    text += option.value_name;
  }
  return text;
}

// "quillon find", or the program alone.
std::string Invocation(const CommandSpec& spec) {
  std::string text(spec.program);
  if (!spec.name.empty()) {
    text += ' ';
    text += spec.name;
  }
  return text;
}

const Option* FindLong(const CommandSpec& spec, std::string_view name) {
  for (const Option& option : spec.options)
    if (option.name == name) return &option;
  return nullptr;
}

const Option* FindShort(const CommandSpec& spec, char letter) {
  for (const Option& option : spec.options)
    if (option.short_name == letter) return &option;
  return nullptr;
}

std::optional<int> PrintHelp(const CommandSpec& spec) {
  const std::string text = HelpText(spec);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return FinishOutput(spec.name, 0);
}

}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const Item& item) { return item.option && item.option->name == name; });
}

std::optional<std::string_view> ParsedArgs::Value(std::string_view name) const {
  // Searched from the end, so "--init 1 --init 2" gives "2". A switch that was given yields an
  // empty view, not nullopt.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->option && it->option->name == name) return it->value;
  return std::nullopt;
}

std::vector<std::string_view> ParsedArgs::Values(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const Item& item : items_)
    if (item.option && item.option->name == name) values.push_back(item.value);
  return values;
}

// Copies no text: `parsed` keeps pointers into the table of `spec` and views of the words in
// `args`, so both must outlive it. After an early return it holds just what came before the stop.
std::optional<int> ParseArgs(const CommandSpec& spec, Args args, ParsedArgs& parsed) {
  parsed = ParsedArgs();
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The size test makes "-" and an empty word positionals, and guarantees that arg[1] exists
    // below.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      parsed.items_.push_back({nullptr, arg});
      parsed.positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      parsed.before_dash_dash_ = parsed.positionals_.size();
      continue;
    }
    const Option* option;
    std::optional<std::string_view> attached;  // a value in the same argument
    std::string shown;                         // the option as the user wrote it
    if (arg[1] == '-') {
      // For "--init=5" the "=" is at 6, so the name is the 4 characters from 2, "init", and the
      // value is "5". "--init=" attaches an empty value, which still counts as one and does not
      // take the next word.
      const std::size_t equals = arg.find('=');
      const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
      shown = "--" + std::string(name);
      if (equals != std::string_view::npos) attached = arg.substr(equals + 1);
      if (name == kHelpOption.name && !attached) return PrintHelp(spec);
      option = FindLong(spec, name);
    } else {
      shown = std::string(arg.substr(0, 2));
      // Whatever follows the letter is its value, so "-ab" is never read as two switches: if "a"
      // is a switch, it ends in the "takes no value" error.
      if (arg.size() > 2) attached = arg.substr(2);
      if (arg[1] == kHelpOption.short_name && !attached) return PrintHelp(spec);
      option = FindShort(spec, arg[1]);
    }
    if (option == nullptr) return UsageError(spec, "unknown option '" + shown + "'");
    if (option->value_name.empty()) {
      if (attached) return UsageError(spec, "option '" + shown + "' takes no value");
      parsed.items_.push_back({option, {}});
      continue;
    }
    if (!attached) {
      if (i + 1 == args.size())
        return UsageError(spec, "option '" + shown + "' needs a " + std::string(option->value_name));
      // The next word is taken whatever it looks like, even "--" or one that starts with a dash;
      // the increment keeps the loop from reading it again.
      attached = args[++i];
    }
    parsed.items_.push_back({option, *attached});
  }
  if (!options_ended) parsed.before_dash_dash_ = parsed.positionals_.size();
  return std::nullopt;
}

int UsageError(const CommandSpec& spec, std::string_view message) {
  ReportFor(spec.program, spec.name, std::string(message) + " (try '" + Invocation(spec) + " --help')");
  return 2;
}

std::string HelpText(const CommandSpec& spec) {
  std::string text;
  std::string_view synopsis = spec.synopsis;
  for (bool first = true;; first = false) {
    const std::size_t end = synopsis.find('\n');
    text += first ? "usage: " : "       ";
    text += Invocation(spec);
    text += ' ';
    // On the last line `end` is npos and substr takes all that is left. An empty synopsis still
    // gives one usage line.
    text += synopsis.substr(0, end);
    text += '\n';
    if (end == std::string_view::npos) break;
    synopsis.remove_prefix(end + 1);
  }
  if (!spec.description.empty()) {
    text += '\n';
    text += spec.description;
  }

  // The help's own entry comes last, laid out with the command's.
  std::vector<const Option*> options;
  for (const Option& option : spec.options) options.push_back(&option);
  options.push_back(&kHelpOption);
  // Entries wider than this are left out of the column's width, so one long name does not push
  // every help text to the right.
  constexpr std::size_t kWidest = 28;  // a longer entry puts its help on the next line
  std::size_t column = 0;
  for (const Option* option : options) {
    const std::size_t width = OptionColumn(*option).size();
    if (width <= kWidest) column = std::max(column, width);
  }
  // Two blanks part the columns: with "      --init VALUE" (18 characters) as the widest entry,
  // help starts after 20.
  column += 2;
  text += "\noptions:\n";
  for (const Option* option : options) {
    std::string line = OptionColumn(*option);
    // True only for entries left out above, since the counted ones fit with their two blanks.
    if (line.size() + 2 > column) {
      text += line;
      text += '\n';
      line.clear();
    }
    std::string_view help = option->help;
    while (true) {
      // Pads the entry to the column; for further help lines, and after an entry on its own line,
      // `line` is empty and this makes the whole indent.
      line.resize(column, ' ');
      const std::size_t end = help.find('\n');
      line += help.substr(0, end);
      text += line;
      text += '\n';
      line.clear();
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  if (!spec.notes.empty()) {
    text += '\n';
    text += spec.notes;
  }
  // Holds only if a spec's notes, when there are any, end with a newline of their own.
  assert(text.back() == '\n');
  return text;
}

// Relies on each spec's name being the group, one space and the subcommand: with "autorun" (7
// characters), substr(8) of "autorun status" is "status".
int RunSubcommand(std::string_view group, std::span<const Subcommand> subcommands, Args args) {
  const std::string hint = " (try 'quillon " + std::string(group) + " --help')";
  if (args.empty()) {
    Report(group, "a subcommand is needed" + hint);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::string text;
    for (const Subcommand& sub : subcommands) {
      // HelpText puts its first blank line right after the usage lines, so the first "\n\n" marks
      // their end; the + 1 keeps the last line's newline.
      const std::string help = HelpText(*sub.spec);
      // The usage lines of each, the first reading "usage:" only once.
      const std::string usage = help.substr(0, help.find("\n\n") + 1);
      // Six blanks replace the six characters of "usage:", which keeps later usage lines aligned
      // under the first.
      text += text.empty() ? usage : "      " + usage.substr(6);
    }
    text += "\n";
    for (const Subcommand& sub : subcommands) {
      std::string line = "  " + std::string(sub.spec->name.substr(group.size() + 1));
      line.resize(12, ' ');
      text += line + std::string(sub.summary) + "\n";
    }
    text += "\n'quillon " + std::string(group) + " SUBCOMMAND --help' explains a subcommand.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return FinishOutput(group, 0);
  }
  for (const Subcommand& sub : subcommands)
    if (sub.spec->name.substr(group.size() + 1) == args[0]) return sub.run(args.subspan(1));
  Report(group, "unknown subcommand '" + std::string(args[0]) + "'" + hint);
  return 2;
}

}  // namespace quillon::cli
