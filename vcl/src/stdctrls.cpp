#include "quillon/vcl/stdctrls.h"

#include <qdrawutil.h>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace quillon::vcl {

namespace {
QString ToQ(const std::string& s) {
  return QString::fromStdString(s);
}

// The text shown for a caption that marks its accelerator: "&x" shows x, "&&" one "&", a last "&" nothing.
QString WithoutAccelChars(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && ++i == text.size()) break;
    shown += text[i];
  }
  return shown;
}

// A group box drawn the framework's way: the frame's top edge runs through the middle of the caption,
// which stands 8 pixels from the left on the box's own background. Qt's styles put the caption above a
// frame that starts below it, where that top edge then crosses the children laid out for the classic box.
class ClassicGroupBox final : public QGroupBox {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // An etched line, as the classic box has; the styles' own group box frame keeps its caption's room
    // free above it, whatever rectangle it is given.
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);
    if (title().isEmpty()) return;
    const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(caption, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, palette(),
                          isEnabled(), title(), QPalette::WindowText);
  }
};
}  // namespace

// ---- TLabel ---------------------------------------------------------------------------------------

const rtl::TClass& TLabel::StaticClass() {
  static const rtl::TClass cls = [] {
    rtl::ClassBuilder<TLabel> b("TLabel", &TGraphicControl::StaticClass());
    b.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, rtl::DefaultValue(true))
        .Property<std::string, std::string>("Caption", &TLabel::Text, &TLabel::SetText)
        .Property<TColor, TColor>(
            "Color", &TLabel::Color, &TLabel::SetColor,
            {.Type = &ColorTypeInfo(),
             .IsStored = [](const rtl::TObject& o) { return !static_cast<const TLabel&>(o).ParentColor(); }})
        .Property<bool, bool>("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor,
                              rtl::DefaultValue(true))
        .Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment,
                  rtl::DefaultValue(TAlignment::taLeftJustify))
        .Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl)
        .Property("Layout", &TLabel::Layout, &TLabel::SetLayout, rtl::DefaultValue(TTextLayout::tlTop))
        .Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, rtl::DefaultValue(true))
        .Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, rtl::DefaultValue(false))
        .Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, rtl::DefaultValue(false));
    // What the framework's label publishes beside, as stored forms of its labels hold them.
    for (const char* name :
         {"BiDiMode", "Constraints", "DragCursor", "DragKind", "DragMode", "ParentBiDiMode", "ParentShowHint",
          "PopupMenu", "ShowHint", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag",
          "OnStartDock", "OnStartDrag", "OnConTextPopup"})
      if (kHasContextPopup || std::string_view(name) != "OnConTextPopup")
        b.Publish(FindPublishable({&TControl::PublishableProperties()}, name));
    return b.Creatable().Build();
  }();
  return cls;
}

// The control a label's accelerator focuses, the name it had when it was named (to tell that it is still
// there before it is used), and the accelerator's shortcut on the parent's widget.
struct TLabel::FocusLink {
  TWinControl* control = nullptr;
  std::string name;
  QPointer<QObject> shortcut;
};

TLabel::TLabel(rtl::TComponent* AOwner) : TGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

TLabel::~TLabel() {
  if (focus_) delete focus_->shortcut.data();
}

int TLabel::TextFlags() const {
  int flags = 0;
  if (word_wrap_) flags |= Qt::TextWordWrap;
  if (show_accel_char_) flags |= Qt::TextShowMnemonic;
  return flags;
}

