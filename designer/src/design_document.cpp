/*
 * Holds the form being designed as live components and its history as texts of the whole form. A
 * change alters the components, lets Record compare the form's new text with the current state and
 * add a step if they differ, and then emits the signals. Undo and redo read a stored text into a
 * new form, so component pointers do not outlive them and the selection is carried over by name.
 * The selection is never empty once set: the form itself stands in when no component is selected.
 * Methods that swap or delete components keep the old ones alive until the selection signal has
 * gone out.
 */
#include "design_document.h"

#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "designed_form.h"
#include "form_text.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::designer {
namespace {

constexpr int kPasteGap = 8;      // between the selection and what is pasted below it
constexpr int kNonVisualGap = 8;  // between the squares of non-visual components without a place

vcl::TControl* AsControl(rtl::TComponent* c) {
  return c && c->Is<vcl::TControl>() ? static_cast<vcl::TControl*>(c) : nullptr;
}
const vcl::TControl* AsControl(const rtl::TComponent* c) {
  return c && c->Is<vcl::TControl>() ? static_cast<const vcl::TControl*>(c) : nullptr;
}

// DesignInfo packs the place of a non-visual component into 32 bits, left in the low half and top
// in the high half. Each half is read back as a signed number.
int16_t DesignLeft(const rtl::TComponent& c) {
  return static_cast<int16_t>(static_cast<uint32_t>(c.DesignInfo()) & 0xFFFFu);
}
int16_t DesignTop(const rtl::TComponent& c) {
  return static_cast<int16_t>(static_cast<uint32_t>(c.DesignInfo()) >> 16);
}
// Going through uint16_t keeps a negative left out of the upper half: -1 becomes 0xFFFF instead of
// filling all 32 bits. Left 8 and top 40 give 40 * 65536 + 8 = 2621448. The place 0, 0 packs to 0,
// which DesignRect takes as no place given.
int32_t PackDesignInfo(int left, int top) {
  const auto lo = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(left)));
  const auto hi = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(top)));
  return static_cast<int32_t>(lo | (hi << 16));
}

// Whether `c` lies inside (is held, at any depth, by) one of `set`.
bool HeldByOneOf(const rtl::TComponent& c, const std::unordered_set<const rtl::TComponent*>& set) {
  // The walk starts at the parent, so a component in `set` does not count as held by itself.
  for (const rtl::TComponent* p = c.GetParentComponent(); p; p = p->GetParentComponent())
    if (set.count(p)) return true;
  return false;
}

// "Line 7: ..." of a text read inside `added` more lines, as the line of the text itself.
rtl::EReadError ShiftLine(const rtl::EReadError& e, int added) {
  const std::string& m = e.Message();
  int line = 0;
  size_t i = 5;
  if (m.rfind("Line ", 0) != 0) return e;
  while (i < m.size() && m[i] >= '0' && m[i] <= '9') line = line * 10 + (m[i++] - '0');
  return rtl::EReadError(rtl::Format("Line %d", {std::max(1, line - added)}) + m.substr(i));
}

std::string Lower(std::string_view s) {
  // Changes just the letters A to Z, so the result does not depend on the locale, and the bytes of
  // other characters stay as they are.
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Fresh names for one component or several in a row: the class name without its T and the
// lowest number from 1 that no component of the form has (nor a name set aside). Names only
// get taken while it lives, so each base goes on from where its last search ended.
class FreshNames {
 public:
  explicit FreshNames(const rtl::TComponent& form) : form_(form) {}
  // Counts `name` as taken though no component has it now (one set aside while a paste is read).
  void SetAside(std::string_view name) { aside_.insert(Lower(name)); }
  bool IsSetAside(std::string_view name) const { return aside_.count(Lower(name)) != 0; }
  bool Taken(std::string_view name) const {
    // The form's own name is compared separately, because a component must not share it either.
    return form_.FindComponent(name) || rtl::SameText(name, form_.Name()) || IsSetAside(name);
  }
  std::string For(const rtl::TClass& cls) {
    std::string_view base = cls.ClassName();
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.remove_prefix(1);
    // A reference into the map, so the number reached is kept for the next search. With Button1
    // and Button2 taken, a TButton gets Button3 and the counter stays at 3. The caller has to give
    // the name to a component before asking again, or it gets the same name twice.
    int& n = next_[Lower(base)];
    for (n = std::max(n, 1);; ++n) {
      std::string name = std::string(base) + std::to_string(n);
      if (!Taken(name)) return name;
    }
  }

 private:
  const rtl::TComponent& form_;
  std::unordered_set<std::string> aside_;  // in lower case
  std::unordered_map<std::string, int> next_;
};

}  // namespace

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {
  // Gives the document a form and a first state at once; the other methods use form_ and
  // states_[current_] without checking for them.
  New();
}

