/*
 * Checks a trash command's arguments in a fixed order: the options, then whether PATHs were given
 * as the command wants, then --older-than, which becomes a cutoff time in the filter. The first
 * usage error ends it.
 */
#include "trash_age.h"

#include <cstdio>
#include <string>

namespace quillon::cli {
namespace {

std::optional<int> ReadFilter(const CommandSpec& spec, const ParsedArgs& args, TrashAgeFilter& filter) {
  const std::optional<std::string_view> days = args.Value("older-than");
  if (!days) return std::nullopt;
  long long value = -1;
  int consumed = 0;
  const std::string text(*days);
  // %n tells how far the number reached, so '7d' is refused: one character consumed of two.
  if (text.empty() || text[0] == '-' || std::sscanf(text.c_str(), "%lld%n", &value, &consumed) != 1 ||
      static_cast<std::size_t>(consumed) != text.size() || value > 100'000'000)
    return UsageError(spec, "--older-than needs a number of days, not '" + text + "'");
  filter.by_age = true;
  // For 7 days the cutoff is 604800 seconds before now; an item deleted exactly then is not
  // admitted.
  filter.before = std::time(nullptr) - static_cast<std::time_t>(value) * 86400;
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseTrashArgs(const CommandSpec& spec, Args raw_args, bool takes_paths, ParsedArgs& args,
                                  TrashAgeFilter& filter) {
  if (const std::optional<int> done = ParseArgs(spec, raw_args, args)) return done;
  if (takes_paths && args.Positionals().empty()) return UsageError(spec, "a PATH is needed");
  if (!takes_paths && !args.Positionals().empty())
    return UsageError(spec, "unexpected argument '" + std::string(args.Positionals()[0]) + "'");
  return ReadFilter(spec, args, filter);
}

}  // namespace quillon::cli
