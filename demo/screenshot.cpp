#include "screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "Unit1.h"
#include "quillon/vcl/application.h"

namespace quillon::demo {

int TakeScreenshot(const ScreenshotRequest& request) {
  bool failed = false;
  vcl::Application->OnException = [&failed](rtl::TObject*, const std::exception& e) {
    std::fprintf(stderr, "TrovixDemo: %s\n", e.what());
    failed = true;
  };
  if (request.Size) {
    Form1->SetWindowState(vcl::TWindowState::wsNormal);
    Form1->SetClientWidth(request.Size->first);
    Form1->SetClientHeight(request.Size->second);
  }
  Form1->Show();
  QApplication::processEvents();
  if (request.Mask && request.Dir) {
    Form1->Edit1->SetText(*request.Mask);
    Form1->Edit2->SetText(*request.Dir);
    Form1->Button1->ButtonWidget()->click();  // as a user's press: through the button's own signal
    Form1->WaitForSearch();
    Form1->ListView1->Flush();
    if (Form1->ListView1->Items()->Count() > 0) {
      Form1->ListView1->Items()->Item(0).SetSelected(true);
      Form1->ListView1->Click();
    }
    QApplication::processEvents();
  }
  if (failed) return 1;
  const QPixmap picture = Form1->Widget()->grab();
  if (picture.isNull() || !picture.save(QString::fromStdString(request.File), "PNG")) {
    std::fprintf(stderr, "TrovixDemo: cannot write the picture to %s\n", request.File.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quillon::demo