DesignDocument::~DesignDocument() = default;

rtl::TComponent* DesignDocument::GetRoot() {
  return form_.get();
}

vcl::TForm& DesignDocument::Form() const {
  return *form_;
}

void DesignDocument::Modified() {
  // Recorded first, so that whoever hears Changed finds the undo steps up to date. A change that
  // leaves the text the same adds no step, yet the signal is still sent.
  Record();
  emit Changed();
}

void DesignDocument::GetMethods(const designtime::TGetStrProc& Proc) {
  std::vector<std::string> names = form_->HandlerNames();
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& n : names) Proc(n);
}

bool DesignDocument::CreateMethod(const std::string& Name) {
  return form_->AddHandlerName(Name);
}

std::vector<rtl::TComponent*> DesignDocument::Components() const {
  std::vector<rtl::TComponent*> out;
  out.reserve(static_cast<size_t>(form_->ComponentCount()));
  for (int32_t i = 0; i < form_->ComponentCount(); ++i) out.push_back(form_->Components(i));
  return out;
}

// Keeps the first mention of each component the form owns and drops nulls, repeats, strangers and
// the form itself; if none is left, the form alone is selected. Emits nothing, so that callers can
// finish their change and signal afterwards.
void DesignDocument::SetSelectionSilently(std::vector<rtl::TComponent*> components) {
  std::unordered_set<const rtl::TComponent*> seen;
  std::vector<rtl::TComponent*> kept;
  kept.reserve(components.size());
  for (rtl::TComponent* c : components)
    if (c && c != form_.get() && c->Owner() == form_.get() && seen.insert(c).second) kept.push_back(c);
  if (kept.empty()) {
    kept.push_back(form_.get());
    seen = {form_.get()};
  }
  selection_ = std::move(kept);
  selected_ = std::move(seen);
}

void DesignDocument::SetSelection(std::vector<rtl::TComponent*> components) {
  // Compared as a list, so the same components in another order count as a new selection; the
  // order matters because PasteText goes by the first one.
  const std::vector<rtl::TComponent*> before = selection_;
  SetSelectionSilently(std::move(components));
  if (selection_ != before) emit SelectionChanged();
}

void DesignDocument::SelectAll() {
  SetSelection(Components());
}

std::vector<std::string> DesignDocument::SelectionNames() const {
  std::vector<std::string> names;
  names.reserve(selection_.size());
  // The form is noted as an empty name, so a remembered selection of the form does not depend on
  // what the form is called.
  for (const rtl::TComponent* c : selection_) names.push_back(c == form_.get() ? std::string() : c->Name());
  return names;
}

void DesignDocument::SelectNames(const std::vector<std::string>& names) {
  std::vector<rtl::TComponent*> found;
  // Names the form no longer has are skipped; when none is found, SetSelectionSilently falls back
  // to the form.
  found.reserve(names.size());
  for (const std::string& n : names)
    if (rtl::TComponent* c = form_->FindComponent(n)) found.push_back(c);
  SetSelectionSilently(std::move(found));
}

// ---- the form as a whole

