/*
 * Drives the main form through one unattended run: size and show it, optionally fill in a search
 * and press its button, click the first row, then grab the window into a PNG. The steps depend on
 * their order, since the search must have ended and the list be drawn before the times are read or
 * a row is clicked. An error in a handler does not stop the steps; it sets a flag that is looked
 * at before the picture is taken.
 */
#include "screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <optional>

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
    // The view learns of rows in batches; the first batch it is told of holds the first row shown.
    using Clock = std::chrono::steady_clock;
    // Stays empty when the search inserts no row; the line below then reports 0.0 for the first
    // one.
    std::optional<Clock::time_point> first_shown;
    const QMetaObject::Connection watch =
        QObject::connect(&Form1->ListView1->Model(), &QAbstractItemModel::rowsInserted, [&first_shown] {
          if (!first_shown) first_shown = Clock::now();
        });
    // The rows and the filling time already there are subtracted later, so that the line tells of
    // this search alone: 3 rows before and 10 after are reported as 7.
    const int32_t rows_before = Form1->ListView1->Items()->Count();
    const Clock::duration fill_before = Form1->FillTime();
    const Clock::time_point start = Clock::now();
    Form1->Button1->ButtonWidget()->click();  // as a user's press: through the button's own signal
    Form1->WaitForSearch();
    // The clock is read after Flush and a repaint, which draws at once instead of queuing a paint
    // event, so the last time includes the drawing.
    Form1->ListView1->Flush();
    Form1->ListView1->TreeView()->viewport()->repaint();
    const Clock::time_point last_shown = Clock::now();
    QObject::disconnect(watch);
    if (request.Timing) {
      auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
      std::fprintf(stderr,
                   "TrovixDemo: searched %s for %s: %d rows, the first shown after %.3f s, the last after "
                   "%.3f s; filling the list took %.3f s of the user-interface thread\n",
                   request.Dir->c_str(), request.Mask->c_str(),
                   Form1->ListView1->Items()->Count() - rows_before,
                   first_shown ? seconds(*first_shown - start) : 0.0, seconds(last_shown - start),
                   seconds(Form1->FillTime() - fill_before));
    }
    if (Form1->ListView1->Items()->Count() > 0) {
      Form1->ListView1->Items()->Item(0).SetSelected(true);
      Form1->ListView1->Click();
    }
    // Lets the events queued by the click run, so that the picture shows their effect.
    QApplication::processEvents();
  }
  // After a handler's error no PNG is written, and the caller gets 1.
  if (failed) return 1;
  const QPixmap picture = Form1->Widget()->grab();
  if (picture.isNull() || !picture.save(QString::fromStdString(request.File), "PNG")) {
    std::fprintf(stderr, "TrovixDemo: cannot write the picture to %s\n", request.File.c_str());
    return 1;
  }
  return 0;
}

}  // namespace quillon::demo
