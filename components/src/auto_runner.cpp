#include "quillon/auto_runner.h"

#include <exception>

#include "quillon/platform/executable.h"
#include "quillon/platform/registry.h"

namespace quillon {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::TRegistry;
using rtl::TComponentStateFlag;

namespace {

constexpr std::string_view kKeyBase = "\\Software\\Microsoft\\Windows\\CurrentVersion\\";

std::string KeyPathOf(TAutoRun key) {
  return std::string(kKeyBase) + (key == TAutoRun::RunServices ? "RunServices" : "Run");
}

HKEY HiveOf(TLocation location) {
  return location == TLocation::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The text of the value, or empty text when there is none or it is not a string.
std::string ReadOrEmpty(TRegistry& registry, const std::string& name) {
  try {
    return registry.ReadString(name);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

const rtl::TClass& TAutoRunner::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TAutoRunner>("TAutoRunner", &rtl::TComponent::StaticClass())
          .Property("About", &TAutoRunner::About, &TAutoRunner::SetAbout)
          .Property("Location", &TAutoRunner::Location, &TAutoRunner::SetLocation)
          .Property("AutoRunAs", &TAutoRunner::AutoRunAs, &TAutoRunner::SetAutoRunAs)
          .Property("AutoRun", &TAutoRunner::AutoRun, &TAutoRunner::SetAutoRun)
          .Property("AppName", &TAutoRunner::AppName, &TAutoRunner::SetAppName)
          .Creatable()
          .Build();
  return cls;
}

TAutoRunner::TAutoRunner(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  if (!RunTime()) SetAppName("Application");
  key_path_ = KeyPathOf(TAutoRun::Run);
}

bool TAutoRunner::RunTime() const {
  const rtl::TComponentState state = ComponentState();
  return !state.Contains(TComponentStateFlag::csDesigning) &&
         !state.Contains(TComponentStateFlag::csReading) && !state.Contains(TComponentStateFlag::csLoading);
}

void TAutoRunner::VerifyRun() {
  if (location_ == TLocation::CurrentUser && auto_run_as_ == TAutoRun::RunServices)
    auto_run_as_ = TAutoRun::Run;
  key_path_ = KeyPathOf(auto_run_as_);
}

void TAutoRunner::ModifyRegistry(TLocation location, const std::string& name) {
  // An empty name would address the key's unnamed default value, which is not ours.
  if (!RunTime() || app_name_.empty() || name.empty()) return;
  try {
    TRegistry registry;
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      registry.SetRootKey(hive);
      registry.OpenKey(key_path_, false);
      try {
        registry.DeleteValue(app_name_);
      } catch (const std::exception&) {
        // Not there, or not ours to remove: the write below goes on regardless.
      }
    }
    registry.SetRootKey(HiveOf(location));
    registry.CloseKey();  // so a key that fails to open leaves none open to write into
    // The value is written where it will be looked for: when it moves to the current user
    // with the key still naming RunServices, it goes under Run, as VerifyRun will have it.
    const TAutoRun key = location == TLocation::CurrentUser ? TAutoRun::Run : auto_run_as_;
    registry.OpenKey(KeyPathOf(key), false);
    if (auto_run_) registry.WriteString(name, platform::ExecutablePath());
  } catch (const std::exception&) {
    // Registry failures are never reported; the properties keep their new values.
  }
}

void TAutoRunner::SetLocation(TLocation value) {
  if (value == location_) return;
  ModifyRegistry(value, app_name_);
  location_ = value;
  VerifyRun();
}

void TAutoRunner::SetAutoRunAs(TAutoRun value) {
  if (value == auto_run_as_) return;
  auto_run_as_ = value;
  VerifyRun();
}

void TAutoRunner::SetAutoRun(bool value) {
  if (value == auto_run_ || !RunTime()) return;
  auto_run_ = value;
  VerifyRun();
  ModifyRegistry(location_, app_name_);
}

void TAutoRunner::SetAppName(const std::string& value) {
  if (!ComponentState().Contains(TComponentStateFlag::csLoading)) {
    if (!RunTime() && !value.empty() && value != app_name_) app_name_ = value;
    return;
  }
  app_name_ = value;
  std::string found;
  if (!app_name_.empty()) {
    try {
      TRegistry registry;
      registry.SetRootKey(HKEY_CURRENT_USER);
      registry.OpenKey(key_path_, false);
      found = ReadOrEmpty(registry, app_name_);
      if (!found.empty()) {
        location_ = TLocation::CurrentUser;
      } else {
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.OpenKey(key_path_, false);
        found = ReadOrEmpty(registry, app_name_);
        if (!found.empty()) location_ = TLocation::LocalMachine;
      }
    } catch (const std::exception&) {
      // A failed look-up finds nothing.
    }
  }
  auto_run_ = !found.empty();
}

}  // namespace quillon
