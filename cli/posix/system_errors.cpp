/*
 * Recognises EPIPE as the sign that a pipe's reader left.
 */
#include "system_errors.h"

#include <cerrno>

namespace quillon::cli {

bool ReaderHasGone(int error) {
  return error == EPIPE;
}

}  // namespace quillon::cli
