// The in-place editor of an object inspector line and the delegate that makes it.
//
// A line's editor is a text box (read-only for paReadOnly, limited to GetEditLimit) or, for a
// value list, a drop-down (typable unless paReadOnly, its list sorted for paSortList), with an
// ellipsis button after it for paDialog. A typed text is applied on Enter, when the editor
// loses the focus, or at each key for paAutoUpdate; Escape puts the line's text back; a pick
// from the drop-down is applied at once; Up and Down step to the line above or below (Alt
// with them opens a drop-down's list), and the wheel scrolls the lines, never a drop-down's
// value; a double click, like the ellipsis button, calls the line's Edit.
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

#include "property_lines.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace quillon::designer {

// One line's editor: a text box or a drop-down, and the ellipsis button of a dialog line.
class ValueEditor : public QWidget {
  Q_OBJECT

 public:
  ValueEditor(bool value_list, bool typable, bool dialog, QWidget* parent);

  QString Text() const;
  // Shows `text` (the line's own), leaving the text alone when it reads so already, so that
  // a line applied at each key keeps its cursor.
  void SetText(const QString& text);
  void SetValues(const QStringList& values);
  void SelectAll();
  // The line the editor edits.
  const QPersistentModelIndex& Line() const { return line_; }
  void SetLine(const QModelIndex& line) { line_ = line; }
  // Whether the line refused the text applied at the last key.
  bool RefusedWhileTyping() const { return refused_while_typing_; }
  void SetRefusedWhileTyping(bool refused) { refused_while_typing_ = refused; }
  // The run of keys applied one at a time that the editor is in: 0 for none, else a number
  // no other run has. Enter, leaving the line or a pick ends it.
  std::uint64_t TypingRun() const { return typing_run_; }
  void SetTypingRun(std::uint64_t run) { typing_run_ = run; }

  QLineEdit* LineEdit() const { return line_edit_; }         // nullptr for a drop-down
  QComboBox* ComboBox() const { return combo_box_; }         // nullptr for a text box
  QToolButton* EllipsisButton() const { return ellipsis_; }  // nullptr without a dialog
  // The widget that types (the text box, or the drop-down's own one), or the drop-down.
  QWidget* Input() const;

 signals:
  void Picked();       // a value was picked from the drop-down
  void TextEdited();   // a key changed the text
  void EditClicked();  // the ellipsis button

 private:
  QLineEdit* line_edit_ = nullptr;
  QComboBox* combo_box_ = nullptr;
  QToolButton* ellipsis_ = nullptr;
  QPersistentModelIndex line_;
  bool refused_while_typing_ = false;
  std::uint64_t typing_run_ = 0;
};

// What the delegate asks of the inspector that owns it.
struct LineActions {
  // Applies the editor's text to the line, as a key of the typing run `run` (0: not typed
  // key by key); the refusal's message when the line refused it, else empty.
  std::function<QString(const QModelIndex& line, const QString& text, std::uint64_t run)> apply;
  // Tells the user of a refusal (once the line shows its own text again).
  std::function<void(const QString& message)> report;
  // Calls the line's Edit.
  std::function<void(const QModelIndex& line)> edit;
  // Moves to the line `step` lines below (negative: above).
  std::function<void(const QModelIndex& line, int step)> step;
};

class PropertyDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  PropertyDelegate(PropertyLinesModel& model, LineActions actions, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  // Lines high enough for a drop-down.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Applies the editor's text unless it is the line's own. A refusal is told and the line's
  // own text shown again; while `typing` at a paAutoUpdate line (a path half typed) the
  // text stays and the refusal is told only when the text is finally applied.
  void Commit(ValueEditor& editor, bool typing = false) const;

  PropertyLinesModel& model_;
  LineActions actions_;
  mutable std::uint64_t last_run_ = 0;  // the typing runs handed out so far
};

}  // namespace quillon::designer
