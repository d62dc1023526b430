/*
 * Fans one change signal out to a shared list of controls. Adding a control binds a single socket
 * notifier to the current drives service, and removing the last one drops it. When the descriptor
 * becomes readable, the service is asked whether there are changes to take, and if so each listed
 * control is sent the message in turn.
 */
#include "device_changes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <memory>
#include <vector>

#include "quillon/platform/drives.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/controls.h"

namespace quillon::vcl {

namespace {

class Broadcaster {
 public:
  void Add(TWinControl* control) {
    listeners_.push_back(control);
    Bind();
  }

  void Remove(TWinControl* control) {
    std::erase(listeners_, control);
    if (listeners_.empty()) {
      // Nothing may keep watching a service that a test is about to take away.
      notifier_.reset();
      service_ = nullptr;
    }
  }

 private:
  void Bind() {
    // The control stays listed without a notifier, and the next Add tries to bind again.
    if (!QCoreApplication::instance()) return;
    platform::Drives& service = platform::CurrentDrives();
    if (service_ == &service && notifier_) return;
    notifier_.reset();
    service_ = &service;
    const int fd = service.ChangeDescriptor();
    // With no descriptor notifier_ stays null, so a later Add asks this same service again.
    if (fd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Fire(); });
  }

  void Fire() {
    if (!service_ || !service_->TakeChanges()) return;
    // A handler may free controls (or make new ones): each one still listening gets it once.
    const std::vector<TWinControl*> targets = listeners_;
    for (TWinControl* control : targets) {
      // Compares the pointer without following it, since an earlier handler may have destroyed the
      // control.
      if (std::find(listeners_.begin(), listeners_.end(), control) == listeners_.end()) continue;
      CallGuarded(control, [control] { control->Perform(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); });
    }
  }

  std::vector<TWinControl*> listeners_;
  platform::Drives* service_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

Broadcaster& TheBroadcaster() {
  static Broadcaster broadcaster;
  return broadcaster;
}

}  // namespace

void AddDeviceChangeListener(TWinControl* control) {
  TheBroadcaster().Add(control);
}

void RemoveDeviceChangeListener(TWinControl* control) {
  TheBroadcaster().Remove(control);
}

}  // namespace quillon::vcl
