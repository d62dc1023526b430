/*
 * Supplies the in-place editor for a property line and decides when its text is applied. The view
 * calls createEditor, which builds a ValueEditor around a drop-down or a text field, with an
 * optional "..." button, and setEditorData fills it from the model. Picks, keystrokes, the button,
 * the filtered keys and loss of focus all lead to Commit, which hands the text to the apply action
 * and deals with a refusal. The editor itself keeps the state between commits: its line, the
 * current typing run and whether the last keystroke was refused.
 */
#include "property_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace quillon::designer {

using designtime::TPropertyAttribute;

// Makes either the drop-down or the text field, never both; the other methods test which pointer
// is set.
ValueEditor::ValueEditor(bool value_list, bool typable, bool dialog, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (value_list) {
    combo_box_ = new QComboBox(this);
    combo_box_->setEditable(typable);
    // A typed name is applied, not added to the list.
    combo_box_->setInsertPolicy(QComboBox::NoInsert);
    combo_box_->setFrame(false);
    // activated comes from the user's picks only, so filling or setting the list in code applies
    // nothing. The same holds for textEdited below.
    connect(combo_box_, &QComboBox::activated, this, &ValueEditor::Picked);
    if (QLineEdit* edit = combo_box_->lineEdit())
      connect(edit, &QLineEdit::textEdited, this, &ValueEditor::TextEdited);
    layout->addWidget(combo_box_, 1);
  } else {
    line_edit_ = new QLineEdit(this);
    line_edit_->setReadOnly(!typable);
    line_edit_->setFrame(false);
    connect(line_edit_, &QLineEdit::textEdited, this, &ValueEditor::TextEdited);
    layout->addWidget(line_edit_, 1);
  }
  if (dialog) {
    ellipsis_ = new QToolButton(this);
    ellipsis_->setText(QStringLiteral("..."));
    // Clicking the button leaves the focus in the input, so the click causes no commit through
    // loss of focus; its own handler commits.
    ellipsis_->setFocusPolicy(Qt::NoFocus);
    ellipsis_->setToolTip(tr("Edit"));
    connect(ellipsis_, &QToolButton::clicked, this, &ValueEditor::EditClicked);
    layout->addWidget(ellipsis_);
  }
  // The line's painted text must not show through.
  setAutoFillBackground(true);
  // Must come after the input is made. The view gives the focus to the editor, and this passes it
  // on.
  setFocusProxy(Input());
}

QWidget* ValueEditor::Input() const {
  if (line_edit_) return line_edit_;
  // A drop-down has a line edit only when it can be typed in; otherwise the box itself takes the
  // keys.
  if (QLineEdit* edit = combo_box_->lineEdit()) return edit;
  return combo_box_;
}

QString ValueEditor::Text() const {
  return line_edit_ ? line_edit_->text() : combo_box_->currentText();
}

void ValueEditor::SetText(const QString& text) {
  // Setting equal text would still move the cursor and drop the selection, so it is left alone.
  if (Text() == text &&
      (line_edit_ || combo_box_->isEditable() || combo_box_->currentIndex() >= 0 || text.isEmpty()))
    return;
  if (line_edit_) {
    line_edit_->setText(text);
    return;
  }
  // Text that is not in the list gives index -1: a drop-down that can't be typed in then shows
  // nothing, and an editable one gets the text by the next line.
  combo_box_->setCurrentIndex(combo_box_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  if (combo_box_->isEditable() && combo_box_->currentText() != text) combo_box_->setEditText(text);
}

void ValueEditor::SetValues(const QStringList& values) {
  if (!combo_box_) return;
  // Clearing wipes the text, and adding to an empty drop-down selects its first item. Putting the
  // old text back undoes both; in a fresh editor it is empty, so nothing stays selected until
  // setEditorData runs.
  const QString text = Text();
  combo_box_->clear();
  combo_box_->addItems(values);
  SetText(text);
}

void ValueEditor::SelectAll() {
  // Does nothing for a drop-down that can't be typed in, which has no text to select.
  if (auto* edit = qobject_cast<QLineEdit*>(Input())) edit->selectAll();
}

PropertyDelegate::PropertyDelegate(PropertyLinesModel& model, LineActions actions, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), actions_(std::move(actions)) {}

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  designtime::TPropertyEditor* line = model_.Editor(index);
  // Without an editor for the line the view opens nothing.
  if (!line || !model_.HasEditor(index)) return nullptr;
  const designtime::TPropertyAttributes attributes = model_.Attributes(index);
  auto* editor = new ValueEditor(attributes.Contains(TPropertyAttribute::paValueList), model_.Typable(index),
                                 attributes.Contains(TPropertyAttribute::paDialog), parent);
  editor->SetLine(index);
  editor->SetValues(model_.Values(index));
  // A limit of 0 or less leaves the field's own maximum in place. The drop-down's line edit is
  // handled below in the same way.
  if (QLineEdit* edit = editor->LineEdit(); edit && line->GetEditLimit() > 0)
    edit->setMaxLength(line->GetEditLimit());
  if (QComboBox* combo = editor->ComboBox(); combo && combo->isEditable()) {
    if (line->GetEditLimit() > 0) combo->lineEdit()->setMaxLength(line->GetEditLimit());
    // An editable drop-down completes typed text by itself; without its completer the text stays
    // as typed.
    if (!line->AutoFill()) combo->setCompleter(nullptr);
  }
  connect(editor, &ValueEditor::Picked, this, [this, editor] { Commit(*editor); });
  // With this attribute each keystroke is applied at once; other lines wait for Enter, a pick or
  // leaving.
  if (attributes.Contains(TPropertyAttribute::paAutoUpdate))
    connect(editor, &ValueEditor::TextEdited, this, [this, editor] { Commit(*editor, true); });
  connect(editor, &ValueEditor::EditClicked, this, [this, editor] {
    // Typed text is applied first, so that the dialog starts from it. The line is tested
    // afterwards because applying a value may have done away with it.
    Commit(*editor);
    if (editor->Line().isValid()) actions_.edit(editor->Line());
  });
  // createEditor is const, but a filter object must not be, hence the cast.
  editor->Input()->installEventFilter(const_cast<PropertyDelegate*>(this));
  // In an editable drop-down the keys go to the line edit inside, while the wheel can reach the
  // box around it, so both are watched.
  if (editor->ComboBox() && editor->ComboBox() != editor->Input())
    editor->ComboBox()->installEventFilter(const_cast<PropertyDelegate*>(this));
  return editor;
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* value_editor = qobject_cast<ValueEditor*>(editor)) value_editor->SetText(model_.Text(index));
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  // Model and index are not used: the editor knows its line, and commits made by the view follow
  // the same path as all others.
  if (auto* value_editor = qobject_cast<ValueEditor*>(editor)) Commit(*value_editor);
}

void PropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

QSize PropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The editor is laid over the line's rectangle, so this height is also the input's. A font 16
  // pixels high gives at least 24.
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
  return size;
}

// With `typing` set, this is a keystroke applied on the way: a refusal is remembered but not
// shown, since the text may be half finished. Otherwise it is a full commit, which reports a
// refusal and restores the text.
void PropertyDelegate::Commit(ValueEditor& editor, bool typing) const {
  const QModelIndex line = editor.Line();
  if (!typing) editor.SetTypingRun(0);  // Enter, leaving the line, a pick: the keys after it are a new run
  // A read-only text field has nothing of the user's to apply; a drop-down that can't be typed in
  // still has its picks.
  if (!line.isValid() || (!model_.Typable(line) && !editor.ComboBox())) return;
  const QString text = editor.Text();
  // Unchanged text is not applied again, which makes repeated commits harmless. The exception is a
  // full commit after a refused keystroke, which goes through so that the refusal is reported.
  if (text == model_.Text(line) && (typing || !editor.RefusedWhileTyping())) return;
  // Keystrokes of one run carry the same number: if the last run was 7, the first key takes 8 and
  // the next keeps 8. After Enter the run is 0, and the next key starts 9. Full commits pass 0.
  if (typing && editor.TypingRun() == 0) editor.SetTypingRun(++last_run_);
  const QString refusal = actions_.apply(line, text, editor.TypingRun());
  editor.SetRefusedWhileTyping(typing && !refusal.isEmpty());
  if (typing || refusal.isEmpty()) return;
  // The line's own text is back before the message shows, so that the focus the message takes
  // away applies nothing again.
  if (line.isValid()) editor.SetText(model_.Text(line));
  actions_.report(refusal);
}

bool PropertyDelegate::eventFilter(QObject* object, QEvent* event) {
  ValueEditor* editor = nullptr;
  // The watched object is the input or the drop-down, so the editor is found by going up through
  // the parents.
  for (QObject* o = object; o && !editor; o = o->parent()) editor = qobject_cast<ValueEditor*>(o);
  if (!editor) return QStyledItemDelegate::eventFilter(object, event);
  // The editor itself never has the focus (its input has); what the base would do on its
  // keys and focus is done here, for its input.
  if (object == editor) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          Commit(*editor);
          editor->SelectAll();
          return true;
        case Qt::Key_Escape:
          // Shows the model's text again and applies nothing.
          if (editor->Line().isValid()) editor->SetText(model_.Text(editor->Line()));
          editor->SelectAll();
          return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
          // The arrows go from line to line, in a drop-down too (where they would change the
          // value); Alt with them opens the drop-down's list.
          if (!editor->Line().isValid()) return false;
          if (key->modifiers() & Qt::AltModifier) {
            if (editor->ComboBox()) editor->ComboBox()->showPopup();
            return editor->ComboBox() != nullptr;
          }
          // The text is applied before moving on, and the step is taken only if the line is still
          // there.
          Commit(*editor);
          if (editor->Line().isValid()) actions_.step(editor->Line(), key->key() == Qt::Key_Up ? -1 : 1);
          return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          // Committed first, then left to Qt, which moves the focus as usual.
          Commit(*editor);
          return false;
        default:
          return false;
      }
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      const QWidget* focus = QApplication::focusWidget();
      // Opening a list or menu, switching to another window, or moving the focus inside the editor
      // does not mean the line was left, so nothing is applied then.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
          !(focus && editor->isAncestorOf(focus)))
        Commit(*editor);
      return false;
    }
    case QEvent::Wheel:
      // The wheel scrolls the lines; over a drop-down it would change the value unseen.
      if (!editor->ComboBox()) return false;
      // Passed to the widget the editor lies on; true keeps the drop-down from seeing it too.
      QCoreApplication::sendEvent(editor->parentWidget(), event);
      return true;
    case QEvent::MouseButtonDblClick: {
      // On lines with a list or dialog a double click acts like the button. Elsewhere it goes
      // through to the field, where it selects a word.
      const designtime::TPropertyAttributes a = model_.Attributes(editor->Line());
      if (!a.Contains(TPropertyAttribute::paDialog) && !a.Contains(TPropertyAttribute::paValueList))
        return false;
      Commit(*editor);
      if (editor->Line().isValid()) actions_.edit(editor->Line());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quillon::designer
