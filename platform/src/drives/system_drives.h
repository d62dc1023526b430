// The drives service of the system the pack is built for (platform/backend/<system>/).
#pragma once

#include <memory>

#include "quillon/platform/drives.h"

namespace quillon::platform {

std::unique_ptr<Drives> MakeSystemDrives();

}  // namespace quillon::platform
