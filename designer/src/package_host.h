// The designer's packages: the component packages it opened, and the checks a package file
// passes before any of its code runs.
//
// Opening a package reads its resources as data first and refuses one that is no package, is
// meant for programs only, is open already, or requires a framework package other than the
// one this designer runs on (a second framework in the process would bring registries of its
// own, and the package's classes would never reach this designer's palette). Then the package
// is loaded (its Initialize runs) and every unit's Register is called, in the package's unit
// order. Closing one runs its Finalize and unloads it; the module-unload procedures take its
// classes, palette entries and property editors with it. Whoever holds objects of its classes
// or its editors lets them go first (ClassFromModule tells which).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quillon/platform/modules.h"
#include "quillon/platform/package_info.h"
#include "quillon/rtl/object.h"

namespace quillon::designer {

struct TOpenPackage {
  std::string FileName;
  std::string Description;  // the package's DESCRIPTION, or empty
  platform::HMODULE Module = 0;
};

// The framework package the designer runs on ("vcl50").
std::string HostFrameworkPackage();

// Reads the package file's PACKAGEINFO without loading the file, and checks that this
// designer can open it. Fails with rtl::Exception whose message begins "Can't load package
// FILE." and says why on its second line.
platform::TPackageInfo CheckPackageFile(const std::string& path);

// Whether `cls` or one of its ancestors is code of `module`.
bool ClassFromModule(const rtl::TClass& cls, platform::HMODULE module);

// The package the designer opens when none is named: Trovix5 in the program's own folder, else
// in the folder it is installed in (lib/quillon beside bin), else in the packages folder beside
// it (the build tree); nothing when none has it.
std::optional<std::string> DefaultPackageFile(const std::string& program_dir);

class PackageHost {
 public:
  PackageHost() = default;
  PackageHost(const PackageHost&) = delete;
  PackageHost& operator=(const PackageHost&) = delete;
  // Closes every package still open, the last opened first.
  ~PackageHost();

  // Checks, loads and registers the package at `path`. Fails with rtl::Exception (the message
  // to show) and leaves nothing of the package loaded.
  const TOpenPackage& Open(const std::string& path);
  // Finalizes and unloads an open package, after the deferred deletes of Qt objects were
  // carried out; other modules are ignored.
  void Close(platform::HMODULE module);
  void CloseAll();

  // The open packages, in the order opened.
  const std::vector<TOpenPackage>& Packages() const { return packages_; }

 private:
  std::vector<TOpenPackage> packages_;
};

}  // namespace quillon::designer