std::unique_ptr<DesignedForm> DesignDocument::Read(std::string_view text) const {
  // Builds a separate form and leaves the document alone, so an error in the text costs nothing
  // that is open. A header with a known class that does not come from TForm is refused, such as a
  // TButton; a class name that is not registered is accepted as the form's own class.
  const FormHeader header = HeaderOf(text);
  // A text that does not begin with a form's header is left for the reader to report.
  std::string class_name = header.ClassName.empty() ? std::string("TForm") : header.ClassName;
  if (const rtl::TClass* cls = rtl::FindClass(class_name);
      cls && !cls->InheritsFrom(vcl::TForm::StaticClass()))
    throw rtl::EReadError(rtl::Format("Line %d: A %s is no form", {header.Line, class_name}));
  auto form = std::make_unique<DesignedForm>(std::move(class_name));
  rtl::ReadComponentText(*form, text);
  return form;
}

void DesignDocument::Replace(std::unique_ptr<DesignedForm> form) {
  PlacesChanged();
  // The old form lives until the end of this method. Listeners that still hold its components can
  // let go of them during the signals below.
  const std::unique_ptr<DesignedForm> old = std::move(form_);
  form_ = std::move(form);
  SetSelectionSilently({});
  emit SelectionChanged();
  emit Changed();
}

// A form with nothing to undo, not modified, from no file.
void DesignDocument::Reset(std::unique_ptr<DesignedForm> form) {
  // The first state is the form written out again, not the text that was loaded. Record compares
  // against the same writer's output, so a file that is merely laid out differently does not look
  // like a change.
  states_ = {State{rtl::WriteComponentText(*form), {std::string()}}};
  current_ = saved_ = 0;
  last_step_run_ = 0;
  file_name_.clear();
  Replace(std::move(form));
}

void DesignDocument::New() {
  auto form = std::make_unique<DesignedForm>("TForm1");
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetBounds(192, 114, 544, 375);
  Reset(std::move(form));
}

void DesignDocument::LoadFromText(std::string_view text) {
  // Read is finished before Reset begins, so a text that cannot be read leaves the form, the
  // history and the file name as they were.
  Reset(Read(text));
}

std::string DesignDocument::SaveToText() const {
  return rtl::WriteComponentText(*form_);
}

void DesignDocument::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rtl::Exception(rtl::Format("Cannot open %s: %s", {path, std::string(std::strerror(errno))}));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw rtl::Exception(rtl::Format("Cannot read %s", {path}));
  LoadFromText(text.str());
  // Set after loading, because Reset clears the name.
  file_name_ = path;
}

void DesignDocument::SaveToFile(const std::string& path) {
  const std::string text = SaveToText();
  // QSaveFile writes to a temporary file and puts it in place of the old one at commit(), so a
  // failed write leaves the old file whole.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !file.commit())
    throw rtl::Exception(rtl::Format("Cannot write %s: %s", {path, file.errorString().toStdString()}));
  file_name_ = path;
  // Marks the current state, by its index, as the one in the file; reached only after the commit
  // succeeded.
  saved_ = current_;
  emit Changed();
}

// ---- undo

void DesignDocument::Record(std::vector<std::string> selection) {
  // `selection` is what undoing or redoing this step selects again; when it is empty, the present
  // selection is taken. Deleting passes names here because its components are already gone.
  State state{SaveToText(), selection.empty() ? SelectionNames() : std::move(selection)};
  if (state.text == states_[current_].text) return;  // nothing changed: no step
  // Changes of one run become a single step: the run must be nonzero and the same as that of the
  // last step, and the current state must be the newest. The saved state is never joined, since
  // overwriting its text would make saved_ point at something the file does not hold. The first
  // state is not joined either, so there is always one to go back to.
  const bool joins = typing_run_ != 0 && typing_run_ == last_step_run_ && current_ > 0 &&
                     current_ + 1 == states_.size() && saved_ != current_;
  last_step_run_ = typing_run_;
  if (joins) {
    states_[current_].text = std::move(state.text);  // the run's step ends where the run is now
    return;
  }
  // Drops the states that could have been redone. With states 0 to 4 and current 2, states 3 and 4
  // go and the new one becomes 3; a saved_ of 4 would then match a different text, so it is set to
  // an index no state has.
  states_.resize(current_ + 1);
  if (saved_ > current_) saved_ = SIZE_MAX;  // the saved state is gone for good
  states_.push_back(std::move(state));
  ++current_;
}

