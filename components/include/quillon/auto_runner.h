// TAutoRunner: makes the application that owns it start automatically with the system, by
// keeping one string value (named AppName, holding the executable's path) under an
// auto-start key of the registry: "Run" or "RunServices", of the current user or of the
// machine. See quillon/platform/linux_registry_store.h for what those keys are on Linux.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/components_export.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/properties.h"

namespace quillon {

// The hive that holds the value.
enum class TLocation : std::uint8_t { CurrentUser, LocalMachine };
// The key that holds the value.
enum class TAutoRun : std::uint8_t { Run, RunServices };

// Outside effects happen only at run time (RunTime()). While a stored form is restored, the
// component looks its value up in both hives instead and shows the result in AutoRun and
// Location. No registry failure ever leaves the component: a missing key, a refused access
// or a value of another type ends the operation silently, and the properties keep their new
// values. Destroying the component never touches the registry.
//
// "RunServices" goes with the machine only: with Location CurrentUser, AutoRunAs is always
// Run (VerifyRun), and so is the key the component uses.
class QUILLON_COMPONENTS_EXPORT TAutoRunner : public rtl::TComponent {
  QUILLON_CLASS(TAutoRunner)

 public:
  // Created in the form designer, the component gets the AppName "Application"; created by
  // code at run time it keeps an empty AppName, and then reads and writes nothing.
  explicit TAutoRunner(rtl::TComponent* AOwner);

  const std::string& About() const { return about_; }
  void SetAbout(const std::string& value) { about_ = value; }

  TLocation Location() const { return location_; }
  // At run time moves the value to the new hive (deleted from both, written under the new one
  // when AutoRun is true), then sets Location and enforces the invariant above.
  void SetLocation(TLocation value);

  TAutoRun AutoRunAs() const { return auto_run_as_; }
  // Only chooses the key used from now on; a value under the previous key stays there.
  void SetAutoRunAs(TAutoRun value);

  bool AutoRun() const { return auto_run_; }
  // At run time registers (true) or unregisters (false) the application under Location's
  // hive. Ignored at design time and while loading.
  void SetAutoRun(bool value);

  const std::string& AppName() const { return app_name_; }
  // While loading: takes the name and looks it up, current user first, then the machine;
  // AutoRun becomes whether it was found and Location where. Otherwise the name changes
  // only at design time, and never to empty text.
  void SetAppName(const std::string& value);

  // True when the component is neither being designed, nor read, nor loaded.
  bool RunTime() const;
  // The key the component addresses, below the root of a hive.
  const std::string& KeyPath() const { return key_path_; }

 protected:
  // Keeps RunServices to the machine: with CurrentUser, AutoRunAs turns back into Run. The
  // key path follows AutoRunAs.
  void VerifyRun();
  // At run time: deletes the value named AppName from both hives, and when AutoRun is true
  // writes the value named `name` (the executable's path) under `location`'s hive.
  void ModifyRegistry(TLocation location, const std::string& name);

 private:
  std::string about_;
  TLocation location_ = TLocation::CurrentUser;
  TAutoRun auto_run_as_ = TAutoRun::Run;
  bool auto_run_ = false;
  std::string app_name_;
  std::string key_path_;
};

}  // namespace quillon

template <>
struct quillon::rtl::EnumNames<quillon::TLocation> {
  static constexpr std::string_view TypeName = "TLocation";
  static constexpr std::array<std::string_view, 2> Names = {"CurrentUser", "LocalMachine"};
};

template <>
struct quillon::rtl::EnumNames<quillon::TAutoRun> {
  static constexpr std::string_view TypeName = "TAutoRun";
  static constexpr std::array<std::string_view, 2> Names = {"Run", "RunServices"};
};
