// The component palette: an arrow button that returns to selecting, then a tab per palette
// page in the order the pages were first named, each a tool bar of the page's classes in
// registration order, every button showing the class's picture with the class name as tool
// tip. At most one class is chosen at a time; the surface places it on the next click.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "quillon/rtl/object.h"

class QActionGroup;
class QTabWidget;
class QToolButton;
class QAction;

namespace quillon::designer {

class PaletteBar : public QWidget {
  Q_OBJECT

 public:
  explicit PaletteBar(QWidget* parent = nullptr);

  // Builds the pages again from the palette as it stands (after a package was opened or
  // closed); a chosen class that is no longer there is let go.
  void Rebuild();
  // The class chosen for placing, or nullptr when selecting.
  const rtl::TClass* ChosenClass() const { return chosen_; }
  // Back to selecting (after a component was placed); says ClassChosen(nullptr) if that changes
  // anything.
  void ResetToSelect();
  // Chooses `cls` as a click on its button does; nullptr selects.
  void Choose(const rtl::TClass* cls);

  // Brings the page that holds `cls` to the front; nothing when no page does.
  void ShowPageOf(const rtl::TClass& cls);

  // What the bar shows, for tests and the status line.
  std::vector<std::string> PageNames() const;
  std::vector<std::string> ClassNamesOn(const std::string& page) const;
  // The button of `cls`, or nullptr.
  QToolButton* ButtonOf(const rtl::TClass& cls) const;
  QToolButton* SelectButton() const { return select_button_; }

 signals:
  // A class was chosen (nullptr: back to selecting).
  void ClassChosen(const rtl::TClass* cls);

 private:
  void SetChosen(const rtl::TClass* cls);

  QToolButton* select_button_;
  QAction* select_action_;
  QTabWidget* tabs_;
  QActionGroup* group_;
  const rtl::TClass* chosen_ = nullptr;
};

}  // namespace quillon::designer