void DesignDocument::Restore(size_t index, const std::vector<std::string>& selection) {
  // Read first: if it throws, the current form and index are still in place.
  std::unique_ptr<DesignedForm> form = Read(states_[index].text);
  // The handler names known now are carried over to the new form, so going back a step does not
  // lose names added since.
  form->AddHandlerNames(form_->HandlerNames());
  current_ = index;
  last_step_run_ = 0;
  // Kept until the method returns, so the old components are still alive while listeners hear of
  // the new selection.
  const std::unique_ptr<DesignedForm> old = std::move(form_);
  form_ = std::move(form);
  PlacesChanged();
  // Select what the step changed where it still exists, else what was selected in that state.
  SelectNames(selection);
  if (selection_.front() == form_.get()) SelectNames(states_[index].selection);
  emit SelectionChanged();
  emit Changed();
}

void DesignDocument::Undo() {
  // Passes the selection stored with the step being undone, not that of the state returned to.
  // After a deletion that is the list of deleted names, so the components that come back are
  // selected; Redo likewise uses the selection of the step it repeats.
  if (CanUndo()) Restore(current_ - 1, states_[current_].selection);
}

void DesignDocument::Redo() {
  if (CanRedo()) Restore(current_ + 1, states_[current_ + 1].selection);
}

// ---- names and places

bool DesignDocument::HoldsControls(const rtl::TComponent& c) {
  // Place and PasteText cast to TWinControl on the strength of this answer, so a class added here
  // has to be one.
  return c.Is<vcl::TPanel>() || c.Is<vcl::TGroupBox>() || c.Is<vcl::TForm>();
}

std::string DesignDocument::FreshName(const rtl::TClass& cls) const {
  // Starts a new search from 1 each time, so gaps are filled: with Button1 and Button3 on the
  // form, the next is Button2.
  return FreshNames(*form_).For(cls);
}

QRect DesignDocument::ParentClientRect(const rtl::TComponent& c) const {
  const vcl::TControl* control = AsControl(&c);
  // A control without a parent and a non-visual component are both measured against the form.
  const vcl::TWinControl* parent = control && control->Parent() ? control->Parent() : form_.get();
  return QRect(0, 0, parent->ClientWidth(), parent->ClientHeight());
}

QPoint DesignDocument::ClientOriginOf(const rtl::TComponent& holder) const {
  const vcl::TControl* control = AsControl(&holder);
  if (!control || &holder == form_.get()) return QPoint(0, 0);
  QPoint origin(0, 0);
  // Adds up the places of the holders on the way to the form: a group box at 5, 5 in a panel at
  // 10, 20 starts at 15, 25, before any shift of an inner widget is added.
  for (const vcl::TControl* c = control; c && c != form_.get(); c = c->Parent()) {
    origin += QPoint(c->Left(), c->Top());
    // A control whose children go into an inner widget (below a caption) counts from there.
    if (c->Is<vcl::TWinControl>()) {
      const auto* holder_control = static_cast<const vcl::TWinControl*>(c);
      QWidget* inner = holder_control->ClientWidget();
      if (inner && holder_control->Widget() && inner != holder_control->Widget())
        origin += inner->mapTo(holder_control->Widget(), QPoint(0, 0));
    }
  }
  return origin;
}

// The result is in the form's client coordinates whatever holds the component, unlike
// BoundsInParent, which counts from the control's parent.
QRect DesignDocument::DesignRect(const rtl::TComponent& c) const {
  if (&c == form_.get()) return QRect(0, 0, form_->ClientWidth(), form_->ClientHeight());
  if (const vcl::TControl* control = AsControl(&c)) {
    const rtl::TComponent* parent = control->Parent() ? control->Parent() : form_.get();
    return QRect(ClientOriginOf(*parent) + QPoint(control->Left(), control->Top()),
                 QSize(control->Width(), control->Height()));
  }
  if (c.DesignInfo() == 0) {
    // Non-visual components without a place are laid out in rows from the top left, as many to a
    // row as the form's width allows but at least one. With three columns, index 4 comes to column
    // 1 of row 1, both counted from 0.
    const int index = UnplacedIndex(c);
    const int step = kNonVisualSize + kNonVisualGap;
    const int columns = std::max(1, (form_->ClientWidth() + kNonVisualGap) / step);
    return QRect(index % columns * step, index / columns * step, kNonVisualSize, kNonVisualSize);
  }
  return QRect(DesignLeft(c), DesignTop(c), kNonVisualSize, kNonVisualSize);
}

