// The top-level widget of a TForm: tells the form when the window is shown, hidden, closed, moved or
// resized, so the form's values follow what the window manager did.
#pragma once

#include <QCloseEvent>
#include <QWidget>

namespace quillon::vcl {
class TForm;
}

namespace quillon::vcl::detail {

class FormWindow final : public QWidget {
 public:
  FormWindow() = default;
  void SetForm(TForm* form) { form_ = form; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TForm* form_ = nullptr;
};

}  // namespace quillon::vcl::detail
