// The --threads option of the commands whose work runs on a pool of threads (find, copy,
// move, delete, crc, trash empty): at most N threads in all, 0 (the default) as many as the
// work and the processors call for, 1 the work done in order on one thread.
#pragma once

#include <optional>

#include "option_parser.h"

namespace quillon::cli {

inline constexpr Option kThreadsOption{"threads", "N",
                                       "work on at most N threads: 0 (the default) as many as the\n"
                                       "work and the processors call for, 1 one thread"};

// Reads --threads into `threads` (0 when not given) and holds all of the process's parallel
// work to that many threads. Empty to go on; else the exit status of a usage error.
std::optional<int> ReadThreads(const CommandSpec& spec, const ParsedArgs& args, unsigned& threads);

}  // namespace quillon::cli
