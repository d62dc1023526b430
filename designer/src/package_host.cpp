/*
 * Opens component packages in two stages: a file is first read as plain data and refused with an
 * exception if it does not fit, and only then loaded so that its code runs. Open goes through
 * Check, loads the module, calls the register procedures of its units and records the package;
 * Close takes these steps back. The list of open packages is the shared state: it stops a second
 * opening of the same file and gives CloseAll its order. The free functions work without a host
 * object, on a path or a class alone.
 */
#include "package_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "quillon/platform/resource_image.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/framework_version.h"

namespace quillon::designer {
namespace {

// Every refusal ends here, so the callers may go on without testing again what they have just
// checked.
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw rtl::Exception("Can't load package " + path + ".\n" + why);
}

// "vcl40", "vcl50": the names the framework's run-time packages go by.
bool IsFrameworkPackage(const std::string& name) {
  // "vcl50" passes; a bare "vcl" is too short, and "vcldb50" fails at its first letter after the
  // prefix. Capitals do not match.
  if (name.size() < 4 || name.compare(0, 3, "vcl") != 0) return false;
  return std::all_of(name.begin() + 3, name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Compares the files themselves, so two spellings of one path count as the same. An error, such as
// a missing file, gives false and leaves the complaint to the checks that follow.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

std::string DescriptionOf(const platform::TResourceImage& image) {
  const platform::TResourceEntry* entry = image.Find("DESCRIPTION", platform::RT_RCDATA);
  if (!entry) return {};
  std::string text = platform::Utf16ToUtf8(entry->Data);
  // The resource's text may carry a closing NUL and padding; everything from the first NUL on is
  // cut off.
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  return text;
}

struct CheckedPackage {
  platform::TPackageInfo Info;
  std::string Description;
};

// Works on the file's bytes alone and never loads it. The order matters: resources, then package
// information, then the flags and required packages that are read out of that information.
CheckedPackage Check(const std::string& path) {
  std::string error;
  std::optional<std::vector<uint8_t>> bytes = platform::ReadModuleResources(path, &error);
  std::optional<platform::TResourceImage> image;
  if (bytes) image = platform::TResourceImage::Parse(std::move(*bytes), &error);
  if (!image) Refuse(path, error.empty() ? "It carries no resources, so it is not a package" : error);
  CheckedPackage checked;
  const platform::TResourceEntry* info = image->Find("PACKAGEINFO", platform::RT_RCDATA);
  if (!info || !platform::ReadPackageInfo(info->Data, checked.Info))
    Refuse(path, "It is not a package (it carries no package information)");
  if ((checked.Info.Flags & platform::kPackageModuleFlag) == 0) Refuse(path, "It is not a package");
  if (checked.Info.Flags & platform::kRunOnlyFlag)
    Refuse(path, "It is a run-time only package, which a designer cannot install");
  const std::string host = HostFrameworkPackage();
  // Only names of the framework pattern are compared. On a "vcl50" host a package requiring
  // "vcl40" is refused, while other required names pass without a look.
  for (const std::string& required : checked.Info.Requires)
    if (IsFrameworkPackage(required) && required != host)
      Refuse(path, "It requires the framework package " + required + ", but this designer runs on " + host +
                       "; loading it would bring a second framework into the designer");
  checked.Description = DescriptionOf(*image);
  return checked;
}

}  // namespace

std::string HostFrameworkPackage() {
  return "vcl" + std::to_string(QUILLON_VCL_VERSION);
}

platform::TPackageInfo CheckPackageFile(const std::string& path) {
  return Check(path).Info;
}

bool ClassFromModule(const rtl::TClass& cls, platform::HMODULE module) {
  // Ancestors count too: a class of another module that descends from one of this module's classes
  // cannot outlive that module's code.
  for (const rtl::TClass* c = &cls; c != nullptr; c = c->ClassParent())
    if (platform::FindHInstance(c) == module) return true;
  return false;
}

std::optional<std::string> DefaultPackageFile(const std::string& program_dir) {
  const std::string file = QUILLON_DEFAULT_PACKAGE;
  for (const std::filesystem::path& dir :
       {std::filesystem::path(program_dir), std::filesystem::path(program_dir) / QUILLON_INSTALLED_PACKAGES,
        std::filesystem::path(program_dir) / ".." / "packages"}) {
    // With an error code a folder that is missing or can't be read just counts as not having the
    // file, and the search goes on.
    std::error_code error;
    const std::filesystem::path candidate = dir / file;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
  }
  return std::nullopt;
}

PackageHost::~PackageHost() {
  CloseAll();
}

// The reference returned points into the vector, so it holds only until the next Open or Close.
const TOpenPackage& PackageHost::Open(const std::string& path) {
  for (const TOpenPackage& open : packages_)
    if (SameFile(open.FileName, path)) Refuse(path, "It is open already");
  // The file loaded is the file checked: given a name alone, the system's loader would look for it
  // in folders of its own instead.
  std::error_code error;
  const std::string file = std::filesystem::absolute(path, error).string();
  CheckedPackage checked = Check(path);
  const platform::HMODULE module = platform::LoadPackage(error ? path : file);
  try {
    // A package without a table, or a unit without a register procedure, is passed over. An
    // exception from one unit ends the loop, and unloading then takes away what earlier units had
    // set up.
    if (const platform::TPackageInfoTable* table = platform::GetPackageInfoTable(module))
      for (int32_t i = 0; i < table->UnitCount; ++i)
        if (platform::TPackageProc reg = platform::FindUnitRegister(module, table->UnitInfo[i].Name)) reg();
  } catch (const std::exception& e) {
    platform::UnloadPackage(module);
    Refuse(path, std::string("Its registration failed: ") + e.what());
  }
  packages_.push_back({path, std::move(checked.Description), module});
  return packages_.back();
}

void PackageHost::Close(platform::HMODULE module) {
  auto it = std::find_if(packages_.begin(), packages_.end(),
                         [module](const TOpenPackage& p) { return p.Module == module; });
  // A module that was never opened here, or is closed already, must not be unloaded, so nothing
  // happens.
  if (it == packages_.end()) return;
  packages_.erase(it);
  // Widgets of the package's classes that Qt was told to delete later must go while their
  // code is still there.
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::UnloadPackage(module);
}

// Last opened goes first, so a package that builds on an earlier one is gone before it.
void PackageHost::CloseAll() {
  while (!packages_.empty()) Close(packages_.back().Module);
}

}  // namespace quillon::designer