int DesignDocument::UnplacedIndex(const rtl::TComponent& c) const {
  // The numbering is made at the first question and kept while unplaced_valid_ holds, so that
  // drawing many components does not count through the form for each. The numbers follow the order
  // of the form's components.
  if (!unplaced_valid_) {
    unplaced_.clear();
    for (int32_t i = 0; i < form_->ComponentCount(); ++i) {
      const rtl::TComponent* other = form_->Components(i);
      if (!AsControl(other) && other->DesignInfo() == 0)
        unplaced_.emplace(other, static_cast<int>(unplaced_.size()));
    }
    unplaced_valid_ = true;
  }
  const auto it = unplaced_.find(&c);
  return it == unplaced_.end() ? 0 : it->second;
}

QRect DesignDocument::BoundsInParent(const rtl::TComponent& c) const {
  if (const vcl::TControl* control = AsControl(&c))
    return QRect(control->Left(), control->Top(), control->Width(), control->Height());
  // A non-visual component has no parent control, so its place counts from the form.
  return DesignRect(c);
}

void DesignDocument::SetDesignBounds(rtl::TComponent& c, const QRect& bounds) {
  PlacesChanged();
  // For the form just the size is used, as its client area; the position in `bounds` is ignored.
  if (&c == form_.get()) {
    form_->SetClientWidth(std::max(0, bounds.width()));
    form_->SetClientHeight(std::max(0, bounds.height()));
    return;
  }
  const QRect area = ParentClientRect(c);
  if (vcl::TControl* control = AsControl(&c)) {
    // The size is fitted to the parent first, then the place to the room left. In a parent 200
    // wide, a control 80 wide asked for at x 150 ends at 120, and one 300 wide becomes 200 wide at
    // 0.
    const int w = std::clamp(bounds.width(), 0, std::max(0, area.width()));
    const int h = std::clamp(bounds.height(), 0, std::max(0, area.height()));
    const int left = std::clamp(bounds.x(), 0, std::max(0, area.width() - w));
    const int top = std::clamp(bounds.y(), 0, std::max(0, area.height() - h));
    control->SetBounds(left, top, w, h);
    return;
  }
  // The size in `bounds` does not matter here: the square is always kNonVisualSize, and just its
  // place is stored.
  const int left = std::clamp(bounds.x(), 0, std::max(0, area.width() - kNonVisualSize));
  const int top = std::clamp(bounds.y(), 0, std::max(0, area.height() - kNonVisualSize));
  c.SetDesignInfo(PackDesignInfo(left, top));
}

// ---- changes

rtl::TComponent* DesignDocument::Place(const rtl::TClass& cls, rtl::TComponent* parent, const QRect& rect) {
  // The component is created with the form as its owner, whatever control is going to hold it; the
  // class may also yield none, which is reported as an error.
  rtl::TComponent* c = cls.CreateComponent(form_.get());
  if (!c) throw rtl::Exception(rtl::Format("A %s cannot be placed on a form", {cls.ClassName()}));
  try {
    // Named before the caption and text are filled in, since both default to the name.
    c->SetName(FreshName(cls));
    if (vcl::TControl* control = AsControl(c)) {
      // `parent` is a wish: unless it is a component of this form that can hold controls, the form
      // takes the control.
      vcl::TWinControl* holder = parent && parent->Owner() == form_.get() && HoldsControls(*parent)
                                     ? static_cast<vcl::TWinControl*>(parent)
                                     : form_.get();
      control->SetParent(holder);
      if (control->Caption().empty() && cls.FindProperty("Caption")) control->SetCaption(c->Name());
      if (control->Text().empty() && c->Is<vcl::TEdit>()) control->SetText(c->Name());
      // A rectangle without width or height, as from a plain click, keeps the size the control was
      // created with.
      const QSize size =
          rect.width() > 0 && rect.height() > 0 ? rect.size() : QSize(control->Width(), control->Height());
      SetDesignBounds(*c, QRect(rect.topLeft(), size));
    } else {
      SetDesignBounds(*c, QRect(rect.topLeft(), QSize(kNonVisualSize, kNonVisualSize)));
    }
  } catch (...) {
    // Without this, the form would keep a half-made component that no step of the history knows.
    delete c;
    throw;
  }
  // Selected before Record, so that the step remembers the new component by name and Redo selects
  // it again.
  SetSelectionSilently({c});
  Record();
  emit SelectionChanged();
  emit Changed();
  return c;
}

