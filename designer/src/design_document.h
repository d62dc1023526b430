// The form being designed: its components, the selection, the changes a user makes (each one
// step that Undo takes back), and reading and writing it as a stored form through the form
// reader and writer, so that what the designer saves a program reads.
//
// The form is a TForm of the class its text names (TForm1, known only from the text); its
// components are in design mode, so that those with outside effects do nothing while designed.
// Each change is kept as the stored text of the form after it: Undo and Redo read such a text
// into a new form, so afterwards every component is a new object. SelectionChanged (with the
// live objects) is then emitted before Changed; whoever keeps pointers to components drops them
// at either signal.
#pragma once

#include <QObject>
#include <QRect>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quillon/designtime/property_editor.h"
#include "quillon/rtl/component.h"
#include "quillon/vcl/forms.h"

namespace quillon::designer {

class DesignedForm;

// The side of a non-visual component's square on the form.
inline constexpr int kNonVisualSize = 28;

class DesignDocument : public QObject, public designtime::IDesigner {
  Q_OBJECT

 public:
  // A document holding a new form (see New).
  explicit DesignDocument(QObject* parent = nullptr);
  ~DesignDocument() override;

  // IDesigner: the form; an editor changed a value (one undo step, none when the form's text did
  // not change; Changed is emitted either way).
  rtl::TComponent* GetRoot() override;
  void Modified() override;
  // The handler names the form's events use or that were created, sorted.
  void GetMethods(const designtime::TGetStrProc& Proc) override;
  // Makes `Name` a handler of the form; false when it is no identifier.
  bool CreateMethod(const std::string& Name) override;

  vcl::TForm& Form() const;
  // The components the form owns, in order.
  std::vector<rtl::TComponent*> Components() const;

  // Never empty: nothing selected is the form itself selected.
  const std::vector<rtl::TComponent*>& Selection() const { return selection_; }
  bool IsSelected(const rtl::TComponent* c) const { return selected_.count(c) != 0; }
  // Selects the given components of the form (others are left out; the form together with
  // components counts as the components). Emits SelectionChanged when it differs.
  void SetSelection(std::vector<rtl::TComponent*> components);
  void SelectAll();

  // A new form Form1: TForm1, 544 by 375 pixels; nothing to undo, not modified, no file name.
  void New();
  // Replaces the form with the one `text` describes. A text that cannot be read fails with the
  // reader's EReadError ("Line 3: ...") and leaves the document as it was.
  void LoadFromText(std::string_view text);
  std::string SaveToText() const;
  // As LoadFromText, from a file (an unreadable file fails with Exception naming it); sets FileName.
  void LoadFromFile(const std::string& path);
  // Writes the form to `path` (complete under a temporary name, then put in its place); sets
  // FileName and clears IsModified. Fails with Exception naming the file.
  void SaveToFile(const std::string& path);
  const std::string& FileName() const { return file_name_; }
  // Whether the form differs from what was last opened or saved (undo back to it: no longer).
  bool IsModified() const { return current_ != saved_; }

  // A new component of `cls` (which must be creatable) with a fresh name (FindFiles1,
  // Button2), selected. A control goes into `parent` (a panel, group box or the form; nullptr:
  // the form) at `rect` in the parent's client coordinates, kept inside it; an empty rect keeps
  // the control's own size. A non-visual component stands at rect's top left on the form.
  // Labels, buttons, panels, group boxes and edit boxes show their name as caption or text.
  rtl::TComponent* Place(const rtl::TClass& cls, rtl::TComponent* parent, const QRect& rect);
  // Deletes the selected components (with the controls they hold); the form stays.
  void DeleteSelection();
  // The selected components (with the controls they hold) as stored-form text: one
  // "object ... end" block each, as the form writer writes them. Empty when only the form is selected.
  std::string CopySelectionText() const;
  // Adds the components of a text made by CopySelectionText (of this or another designer) to the
  // selected panel or group box, else to the parent of the selection, below the selection, and
  // selects them. A name in use gets a fresh one; references between the pasted components
  // follow them. A text that cannot be read fails with EReadError and adds nothing.
  void PasteText(std::string_view text);
  // Moves or sizes the selected components by the given pixels, kept inside their parents and
  // never smaller than 0. One undo step each.
  void MoveSelection(int dx, int dy);
  void ResizeSelection(int dw, int dh);

