// A picture of both drive pickers, the combo box dropped down, for the README: a form with
// a TDrivesComboBox above a TDrivesListBox over a made-up set of drives, drawn off screen.
// usage: drive_pickers_shot OUT.png
#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <cstdio>

#include "quillon/drives.h"
#include "quillon/platform/fake_drives.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/headless.h"

int main(int argc, char** argv) {
  using namespace quillon;
  if (argc != 2) {
    std::fprintf(stderr, "usage: drive_pickers_shot OUT.png\n");
    return 2;
  }
  vcl::UseOffscreenWhenHeadless();
  QApplication app(argc, argv);
  platform::FakeDrives drives;
  drives.Set('C', {.Type = platform::DRIVE_FIXED, .Root = "/", .Label = "", .Icon = platform::kIconFixed});
  drives.Set('D',
             {.Type = platform::DRIVE_FIXED, .Root = "/home", .Label = "Home", .Icon = platform::kIconFixed});
  drives.Set('E', {.Type = platform::DRIVE_REMOVABLE,
                   .Root = "/media/ann/USB STICK",
                   .Label = "USB STICK",
                   .Icon = platform::kIconRemovable});
  drives.Set('F', {.Type = platform::DRIVE_CDROM,
                   .Root = "/media/ann/Debian 12",
                   .Label = "Debian 12",
                   .Icon = platform::kIconOptical});
  drives.Set('G', {.Type = platform::DRIVE_REMOTE,
                   .Root = "/srv/team share",
                   .Label = "",
                   .Icon = platform::kIconRemote});
  drives.Set('H',
             {.Type = platform::DRIVE_RAMDISK, .Root = "/tmp", .Label = "", .Icon = platform::kIconRamDisk});
  platform::ScopedDrives scoped(drives);
  Drives::Finalization();  // the list over the made-up service's icons
  Drives::Initialization();

  vcl::TForm form(nullptr);
  form.SetCaption("Drives");
  form.SetBounds(0, 0, 420, 250);
  form.Font()->SetHeight(-13);  // items of 16 pixels or more, so that no icon overhangs
  auto* combo = new TDrivesComboBox(&form);
  combo->SetParent(&form);
  combo->SetBounds(12, 12, 190, 24);
  auto* list = new TDrivesListBox(&form);
  list->SetParent(&form);
  list->SetBounds(214, 12, 194, 226);
  list->SetDisplaySysName(false);  // letter and label, "E: [USB STICK]"
  list->SetDrive('E');
  form.Show();
  combo->SetDrive('D');
  combo->SetDroppedDown(true);
  QApplication::processEvents();

  QImage shot = form.Widget()->grab().toImage();
  QWidget* popup = combo->ComboBoxWidget()->view()->window();
  if (popup && popup->isVisible()) {
    QPainter painter(&shot);
    const QPoint at = form.Widget()->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    popup->render(&painter, at);
  }
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "drive_pickers_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  combo->SetDroppedDown(false);
  Drives::Finalization();
  return 0;
}
