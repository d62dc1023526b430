// The designer run that shows nothing to a person: messages go to standard error, nobody is
// asked anything, and a picture of the window is saved. For headless machines and for
// pictures of the program.
#pragma once

#include <QWidget>
#include <string>

#include "quillon/vcl/dialogs.h"

namespace quillon::designer {

// Answers every message box by writing its text as one line "PROGRAM: TEXT" on standard error
// (the first button offered of OK, No, Cancel is the answer); every file dialog is cancelled.
class StandardErrorDialogs : public vcl::DialogService {
 public:
  explicit StandardErrorDialogs(std::string program) : program_(std::move(program)) {}
  vcl::TModalResult ShowMessage(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                int32_t help_context) override;
  bool ShowOpenDialog(vcl::TOpenDialog& dialog) override;
  // How many messages were written.
  int Count() const { return count_; }

 private:
  std::string program_;
  int count_ = 0;
};

// Keeps the offscreen platform's remark that it cannot pass size hints on (it has no window
// manager to pass them to) off standard error, where the run's messages go; other Qt messages
// pass as before. Call once, after the application object is made.
void QuietenOffscreenPlatform();

// Lays `window` out off screen and saves a PNG of it to `file`; false when the file could not
// be written.
bool SaveWindowPicture(QWidget& window, const std::string& file);

}  // namespace quillon::designer