  // Where a component stands on the form's client area: a control's bounds there, a non-visual
  // component's square. Non-visual components that the form gives no place (Left and Top 0, as
  // in a form written by a program) stand in a row from the top left corner, so that each can be
  // seen and picked; moving one gives it its place.
  QRect DesignRect(const rtl::TComponent& c) const;
  // Where the client area of `holder` (a control holding others, or the form) begins on the form's.
  QPoint ClientOriginOf(const rtl::TComponent& holder) const;
  // A control's bounds in its parent's client coordinates; a non-visual component's square.
  QRect BoundsInParent(const rtl::TComponent& c) const;
  // The selected components but the form and those inside another selected one.
  std::vector<rtl::TComponent*> OutermostSelected() const;
  // Sets a component's bounds in its parent (a non-visual one's position) without an undo step,
  // kept inside the parent; a mouse drag calls it as it goes, then Modified once.
  void SetDesignBounds(rtl::TComponent& c, const QRect& bounds);

  // Deletes `components` (with the controls they hold) for good: what could be undone or redone
  // is forgotten, since those texts may name classes that are gone (a package being closed).
  void RemoveComponents(const std::vector<rtl::TComponent*>& components);

  // Changes recorded while `run` is set (not 0) join the step before them when that one was
  // recorded under the same run and nothing came between (no other change, undo or redo,
  // and no save of it): the keys of one typing run in the inspector are one step. 0 ends it.
  void SetTypingRun(std::uint64_t run) { typing_run_ = run; }

  // Undo and Redo fail with EReadError, and change nothing, when the text of that step cannot be
  // read any more.
  void Undo();
  void Redo();
  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ + 1 < states_.size(); }

  // Whether `c` can hold controls placed or pasted into it (a panel, a group box, the form).
  static bool HoldsControls(const rtl::TComponent& c);
  // The fresh name for a component of `cls`: its class name without the leading T and the
  // lowest number from 1 that no component of the form has (letter case ignored).
  std::string FreshName(const rtl::TClass& cls) const;

 signals:
  // The form or its components changed (or were made anew: read Components() again).
  void Changed();
  void SelectionChanged();

 private:
  struct State {
    std::string text;
    std::vector<std::string> selection;  // names; "" is the form
  };

  // Puts `form` in place of the old one, which lives until both signals are emitted.
  void Replace(std::unique_ptr<DesignedForm> form);
  std::unique_ptr<DesignedForm> Read(std::string_view text) const;
  void Reset(std::unique_ptr<DesignedForm> form);
  // Keeps the form's text as a step; `selection` names what the step changed (default: the selection).
  void Record(std::vector<std::string> selection = {});
  void Restore(size_t index, const std::vector<std::string>& selection);
  std::vector<std::string> SelectionNames() const;
  void SelectNames(const std::vector<std::string>& names);
  void SetSelectionSilently(std::vector<rtl::TComponent*> components);
  // Deletes `components` and the controls they hold, taking them out of the selection first.
  void Delete(const std::vector<rtl::TComponent*>& components);
  void ForgetReferencesTo(const std::unordered_set<const rtl::TComponent*>& gone);
  QRect ParentClientRect(const rtl::TComponent& c) const;

  // Of each non-visual component without a place, its position in the row they stand in.
  int UnplacedIndex(const rtl::TComponent& c) const;
  void PlacesChanged() { unplaced_valid_ = false; }

  std::unique_ptr<DesignedForm> form_;
  mutable std::unordered_map<const rtl::TComponent*, int> unplaced_;
  mutable bool unplaced_valid_ = false;
  std::vector<rtl::TComponent*> selection_;
  std::unordered_set<const rtl::TComponent*> selected_;
  std::vector<State> states_;
  size_t current_ = 0;
  size_t saved_ = 0;
  std::string file_name_;
  std::uint64_t typing_run_ = 0;
  std::uint64_t last_step_run_ = 0;  // the typing run the newest step was recorded under; 0: none
};

}  // namespace quillon::designer
