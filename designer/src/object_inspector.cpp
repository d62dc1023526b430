/*
 * Keeps a property tree and a component drop-down in step with the selected objects, and passes
 * what the user enters to the property editors behind the lines. The delegate calls back into
 * ApplyText, EditLine and StepLine; the first two run an editor and then AfterEditorRan, which
 * rebuilds the lines or rereads them. While an editor runs, busy_ is above zero and SetSelection
 * only stores what it is given, since a rebuild would free that editor. Open and current lines are
 * remembered as paths, from which ShowLines restores the view after a rebuild.
 */
#include "object_inspector.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "designer_editors.h"
#include "property_delegate.h"
#include "property_lines.h"
#include "quillon/vcl/dialogs.h"

namespace quillon::designer {

namespace {

// A component without a name shows its class alone. Refresh compares this text with the box's to
// notice a rename, so both must be made here.
QString ComponentText(const rtl::TComponent& component) {
  const QString cls =
      QString::fromUtf8(component.ClassName().data(), static_cast<qsizetype>(component.ClassName().size()));
  if (component.Name().empty()) return cls;
  return QString::fromStdString(component.Name()) + QStringLiteral(": ") + cls;
}

}  // namespace

ObjectInspector::ObjectInspector(QWidget* parent) : QWidget(parent) {
  RegisterDesignerEditors();
  setObjectName(QStringLiteral("ObjectInspector"));
  component_box_ = new QComboBox(this);
  component_box_->setObjectName(QStringLiteral("ComponentBox"));
  component_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  component_box_->setMinimumContentsLength(12);

  model_ = new PropertyLinesModel(this);
  model_->SetErrorReporter([this](const QString& message) { ReportError(message); });
  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("PropertyLines"));
  view_->setModel(model_);
  view_->setUniformRowHeights(true);
  view_->setAlternatingRowColors(true);
  view_->setAllColumnsShowFocus(true);
  view_->setIndentation(12);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  // CurrentChanged opens the editor as soon as a line becomes current, which is why ShowLines
  // switches the triggers off while it moves the current line itself.
  view_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  view_->header()->setStretchLastSection(true);
  view_->header()->setSectionsMovable(false);
  view_->header()->resizeSection(PropertyLinesModel::kNameColumn, 150);

  LineActions actions;
  actions.apply = [this](const QModelIndex& line, const QString& text, std::uint64_t run) {
    return ApplyText(line, text, run);
  };
  actions.report = [this](const QString& message) { ReportError(message); };
  actions.edit = [this](const QModelIndex& line) { EditLine(line); };
  actions.step = [this](const QModelIndex& line, int step) { StepLine(line, step); };
  delegate_ = new PropertyDelegate(*model_, std::move(actions), this);
  view_->setItemDelegateForColumn(PropertyLinesModel::kValueColumn, delegate_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(component_box_);
  layout->addWidget(view_, 1);

  // The row indexes components_ directly: FillComponentBox sorts that vector itself, so the box
  // and the vector share one order.
  connect(component_box_, &QComboBox::activated, this, [this](int row) {
    if (row >= 0 && static_cast<size_t>(row) < components_.size()) emit ComponentChosen(components_[row]);
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& line) {
    open_paths_.insert(model_->Path(line));
    // The lines below are there at once, not at the view's next layout.
    if (model_->canFetchMore(line)) model_->fetchMore(line);
  });
  connect(view_, &QTreeView::collapsed, this,
          [this](const QModelIndex& line) { open_paths_.remove(model_->Path(line)); });
}

ObjectInspector::~ObjectInspector() = default;

void ObjectInspector::SetDesigner(designtime::IDesigner* designer) {
  designer_ = designer;
  // The selection is moved out and straight back in; the call serves to rebuild the lines with the
  // new designer, or to have that wait while an editor runs.
  SetSelection(std::move(selection_));
}

void ObjectInspector::SetComponents(std::vector<rtl::TComponent*> components) {
  components_ = std::move(components);
  FillComponentBox();
  ShowChosenComponent();
}

void ObjectInspector::SetSelection(std::vector<rtl::TPersistent*> selection) {
  selection_ = std::move(selection);
  // The old lines stay until AfterEditorRan; of several selections set meanwhile, the last one
  // counts.
  if (busy_ > 0) {
    selection_waiting_ = true;
    return;
  }
  ShowLines();
  ShowChosenComponent();
}

void ObjectInspector::Refresh() {
  model_->Refresh();
  // Reads the name of each listed component, so the pointers given to SetComponents must still be
  // alive here.
  for (size_t row = 0; row < components_.size(); ++row) {
    if (component_box_->itemText(static_cast<int>(row)) != ComponentText(*components_[row])) {
      FillComponentBox();  // a renamed component may take another place
      break;
    }
  }
  ShowChosenComponent();
}

void ObjectInspector::ShowLines() {
  // The inspector keeps the focus when it had it and takes none otherwise: after a selection
  // made on the form (a click, an undo) the keys still go to the form.
  const QWidget* focus = QApplication::focusWidget();
  const bool had_focus = focus && isAncestorOf(focus);
  const QAbstractItemView::EditTriggers triggers = view_->editTriggers();
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The line the user was on stays the one to show again, whatever the view makes current now.
  const QString wanted = current_path_;
  // Making lines current on the way runs OnCurrentChanged, which overwrites current_path_; hence
  // the copy above and its return at the end.
  model_->SetSelection(selection_, designer_);
  // Parents before the lines below them: a shorter path first.
  QStringList open(open_paths_.begin(), open_paths_.end());
  // Fewer dots come first, then the alphabet: "Font" before "Font.Style", because opening a line
  // is what fetches those below it. The loop walks a copy, as each expand also inserts into
  // open_paths_.
  std::sort(open.begin(), open.end(), [](const QString& a, const QString& b) {
    return a.count('.') != b.count('.') ? a.count('.') < b.count('.') : a < b;
  });
  for (const QString& path : open)
    if (const QModelIndex line = model_->FindPath(path); line.isValid()) view_->expand(line);
  const QModelIndex current = model_->FindPath(wanted).siblingAtColumn(PropertyLinesModel::kValueColumn);
  if (current.isValid()) view_->setCurrentIndex(current);
  view_->setEditTriggers(triggers);
  // Only now, with the triggers back, is the editor opened by hand, and only if the inspector had
  // the focus before the rebuild.
  if (had_focus) {
    view_->setFocus();
    if (current.isValid() && model_->HasEditor(current)) view_->edit(current);
  }
  // Kept even when this selection has no such line, so that a later selection which has it comes
  // back to it.
  current_path_ = wanted;
}

void ObjectInspector::FillComponentBox() {
  // Ignores case; components with equal names keep the order they had. The row map must be rebuilt
  // along with the box, since ShowChosenComponent looks rows up in it.
  std::stable_sort(components_.begin(), components_.end(),
                   [](const rtl::TComponent* a, const rtl::TComponent* b) {
                     return QString::fromStdString(a->Name()).compare(QString::fromStdString(b->Name()),
                                                                      Qt::CaseInsensitive) < 0;
                   });
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(components_.size()));
  component_rows_.clear();
  for (size_t row = 0; row < components_.size(); ++row) {
    texts.push_back(ComponentText(*components_[row]));
    component_rows_.emplace(components_[row], static_cast<int>(row));
  }
  const QSignalBlocker quiet(component_box_);
  component_box_->clear();
  component_box_->addItems(texts);
}

