// Repeats a system call that a signal cut short, as every caller of the seam that has no
// use for EINTR does.
#pragma once

#include <cerrno>

namespace quillon::platform {

template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace quillon::platform