std::vector<rtl::TComponent*> DesignDocument::OutermostSelected() const {
  std::vector<rtl::TComponent*> out;
  // Leaves out what moves or goes along with a selected holder. If a panel and a button in it are
  // both selected, moving the two would shift the button twice.
  for (rtl::TComponent* c : selection_)
    if (c != form_.get() && !HeldByOneOf(*c, selected_)) out.push_back(c);
  return out;
}

void DesignDocument::ForgetReferencesTo(const std::unordered_set<const rtl::TComponent*>& gone) {
  // Sets to null the object properties of `c` that point at a component in `gone`, so that none is
  // left pointing at freed memory when the form is next written or shown. Objects that are no
  // components fail the cast, and null is not in the set; properties that cannot be both read and
  // set are passed over.
  auto forget = [&gone](rtl::TComponent& c) {
    for (const rtl::TPropInfo* p : c.ClassType().Properties()) {
      if (p->Type->Kind != rtl::TTypeKind::Class || !p->Set || !p->Get) continue;
      rtl::TObject* o = rtl::ValueAsObject(p->Get(c));
      if (o && gone.count(static_cast<const rtl::TComponent*>(dynamic_cast<rtl::TComponent*>(o))))
        p->Set(c, static_cast<rtl::TObject*>(nullptr));
    }
  };
  forget(*form_);
  for (int32_t i = 0; i < form_->ComponentCount(); ++i)
    if (!gone.count(form_->Components(i))) forget(*form_->Components(i));
}

void DesignDocument::Delete(const std::vector<rtl::TComponent*>& components) {
  // Records no step; the callers do that in their own way. `gone` starts with the given components
  // and takes in what they hold.
  std::unordered_set<const rtl::TComponent*> gone;
  for (rtl::TComponent* c : components)
    if (c && c != form_.get() && c->Owner() == form_.get()) gone.insert(c);
  // The ones to delete directly. Given a panel and a button inside it, both are in `gone` but just
  // the panel is listed here, since it destroys the button; deleting the button again would be a
  // double delete.
  std::vector<rtl::TComponent*> outermost;
  for (int32_t i = 0; i < form_->ComponentCount(); ++i) {
    rtl::TComponent* c = form_->Components(i);
    if (HeldByOneOf(*c, gone))
      gone.insert(c);
    else if (gone.count(c))
      outermost.push_back(c);
  }
  // References and the selection are cleared and the signal sent while the components still exist,
  // so listeners can let go of them; the deleting comes last.
  ForgetReferencesTo(gone);
  std::vector<rtl::TComponent*> kept;
  for (rtl::TComponent* c : selection_)
    if (!gone.count(c)) kept.push_back(c);
  SetSelectionSilently(std::move(kept));
  PlacesChanged();
  emit SelectionChanged();
  // Last first, as an owner frees its components: each leaves its owner's list from the end.
  // A control takes the controls it holds along.
  for (auto it = outermost.rbegin(); it != outermost.rend(); ++it) delete *it;
  PlacesChanged();
}

void DesignDocument::DeleteSelection() {
  const std::vector<rtl::TComponent*> outermost = OutermostSelected();
  if (outermost.empty()) return;
  // Taken while the components still have names. The step stores them, and Undo uses them to
  // select what it brings back.
  std::vector<std::string> deleted = SelectionNames();
  Delete(outermost);
  Record(std::move(deleted));
  emit Changed();
}

