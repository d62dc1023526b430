// Forgetting what an unloaded package registered.
#pragma once

namespace quillon::designtime {

// Makes sure that, when a package is unloaded, its palette classes and every editor binding
// that names its editor class, component class or type go with it. Cheap after the first call.
void WatchModuleUnloads();

}  // namespace quillon::designtime
