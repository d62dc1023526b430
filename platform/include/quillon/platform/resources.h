// Resources by name from a module: a package loaded at run time, a language resource module
// beside it (searched first), or any image a test installs.
//
//   HRSRC r = FindResource(module, "TCRC", RT_BITMAP);
//   const void* bits = LoadResource(module, r);     // valid while the module stays loaded
//   uint32_t size = SizeofResource(module, r);
#pragma once

#include <cstdint>
#include <vector>

#include "quillon/platform/modules.h"
#include "quillon/platform/replaceable_service.h"
#include "quillon/platform/resource_image.h"
#include "quillon/platform_export.h"

namespace quillon::platform {

using HRSRC = const TResourceEntry*;

// The resource `Name` of `Type` in `Module`: in its language resource module first, then in
// its own; nullptr when neither has it or the module is unknown.
QUILLON_PLATFORM_EXPORT HRSRC FindResource(HMODULE Module, const TResId& Name, const TResId& Type);
// The first byte of the resource's data; nullptr for a null resource.
QUILLON_PLATFORM_EXPORT const void* LoadResource(HMODULE Module, HRSRC ResInfo);
// The size of the resource's data in bytes; 0 for a null resource.
QUILLON_PLATFORM_EXPORT uint32_t SizeofResource(HMODULE Module, HRSRC ResInfo);

// Where a module's resources are: the built-in service reads the module list; a test can
// install images for a made-up module instead.
class QUILLON_PLATFORM_EXPORT ResourceModules {
 public:
  virtual ~ResourceModules() = default;
  // The images to search for `module`, in search order; empty for an unknown module.
  virtual std::vector<const TResourceImage*> ImagesOf(HMODULE module) = 0;
};

QUILLON_PLATFORM_EXPORT ResourceModules& CurrentResourceModules();
QUILLON_PLATFORM_EXPORT ResourceModules* InstallResourceModules(ResourceModules* service);
using ScopedResourceModules = ScopedService<&InstallResourceModules>;

}  // namespace quillon::platform
