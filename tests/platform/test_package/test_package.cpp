// A package without the visual layer, for the tests of the module list and the loader: it
// enters the module list as the pack's packages do, from a static object, and tells the test
// program what of it ran through TestPackageEvent, which the program exports to the modules
// it loads. When the program answers false, the step that asked fails with an exception of a
// class of the package's own.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "quillon/platform/modules.h"

extern "C" bool TestPackageEvent(const char* what);

namespace quillon::package {

extern const std::span<const unsigned char> kResourceImage;

namespace {

struct UnitFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Report(const char* what) {
  if (!TestPackageEvent(what)) throw UnitFailure(std::string(what) + " failed");
}

platform::TLibModule the_module;
struct ModuleEntry {
  ModuleEntry() {
    platform::EnterModule(the_module, &the_module, kResourceImage);
    Report("loaded");
  }
  ~ModuleEntry() {
    TestPackageEvent("unloaded");
    platform::LeaveModule(the_module);
  }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;
} module_entry;

const platform::TPackageUnitEntry kUnits[] = {
    {"SysInit", nullptr, nullptr, nullptr},
    {"First", [] { Report("init First"); }, [] { Report("finit First"); }, [] { Report("register First"); }},
    {"Second", [] { Report("init Second"); }, [] { Report("finit Second"); }, nullptr},
};
constexpr auto kUnitCount = static_cast<int32_t>(std::size(kUnits));
const platform::TPackageInfoTable kTable{kUnitCount, kUnits};
int32_t initialized = 0;

}  // namespace
}  // namespace quillon::package

using quillon::package::initialized;
using quillon::package::kUnitCount;
using quillon::package::kUnits;

// Exported as the pack's packages export them (a DLL that marks nothing exports every name).
#define PACKAGE_EXPORT __attribute__((visibility("default")))

extern "C" {

PACKAGE_EXPORT const quillon::platform::TPackageInfoTable* GetPackageInfoTable() {
  return &quillon::package::kTable;
}

PACKAGE_EXPORT void Initialize() {
  for (; initialized < kUnitCount; ++initialized)
    if (kUnits[initialized].Init) kUnits[initialized].Init();
}

PACKAGE_EXPORT void Finalize() {
  for (; initialized > 0; --initialized)
    if (kUnits[initialized - 1].FInit) kUnits[initialized - 1].FInit();
}

}  // extern "C"
