// The trash commands' arguments, the same on every system: --older-than DAYS (only items
// deleted more than DAYS days ago, as trash-empty DAYS takes them) and the PATHs of restore.
#pragma once

#include <ctime>
#include <optional>

#include "option_parser.h"

namespace quillon::cli {

inline constexpr Option kOlderThanOptions[] = {
    {"older-than", "DAYS", "only items deleted more than DAYS days ago"},
};

struct TrashAgeFilter {
  bool by_age = false;
  std::time_t before = 0;  // with by_age: only items deleted before this instant

  // Whether an item deleted at `deleted_at` (-1: unknown) passes.
  bool Admits(std::time_t deleted_at) const { return !by_age || (deleted_at >= 0 && deleted_at < before); }
};

// Reads a trash command's arguments: its options, --older-than into `filter`, and PATHs when
// `takes_paths` (at least one then, none otherwise). A usage error ends the command with the
// status returned.
std::optional<int> ParseTrashArgs(const CommandSpec& spec, Args raw_args, bool takes_paths, ParsedArgs& args,
                                  TrashAgeFilter& filter);

}  // namespace quillon::cli
