// The object inspector: the published properties of the selected components in a list of two
// columns (name, value), sorted by name, each line with the editor that the design-time layer
// gives it, and above it a drop-down of the form's components ("Button1: TButton") that
// selects one.
//
//   ObjectInspector inspector;
//   inspector.SetDesigner(&document);                 // the form's designer (IDesigner)
//   inspector.SetComponents(document.Components());   // the drop-down
//   inspector.SetSelection({finder});                 // the lines
//   connect(&inspector, &ObjectInspector::ComponentChosen, ...);
//
// With several components selected, the lines are the properties that all of them publish
// with the same type and editor, and only editors that allow it (paMultiSelect); a value
// that differs between them shows empty. A refused value (the editor throws) is told in an
// error message through vcl's dialog service, and the line shows its value again. Errors of
// an editor's Edit (the ellipsis button) are told the same way.
//
// The designer's own editors (string lists, collections) are bound when the first inspector is
// made (RegisterDesignerEditors).
//
// The lines hold editors that point at the selected objects: before freeing or recreating
// any of them, set a new selection (SetSelection always makes the lines anew). Which lines
// are open and which is current is kept by name across selections.
#pragma once

#include <QSet>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "quillon/designtime/property_editor.h"
#include "quillon/rtl/component.h"

class QComboBox;
class QTreeView;

namespace quillon::designer {

class PropertyLinesModel;
class PropertyDelegate;

class ObjectInspector : public QWidget {
  Q_OBJECT

 public:
  explicit ObjectInspector(QWidget* parent = nullptr);
  ~ObjectInspector() override;

  // The designer the editors report their changes to and take the form from; the lines of
  // the current selection are made again for it.
  void SetDesigner(designtime::IDesigner* designer);
  // The components the drop-down offers, listed by name.
  void SetComponents(std::vector<rtl::TComponent*> components);
  // Shows the properties of `selection` (nothing for an empty one).
  void SetSelection(std::vector<rtl::TPersistent*> selection);
  const std::vector<rtl::TPersistent*>& Selection() const { return selection_; }
  // Reads every shown value and component name again (after an undo, a move on the form).
  void Refresh();
  // Told around each value applied from the keys of a line that applies at each one (a
  // paAutoUpdate line): first the run of keys it belongs to, a number that stays the same
  // until the user presses Enter or leaves the line, then 0 once it is applied. A host that
  // keeps undo steps makes one step of a run (DesignDocument::SetTypingRun).
  void SetTypingRuns(std::function<void(std::uint64_t run)> told) { typing_runs_ = std::move(told); }

  // The parts, for a host that lays them out or a test that works them.
  QComboBox* ComponentBox() const { return component_box_; }
  QTreeView* LinesView() const { return view_; }
  PropertyLinesModel& Lines() const { return *model_; }

 signals:
  // The user chose `component` in the drop-down.
  void ComponentChosen(rtl::TComponent* component);

 private:
  QString ApplyText(const QModelIndex& line, const QString& text, std::uint64_t run);
  void EditLine(const QModelIndex& line);
  void AfterEditorRan();
  void StepLine(const QModelIndex& line, int step);
  void ReportError(const QString& message);
  void ShowLines();
  void FillComponentBox();
  void ShowChosenComponent();
  void OnCurrentChanged(const QModelIndex& current);

  designtime::IDesigner* designer_ = nullptr;
  std::vector<rtl::TComponent*> components_;  // in the drop-down's order
  std::unordered_map<const rtl::TComponent*, int> component_rows_;
  std::vector<rtl::TPersistent*> selection_;
  QComboBox* component_box_;
  QTreeView* view_;
  PropertyLinesModel* model_;
  PropertyDelegate* delegate_;
  QSet<QString> open_paths_;  // the lines the user opened, by path
  QString current_path_;
  // Set while an editor runs: a new selection asked for meanwhile waits, so that the editor
  // on the stack is not freed under itself.
  int busy_ = 0;
  bool selection_waiting_ = false;
  std::function<void(std::uint64_t run)> typing_runs_;
};

}  // namespace quillon::designer
