/*
 * Parses the --threads value strictly and passes an accepted number on as the limit for the worker
 * threads; without the option no limit is set here.
 */
#include "thread_option.h"

#include <charconv>
#include <string>

#include "quillon/platform/worker_threads.h"

namespace quillon::cli {

namespace {
// Far beyond any machine's processors; a larger number is a typing error.
constexpr unsigned kMaxThreads = 4096;
}  // namespace

std::optional<int> ReadThreads(const CommandSpec& spec, const ParsedArgs& args, unsigned& threads) {
  threads = 0;
  const std::optional<std::string_view> text = args.Value(kThreadsOption.name);
  if (!text) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // from_chars stops at the first character that is no digit, so the end is compared too: '8x'
  // reads as 8 but is refused, as are '-1' and '4097'.
  if (text->empty() || error != std::errc() || end != text->data() + text->size() || value > kMaxThreads)
    return UsageError(spec, "--threads needs a number of threads from 0 to " + std::to_string(kMaxThreads) +
                                ", not '" + std::string(*text) + "'");
  threads = value;
  platform::LimitWorkerThreads(threads);
  return std::nullopt;
}

}  // namespace quillon::cli