void DesignDocument::RemoveComponents(const std::vector<rtl::TComponent*>& components) {
  // Asked before Delete, because afterwards the pointers in `components` must not be followed.
  const bool removes = std::any_of(components.begin(), components.end(), [this](const rtl::TComponent* c) {
    return c && c != form_.get() && c->Owner() == form_.get();
  });
  const bool was_modified = IsModified();
  Delete(components);
  // The history starts over with the form as it is now, so no undo can bring back a text that
  // still contains the removed components.
  states_ = {State{SaveToText(), SelectionNames()}};
  current_ = 0;
  last_step_run_ = 0;
  // SIZE_MAX is no state's index, so the document counts as modified. Index 0 is used just when it
  // was unmodified and none of the components was the form's to remove.
  saved_ = was_modified || removes ? SIZE_MAX : 0;
  emit Changed();
}

std::string DesignDocument::CopySelectionText() const {
  std::unordered_set<std::string> names;
  // Outermost ones only, because a holder's block already contains the blocks of what it holds.
  // With just the form selected there are no names, and the result is empty.
  for (const rtl::TComponent* c : OutermostSelected()) names.insert(c->Name());
  if (names.empty()) return {};
  return BlocksOf(SaveToText(), names);
}

void DesignDocument::PasteText(std::string_view text) {
  // Looked through before anything is touched, so a text with a form in it is refused with the
  // document unchanged.
  const std::vector<FormHeader> components = ComponentsOf(text);
  for (const FormHeader& c : components)
    if (const rtl::TClass* cls = rtl::FindClass(c.ClassName);
        cls && cls->InheritsFrom(vcl::TForm::StaticClass()))
      throw rtl::EReadError(
          rtl::Format("Line %d: A %s cannot be held by a %s", {c.Line, c.ClassName, form_->ClassName()}));

  // Into the selected panel, group box or form as it stands; else beside the selection, below it.
  rtl::TComponent* first = selection_.front();
  const bool into_selected = selection_.size() == 1 && HoldsControls(*first);
  vcl::TWinControl* target = form_.get();
  if (into_selected)
    target = static_cast<vcl::TWinControl*>(first);
  else if (const vcl::TControl* control = AsControl(first); control && control->Parent())
    target = control->Parent();
  // The lower edge of the selected components that share the target; -1 means that nothing is to
  // be pasted below, as when pasting into a selected holder. QRect's bottom() is top + height - 1,
  // hence the 1 added.
  int selection_bottom = -1;
  if (!into_selected)
    for (const rtl::TComponent* c : selection_) {
      const vcl::TControl* control = AsControl(c);
      const rtl::TComponent* holder =
          control ? static_cast<const rtl::TComponent*>(control->Parent()) : form_.get();
      if (holder == target) selection_bottom = std::max(selection_bottom, BoundsInParent(*c).bottom() + 1);
    }

  // The components whose names the text takes are nameless while it is read, so the pasted ones
  // can take those names and find each other by them; then the pasted ones get fresh names.
  std::vector<std::pair<rtl::TComponent*, std::string>> stashed;
  for (const FormHeader& c : components)
    if (rtl::TComponent* existing = form_->FindComponent(c.Name)) {
      stashed.emplace_back(existing, existing->Name());
      existing->SetName("");
    }
  // Gives the names back; run on the error paths as well as at the end, so that no component stays
  // nameless.
  auto unstash = [&stashed] {
    for (auto& [c, name] : stashed) c->SetName(name);
  };
  // Components from this index on are the pasted ones, as new ones join the end of the owner's
  // list.
  const int32_t before = form_->ComponentCount();
  PlacesChanged();
  try {
    // The text is wrapped in the form's own header, so the reader adds the components to the form
    // that is open. The header is one line, which ShiftLine takes off again in an error's line
    // number.
    const std::string wrapped = "object " + form_->Name() + ": " + std::string(form_->ClassName()) + "\n" +
                                std::string(text) + "\nend\n";
    rtl::ReadComponentText(*form_, wrapped);
  } catch (const rtl::EReadError& e) {
    unstash();
    throw ShiftLine(e, 1);
  } catch (...) {
    unstash();
    throw;
  }
  // The names set aside have no bearer at this moment, so FindComponent alone would not see them
  // as taken. Pasting a copy of Button1 reads a second Button1, which becomes Button2 if that is
  // free; the first then gets its name back.
  FreshNames fresh(*form_);
  for (const auto& [c, name] : stashed) fresh.SetAside(name);
  std::vector<rtl::TComponent*> pasted;
  for (int32_t i = before; i < form_->ComponentCount(); ++i) {
    rtl::TComponent* c = form_->Components(i);
    if (rtl::SameText(c->Name(), form_->Name()) || fresh.IsSetAside(c->Name()))
      c->SetName(fresh.For(c->ClassType()));
    // Just the outermost pasted components are moved and selected; the rest stay with their
    // holders.
    const rtl::TComponent* holder = c->GetParentComponent();
    if (!holder || holder == form_.get()) pasted.push_back(c);
  }
  // Only after the renaming, or two components would have the same name for a while.
  unstash();
  PlacesChanged();

  // The top of the highest pasted component among those that count from the same origin as the
  // target. Non-visual ones always count from the form, so they are left out when the target is
  // another control.
  int pasted_top = INT32_MAX;
  for (rtl::TComponent* c : pasted) {
    vcl::TControl* control = AsControl(c);
    if (control && target != form_.get()) control->SetParent(target);
    if (control || target == form_.get()) pasted_top = std::min(pasted_top, BoundsInParent(*c).top());
  }
  // Moves the group as one, keeping the distances within it. With the selection ending at 60 and
  // the highest pasted component at 10, dy is 60 + 8 - 10 = 58, so that component goes to 68.
  const int dy =
      selection_bottom >= 0 && pasted_top != INT32_MAX ? selection_bottom + kPasteGap - pasted_top : 0;
  for (rtl::TComponent* c : pasted) {
    QRect r = BoundsInParent(*c);
    if (AsControl(c) || target == form_.get()) r.translate(0, dy);
    // Called even when dy is 0, because it also pulls components into a target smaller than the
    // place they were copied from.
    SetDesignBounds(*c, r);
  }
  SetSelectionSilently(pasted);
  Record();
  emit SelectionChanged();
  emit Changed();
}