void TLabel::Paint(QPainter& painter, const QWidget& surface) {
  // As a plain-text label widget with no margins paints itself: a colour of its own fills it (the
  // desktop's colours leave the parent's face showing), and the text stands where Alignment and Layout
  // put it, mirrored for a text in a right-to-left script.
  const QRect rect(0, 0, Width(), Height());
  if (!transparent_ && !IsSystemColor(Color())) painter.fillRect(rect, ColorToQColor(Color()));
  if (Caption().empty()) return;
  const QString text = ToQ(Caption());
  const bool right_to_left = text.isRightToLeft();
  const Qt::Alignment across = alignment_ == TAlignment::taRightJustify ? Qt::AlignRight
                               : alignment_ == TAlignment::taCenter     ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
  const Qt::Alignment down = layout_ == TTextLayout::tlBottom   ? Qt::AlignBottom
                             : layout_ == TTextLayout::tlCenter ? Qt::AlignVCenter
                                                                : Qt::AlignTop;
  int flags = int(QStyle::visualAlignment(right_to_left ? Qt::RightToLeft : Qt::LeftToRight, across | down)) |
              (right_to_left ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight) | TextFlags();
  QStyle* style = surface.style();
  if (show_accel_char_ && !style->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &surface))
    flags |= Qt::TextHideMnemonic;
  painter.setFont(Font()->ToQFont().resolve(surface.font()));
  style->drawItemText(&painter, rect, flags, PaintPalette(surface), DrawnEnabled(surface), text,
                      QPalette::WindowText);
}

void TLabel::SetAutoSize(bool v) {
  auto_size_ = v;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
  layout_ = v;
  Invalidate();
}

void TLabel::SetWordWrap(bool v) {
  word_wrap_ = v;
  Invalidate();
  AdjustSize();
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
  show_accel_char_ = v;
  Invalidate();
  AdjustSize();
  ApplyAccelerator();
}

TWinControl* TLabel::FocusControl() const {
  // The framework tells a label when the control it names is freed; here the owner is asked whether it
  // still holds it: under its name at once, or among all its components once it was renamed. A control
  // the owner no longer holds was freed, and is followed no more.
  if (!focus_) return nullptr;
  const rtl::TComponent* owner = Owner();
  if (!owner || focus_->name.empty() || owner->FindComponent(focus_->name) == focus_->control)
    return focus_->control;
  for (int32_t i = 0; i < owner->ComponentCount(); ++i)
    if (owner->Components(i) == focus_->control) {
      focus_->name = focus_->control->Name();
      return focus_->control;
    }
  return nullptr;
}

void TLabel::SetFocusControl(TWinControl* v) {
  if (!v && !focus_) return;
  if (!focus_) focus_ = std::make_unique<FocusLink>();
  focus_->control = v;
  focus_->name = v ? v->Name() : std::string();
  ApplyAccelerator();
}

void TLabel::SurfaceChanged(QWidget*) {
  ApplyAccelerator();
}

void TLabel::ApplyAccelerator() {
  if (!focus_) return;
  delete focus_->shortcut.data();
  QWidget* surface = Surface();
  if (!surface || !focus_->control || !show_accel_char_) return;
  const QKeySequence key = QKeySequence::mnemonic(ToQ(Caption()));
  if (key.isEmpty()) return;
  // On the parent's widget, so that it works while that widget's window is the active one.
  auto* shortcut = new QShortcut(key, surface);
  QObject::connect(shortcut, &QShortcut::activated, shortcut, [this] { Accelerated(); });
  // Labels that mark the same letter take the key in turn, one at each press.
  QObject::connect(shortcut, &QShortcut::activatedAmbiguously, shortcut, [this] { Accelerated(); });
  focus_->shortcut = shortcut;
}

void TLabel::Accelerated() {
  TWinControl* target = FocusControl();
  if (!Enabled() || !target || !target->Visible() || !target->Enabled()) return;
  target->SetFocus();
}

void TLabel::TextChanged() {
  Invalidate();
  ApplyAccelerator();
}

