/*
 * Shows the registered component classes as checkable buttons on tabbed tool bars and keeps track
 * of which one is chosen. Each button's action carries its class pointer as data, and all actions
 * share one exclusive group with the select action, so one button at a time is down. Clicks arrive
 * through the group's signal and calls from code through Choose; both end in SetChosen, which
 * alone changes the choice and emits ClassChosen. Rebuild must run after the palette changes,
 * since the buttons hold bare class pointers.
 */
#include "palette_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPolygon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "palette_bitmaps.h"
#include "quillon/designtime/palette.h"

namespace quillon::designer {
namespace {

// The arrow of the select button: a mouse pointer.
QPixmap ArrowPicture() {
  QPixmap picture(kPaletteBitmapSize, kPaletteBitmapSize);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QPolygon arrow({{7, 3}, {7, 19}, {11, 15}, {14, 21}, {16, 20}, {13, 14}, {18, 14}});
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
  return picture;
}

const rtl::TClass* ClassOf(const QAction* action) {
  // The select action has no data, which reads as 0 and so gives nullptr. That is how "no class"
  // finds its button like any class does.
  return reinterpret_cast<const rtl::TClass*>(action->data().value<quintptr>());
}

}  // namespace

PaletteBar::PaletteBar(QWidget* parent)
    : QWidget(parent),
      select_button_(new QToolButton(this)),
      select_action_(new QAction(QIcon(ArrowPicture()), tr("Select"), this)),
      tabs_(new QTabWidget(this)),
      group_(new QActionGroup(this)) {
  setObjectName("PaletteBar");
  // Exclusive: checking one action lifts the one that was down, across all the tabs.
  group_->setExclusive(true);
  select_action_->setCheckable(true);
  select_action_->setChecked(true);
  select_action_->setToolTip(tr("Select"));
  group_->addAction(select_action_);
  select_button_->setDefaultAction(select_action_);
  select_button_->setIconSize(QSize(kPaletteBitmapSize, kPaletteBitmapSize));
  select_button_->setAutoRaise(true);
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 0);
  layout->setSpacing(4);
  layout->addWidget(select_button_, 0, Qt::AlignBottom);
  layout->addWidget(tabs_, 1);
  // The group's triggered signal comes from clicks, not from setChecked, so checking a button in
  // code does not come back here.
  connect(group_, &QActionGroup::triggered, this, [this](QAction* action) { SetChosen(ClassOf(action)); });
  Rebuild();
}

// Ends with the same class chosen if it is still registered. The old chosen pointer may belong to
// an unloaded package here, so it is compared but never followed.
void PaletteBar::Rebuild() {
  // The class buttons' actions belong to their page's tool bar and go with it.
  for (QAction* action : group_->actions())
    if (action != select_action_) group_->removeAction(action);
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    tabs_->removeTab(0);
    // Taking the tab out does not delete its widget; deleting the tool bar also deletes the
    // actions it owns.
    delete page;
  }
  bool chosen_found = false;
  for (const designtime::TPalettePage& page : designtime::PalettePages()) {
    auto* bar = new QToolBar(tabs_);
    bar->setIconSize(QSize(kPaletteBitmapSize, kPaletteBitmapSize));
    bar->setMovable(false);
    for (const rtl::TClass* cls : page.Classes) {
      const QString name =
          QString::fromUtf8(cls->ClassName().data(), static_cast<int>(cls->ClassName().size()));
      auto* action = new QAction(QIcon(PaletteBitmapOf(*cls)), name, bar);
      action->setToolTip(name);
      action->setCheckable(true);
      action->setData(QVariant::fromValue(reinterpret_cast<quintptr>(cls)));
      action->setObjectName(name);
      group_->addAction(action);
      bar->addAction(action);
      if (cls == chosen_) {
        // The new action starts unchecked, so the button of the kept choice is pressed again. No
        // signal is needed, as the choice itself did not change.
        action->setChecked(true);
        chosen_found = true;
      }
    }
    tabs_->addTab(bar, QString::fromStdString(page.Name));
  }
  // The chosen class is gone: this presses the select button and tells listeners.
  if (chosen_ && !chosen_found) SetChosen(nullptr);
}

void PaletteBar::ResetToSelect() {
  Choose(nullptr);
}

// A class that is not on the palette leaves the present choice as it is.
void PaletteBar::Choose(const rtl::TClass* cls) {
  for (QAction* action : group_->actions())
    if (ClassOf(action) == cls) {
      action->setChecked(true);
      // setChecked alone raises no triggered signal, so the choice is recorded here.
      SetChosen(cls);
      return;
    }
}

void PaletteBar::SetChosen(const rtl::TClass* cls) {
  // Choosing the same class again is silent, so listeners hear of real changes only.
  if (cls == chosen_) return;
  // Stored before the signal, so a listener that asks ChosenClass() already gets the new one.
  chosen_ = cls;
  // Needed when the choice is dropped without a click, as Rebuild does; after a click the button
  // is down already.
  if (!cls) select_action_->setChecked(true);
  emit ClassChosen(cls);
}

void PaletteBar::ShowPageOf(const rtl::TClass& cls) {
  for (int i = 0; i < tabs_->count(); ++i)
    for (QAction* action : tabs_->widget(i)->actions())
      if (ClassOf(action) == &cls) {
        tabs_->setCurrentIndex(i);
        return;
      }
}

std::vector<std::string> PaletteBar::PageNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < tabs_->count(); ++i) names.push_back(tabs_->tabText(i).toStdString());
  return names;
}

// Pages are found by their tab's text; an unknown page gives an empty list.
std::vector<std::string> PaletteBar::ClassNamesOn(const std::string& page) const {
  std::vector<std::string> names;
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabText(i).toStdString() == page)
      for (QAction* action : tabs_->widget(i)->actions()) names.push_back(action->text().toStdString());
  return names;
}

QToolButton* PaletteBar::ButtonOf(const rtl::TClass& cls) const {
  for (int i = 0; i < tabs_->count(); ++i) {
    // The cast holds because Rebuild puts nothing but tool bars into the tabs.
    auto* bar = static_cast<QToolBar*>(tabs_->widget(i));
    for (QAction* action : bar->actions())
      if (ClassOf(action) == &cls) return qobject_cast<QToolButton*>(bar->widgetForAction(action));
  }
  return nullptr;
}

}  // namespace quillon::designer
