/*
 * Stands in for the user when the program runs without a screen: messages go to standard error
 * with a fixed answer, open dialogs report no choice, and a window can be saved as a PNG.
 */
#include "off_screen_run.h"

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <cstdio>

namespace quillon::designer {

vcl::TModalResult StandardErrorDialogs::ShowMessage(const std::string& text, vcl::TMsgDlgType,
                                                    vcl::TMsgDlgButtons buttons, int32_t) {
  std::string line = program_ + ": " + text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::fprintf(stderr, "%s\n", line.c_str());
  ++count_;
  using vcl::TMsgDlgBtn;
  // The order decides: a question offering Yes, No and Cancel is answered No, and Cancel is left
  // for when neither OK nor No is offered.
  if (buttons.Contains(TMsgDlgBtn::mbOK)) return vcl::mrOk;
  if (buttons.Contains(TMsgDlgBtn::mbNo)) return vcl::mrNo;
  return vcl::mrCancel;
}

bool StandardErrorDialogs::ShowOpenDialog(vcl::TOpenDialog&) {
  return false;
}

namespace {

QtMessageHandler previous_handler = nullptr;

void DropSizeHintRemark(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

void QuietenOffscreenPlatform() {
  previous_handler = qInstallMessageHandler(&DropSizeHintRemark);
}

bool SaveWindowPicture(QWidget& window, const std::string& file) {
  window.show();
  // Lets the pending show and layout events run, so that the grab finds the window laid out.
  QApplication::processEvents();
  const QPixmap picture = window.grab();
  return !picture.isNull() && picture.save(QString::fromStdString(file), "PNG");
}

}  // namespace quillon::designer
