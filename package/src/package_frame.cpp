// The frame of the pack's packages: what the system runs when it loads one, and the entry
// points the framework calls. Built into Trovix5 and Trovix4 alike.
//
// The unit table, in the order Initialize runs it: the framework's start-up unit, then the
// pack's units FilesComp, CRC, Drives and AutoRunner. Finalize runs the finalizations of the
// units that were initialized, in the reverse order. The package's main unit has no
// initialization of its own and no entry.
#include <cstddef>
#include <span>

#include "quillon/design/auto_runner.h"
#include "quillon/design/crc.h"
#include "quillon/design/drives.h"
#include "quillon/design/files_comp.h"
#include "quillon/drives.h"
#include "quillon/platform/modules.h"

namespace quillon::package {

// The package's resource image, as the build step gave it (empty where the linker made it
// the module's own resources).
extern const std::span<const unsigned char> kResourceImage;

namespace {

// The package in the framework's list of modules from the moment the system loads it until
// it unloads it.
platform::TLibModule the_module;
struct ModuleEntry {
  ModuleEntry() { platform::EnterModule(the_module, &the_module, kResourceImage); }
  ~ModuleEntry() { platform::LeaveModule(the_module); }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;
} module_entry;

const platform::TPackageUnitEntry kUnits[] = {
    {"SysInit", nullptr, nullptr, nullptr},
    {"FilesComp", nullptr, nullptr, &FilesComp::Register},
    {"CRC", nullptr, nullptr, &CRC::Register},
    {"Drives", &Drives::Initialization, &Drives::Finalization, &Drives::Register},
    {"AutoRunner", nullptr, nullptr, &AutoRunner::Register},
};
constexpr auto kUnitCount = static_cast<int32_t>(std::size(kUnits));
const platform::TPackageInfoTable kTable{kUnitCount, kUnits};

int32_t initialized = 0;  // how many units of the table have run their initialization

}  // namespace
}  // namespace quillon::package

using quillon::package::initialized;
using quillon::package::kUnitCount;
using quillon::package::kUnits;

extern "C" {

__attribute__((visibility("default"))) const quillon::platform::TPackageInfoTable* GetPackageInfoTable() {
  return &quillon::package::kTable;
}

// Runs each unit's initialization in table order. If one fails, those already run are
// finalized again and the error goes on to the caller.
__attribute__((visibility("default"))) void Initialize() {
  try {
    for (; initialized < kUnitCount; ++initialized)
      if (kUnits[initialized].Init) kUnits[initialized].Init();
  } catch (...) {
    for (; initialized > 0; --initialized)
      if (kUnits[initialized - 1].FInit) kUnits[initialized - 1].FInit();
    throw;
  }
}

__attribute__((visibility("default"))) void Finalize() {
  for (; initialized > 0; --initialized)
    if (kUnits[initialized - 1].FInit) kUnits[initialized - 1].FInit();
}

}  // extern "C"
