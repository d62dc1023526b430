// A process-wide service that a program or a test can replace: the file system, the
// registry store, the file-operation engine and its UI factory, the application windows.
//
// Every such service offers the same three names, after the service's own name S:
//
//   S& CurrentS();              the one in use: the installed one, else the built-in default
//   S* InstallS(S* service);    makes `service` the one in use (null: the default again) and
//                               returns the one installed before (null: it was the default)
//   using ScopedS = ScopedService<&InstallS>;
//                               installs one for its lifetime, then puts the previous one back
//
// The locking rule, the same for all: installing is one atomic exchange of a pointer, and a
// call of CurrentS() sees either the old service or the new one, never a mix. The service
// installed is not owned: whoever installs it keeps it alive while it is installed and until
// every call that began on it has returned. So install at start-up, or in a test before the
// code under test runs, not while other threads are using the service.
//
// To add a service S (one header, one source file):
//
//   // s.h
//   S& CurrentS();
//   S* InstallS(S* service);
//   using ScopedS = ScopedService<&InstallS>;
//
//   // s.cpp
//   namespace { constinit ReplaceableService<S> installed_s{&BuiltInS}; }
//   S& CurrentS() { return installed_s.Current(); }
//   S* InstallS(S* service) { return installed_s.Install(service); }
//
// where BuiltInS() returns the default (a function-local static, made at first use, so that
// a program that installs its own never builds the default). A service that may be absent
// gets a default that does nothing, rather than a null pointer.
#pragma once

#include <atomic>

namespace quillon::platform {

template <typename Service>
class ReplaceableService {
 public:
  using BuiltIn = Service& (*)();

  // Constant-initialised, so that it is ready before any static constructor runs.
  constexpr explicit ReplaceableService(BuiltIn built_in) : built_in_(built_in) {}
  ReplaceableService(const ReplaceableService&) = delete;
  ReplaceableService& operator=(const ReplaceableService&) = delete;

  Service& Current() const {
    Service* service = installed_.load(std::memory_order_acquire);
    return service != nullptr ? *service : built_in_();
  }

  Service* Install(Service* service) { return installed_.exchange(service, std::memory_order_acq_rel); }

 private:
  std::atomic<Service*> installed_{nullptr};
  BuiltIn built_in_;
};

template <auto Install>
class ScopedService;

// Installs a service for the guard's lifetime (a test's fake, mostly), then restores the
// one that was installed before it.
template <typename Service, Service* (*Install)(Service*)>
class ScopedService<Install> {
 public:
  explicit ScopedService(Service& service) : previous_(Install(&service)) {}
  ~ScopedService() { Install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Service* previous_;
};

}  // namespace quillon::platform
