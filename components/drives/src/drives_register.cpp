#include "quillon/drives.h"

namespace quillon::Drives {

void Register() {
  // The design-time layer puts the pickers on the palette and binds their editors here.
}

}  // namespace quillon::Drives