void DesignDocument::MoveSelection(int dx, int dy) {
  // Each component is held inside its parent by itself, so at an edge one may stop while the
  // others go on. The form is not among the outermost and is not moved.
  for (rtl::TComponent* c : OutermostSelected()) SetDesignBounds(*c, BoundsInParent(*c).translated(dx, dy));
  Modified();
}

void DesignDocument::ResizeSelection(int dw, int dh) {
  std::vector<rtl::TComponent*> targets = OutermostSelected();
  // With no component selected, the form itself is resized.
  if (targets.empty()) targets = {form_.get()};
  for (rtl::TComponent* c : targets) {
    if (c != form_.get() && !AsControl(c)) continue;  // a non-visual component has no size
    const QRect r = c == form_.get() ? DesignRect(*c) : BoundsInParent(*c);
    const QRect area = ParentClientRect(*c);
    // The size does not go below 0. For growth, take a parent 200 wide and a control at x 150 that
    // is 40 wide: a dw of 20 asks for 60, the room to the edge is 50, so it becomes 50. Without
    // that limit SetDesignBounds would keep the 60 and push the control to the left.
    int w = std::max(0, r.width() + dw);
    int h = std::max(0, r.height() + dh);
    if (c != form_.get()) {
      // Growing stops at the parent's edge; a control that stands out already keeps its size.
      if (dw > 0) w = std::min(w, std::max(r.width(), area.width() - r.x()));
      if (dh > 0) h = std::min(h, std::max(r.height(), area.height() - r.y()));
    }
    SetDesignBounds(*c, QRect(r.topLeft(), QSize(w, h)));
  }
  Modified();
}

}  // namespace quillon::designer