void TLabel::AdjustSize() {
  if (!auto_size_ || Loading()) return;
  const QFontMetrics metrics(Font()->ToQFont());  // the font it is painted with
  const QString text = ToQ(Caption());
  int width = metrics.horizontalAdvance(show_accel_char_ ? WithoutAccelChars(text) : text);
  int height = metrics.height();
  // A text that breaks into lines is measured as it is painted.
  if (word_wrap_ || text.contains(u'\n')) {
    const QRect room(0, 0, word_wrap_ ? std::max(1, Width()) : kMaxCoordinate, kMaxCoordinate);
    const QRect needed = metrics.boundingRect(room, TextFlags(), text);
    width = needed.width();
    height = std::max(height, needed.height());
  }
  // A right-justified label keeps its right edge.
  const int32_t left = alignment_ == TAlignment::taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

// ---- TButton --------------------------------------------------------------------------------------

const rtl::TClass& TButton::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TButton>("TButton", &TWinControl::StaticClass())
          .Property<std::string, std::string>("Caption", &TButton::Text, &TButton::SetText)
          .Creatable()
          .Build();
  return cls;
}

TButton::TButton(rtl::TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  InitTabStop(true);
}

QWidget* TButton::CreateWidget() {
  auto* button = new QPushButton(ToQ(Caption()));
  QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
  return button;
}

void TButton::TextChanged() {
  if (auto* button = static_cast<QPushButton*>(ExistingWidget())) button->setText(ToQ(Caption()));
}

// ---- TEdit ----------------------------------------------------------------------------------------

const rtl::TClass& TEdit::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TEdit>("TEdit", &TWinControl::StaticClass())
          .Property<TColor, TColor>("Color", &TEdit::Color, &TEdit::SetColor,
                                    {.Default = int64_t{clWindow}, .Type = &ColorTypeInfo()})
          .Property<std::string, std::string>("Text", &TEdit::Text, &TEdit::SetText)
          .Event("OnChange", &TEdit::OnChange, &TEdit::SetOnChange)
          .Creatable()
          .Build();
  return cls;
}

TEdit::TEdit(rtl::TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
  InitTabStop(true);
}

QWidget* TEdit::CreateWidget() {
  // The text goes in before the edit box reports changes: making the widget changes nothing.
  auto* edit = new QLineEdit(ToQ(Caption()));
  edit->setCursorPosition(0);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
    if (!from_widget_) StoreText(text.toStdString());
    CallEvent(on_change_);
  });
  return edit;
}

void TEdit::TextChanged() {
  auto* edit = static_cast<QLineEdit*>(ExistingWidget());
  if (!edit) {
    CallEvent(on_change_);  // without its widget, the control reports the change itself
    return;
  }
  from_widget_ = true;
  edit->setText(ToQ(Caption()));
  edit->setCursorPosition(0);  // a text set by the program shows from its start
  from_widget_ = false;
}

// ---- TGroupBox ------------------------------------------------------------------------------------

const rtl::TClass& TGroupBox::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TGroupBox>("TGroupBox", &TWinControl::StaticClass())
          .Property<std::string, std::string>("Caption", &TGroupBox::Text, &TGroupBox::SetText)
          .Property<TColor, TColor>("Color", &TGroupBox::Color, &TGroupBox::SetColor,
                                    {.Default = int64_t{clBtnFace}, .Type = &ColorTypeInfo()})
          .Creatable()
          .Build();
  return cls;
}

TGroupBox::TGroupBox(rtl::TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 105);
  InitTabStop(false);
  WatchClicks();
}

QWidget* TGroupBox::CreateWidget() {
  auto* box = new ClassicGroupBox;
  box->setTitle(ToQ(Caption()));
  return box;
}

void TGroupBox::TextChanged() {
  if (auto* box = static_cast<QGroupBox*>(ExistingWidget())) box->setTitle(ToQ(Caption()));
}

TBounds TGroupBox::AlignArea() const {
  // Inside the frame, below the caption, as the framework places aligned children of a group box.
  const int caption = QFontMetrics(Font()->ToQFont()).height();
  return {2, caption, std::max(0, ClientWidth() - 4), std::max(0, ClientHeight() - caption - 2)};
}

}  // namespace quillon::vcl
