/*
 * Finds resources by going through the images of a module in order and handing out pointers into
 * the first that has a match. The images come from a replaceable service, whose built-in form
 * reads the module list.
 */
#include "quillon/platform/resources.h"

namespace quillon::platform {
namespace {

// The module list's images: the language module's first.
class ModuleListResources final : public ResourceModules {
 public:
  // A module that is not in the list gives no images, so a lookup in it finds nothing.
  std::vector<const TResourceImage*> ImagesOf(HMODULE module) override {
    std::vector<const TResourceImage*> images;
    if (const TLibModule* m = FindLibModule(module)) {
      if (m->Language) images.push_back(m->Language.get());
      if (m->Resources) images.push_back(m->Resources.get());
    }
    return images;
  }
};

ResourceModules& BuiltInResourceModules() {
  static ModuleListResources modules;
  return modules;
}

// Constant initialization lets other static constructors use the service.
constinit ReplaceableService<ResourceModules> installed_resource_modules{&BuiltInResourceModules};

}  // namespace

ResourceModules& CurrentResourceModules() {
  return installed_resource_modules.Current();
}
ResourceModules* InstallResourceModules(ResourceModules* service) {
  return installed_resource_modules.Install(service);
}

HRSRC FindResource(HMODULE Module, const TResId& Name, const TResId& Type) {
  // A language module's entry hides the module's own of the same name and type.
  for (const TResourceImage* image : CurrentResourceModules().ImagesOf(Module))
    if (HRSRC found = image->Find(Name, Type)) return found;
  return nullptr;
}

const void* LoadResource(HMODULE, HRSRC ResInfo) {
  // Nothing is copied: the pointer is good only as long as the image's bytes.
  return ResInfo ? ResInfo->Data.data() : nullptr;
}

uint32_t SizeofResource(HMODULE, HRSRC ResInfo) {
  return ResInfo ? static_cast<uint32_t>(ResInfo->Data.size()) : 0;
}

}  // namespace quillon::platform
