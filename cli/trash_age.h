// The trash commands' --older-than DAYS, the same on every system: only items deleted more
// than DAYS days ago, as trash-empty DAYS takes them.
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

// Reads --older-than into `filter`; a usage error ends the command with the status returned.
std::optional<int> ReadTrashAgeFilter(const CommandSpec& spec, const ParsedArgs& args,
                                      TrashAgeFilter& filter);

}  // namespace quillon::cli