void ObjectInspector::ShowChosenComponent() {
  // Row -1 leaves the box without a choice: for no selection, for several objects, and for an
  // object that is not a listed component.
  int row = -1;
  if (selection_.size() == 1)
    if (const auto* component = dynamic_cast<const rtl::TComponent*>(selection_.front()))
      if (const auto found = component_rows_.find(component); found != component_rows_.end())
        row = found->second;
  const QSignalBlocker quiet(component_box_);
  component_box_->setCurrentIndex(row);
}

void ObjectInspector::OnCurrentChanged(const QModelIndex& current) {
  if (!current.isValid()) return;
  // The value is what a line edits: a click on a name moves there.
  if (current.column() != PropertyLinesModel::kValueColumn) {
    // This calls the handler again with the value column, and that inner call does the work.
    view_->setCurrentIndex(current.siblingAtColumn(PropertyLinesModel::kValueColumn));
    return;
  }
  current_path_ = model_->Path(current);
  if (designtime::TPropertyEditor* editor = model_->Editor(current)) {
    ++busy_;
    try {
      editor->Activate();
    } catch (const std::exception& e) {
      ReportError(QString::fromUtf8(e.what()));
    }
    --busy_;
  }
}

// Returns the refusal to the delegate, empty when the value was taken. An exception with an empty
// message therefore gets a stock text, or it would pass for success.
QString ObjectInspector::ApplyText(const QModelIndex& line, const QString& text, std::uint64_t run) {
  designtime::TPropertyEditor* editor = model_->Editor(line);
  if (!editor) return {};
  QString refusal;
  ++busy_;
  if (run != 0 && typing_runs_) typing_runs_(run);
  try {
    editor->SetValue(text.toStdString());
  } catch (const std::exception& e) {
    refusal = QString::fromUtf8(e.what());
    if (refusal.isEmpty()) refusal = tr("Invalid property value");
  }
  // Reached after a refusal too, so the run never stays set beyond this one value.
  if (run != 0 && typing_runs_) typing_runs_(0);
  --busy_;
  // May free the editor and make the line's index stale; use neither after this call.
  AfterEditorRan();
  return refusal;
}

void ObjectInspector::EditLine(const QModelIndex& line) {
  designtime::TPropertyEditor* editor = model_->Editor(line);
  if (!editor) return;
  QString error;
  ++busy_;
  try {
    editor->Edit();
  } catch (const std::exception& e) {
    // The text is copied and shown last, when busy_ is lowered and the lines are up to date.
    error = QString::fromUtf8(e.what());
  }
  --busy_;
  AfterEditorRan();
  if (!error.isEmpty()) ReportError(error);
}

// What an editor changed shows: the selection asked for meanwhile, else the values anew.
void ObjectInspector::AfterEditorRan() {
  if (selection_waiting_) {
    selection_waiting_ = false;
    ShowLines();
    ShowChosenComponent();
  } else {
    Refresh();
  }
}

// Moves by one visible line, lines below an opened one included; only the sign of step counts. At
// either end the neighbour is invalid and the current line stays.
void ObjectInspector::StepLine(const QModelIndex& line, int step) {
  const QModelIndex name = line.siblingAtColumn(PropertyLinesModel::kNameColumn);
  const QModelIndex next = step < 0 ? view_->indexAbove(name) : view_->indexBelow(name);
  if (next.isValid()) view_->setCurrentIndex(next.siblingAtColumn(PropertyLinesModel::kValueColumn));
}

void ObjectInspector::ReportError(const QString& message) {
  vcl::MessageDlg(message.toStdString(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
}

}  // namespace quillon::designer
