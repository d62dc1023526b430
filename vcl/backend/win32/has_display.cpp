// Windows always has its desktop to show windows on.
#include "quillon/vcl/headless.h"

namespace quillon::vcl {

bool HasDisplay() {
  return true;
}

}  // namespace quillon::vcl
