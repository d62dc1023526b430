#include "quillon/vcl/stdctrls.h"

#include <qdrawutil.h>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace quillon::vcl {

namespace {
QString ToQ(const std::string& s) {
  return QString::fromStdString(s);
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
  static const rtl::TClass cls =
      rtl::ClassBuilder<TLabel>("TLabel", &TGraphicControl::StaticClass())
          .Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, rtl::DefaultValue(true))
          .Property<std::string, std::string>("Caption", &TLabel::Text, &TLabel::SetText)
          .Property<TColor, TColor>(
              "Color", &TLabel::Color, &TLabel::SetColor,
              {.Type = &ColorTypeInfo(),
               .IsStored =
                   [](const rtl::TObject& o) { return !static_cast<const TLabel&>(o).ParentColor(); }})
          .Property<bool, bool>("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor,
                                rtl::DefaultValue(true))
          .Creatable()
          .Build();
  return cls;
}

TLabel::TLabel(rtl::TComponent* AOwner) : TGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
}

void TLabel::Paint(QPainter& painter, const QWidget& surface) {
  // As a plain-text label widget with no margins paints itself: a colour of its own fills it (the
  // desktop's colours leave the parent's face showing), and the text stands at its top left, in the
  // direction of the text's own script.
  const QRect rect(0, 0, Width(), Height());
  if (!IsSystemColor(Color())) painter.fillRect(rect, ColorToQColor(Color()));
  if (Caption().empty()) return;
  const QString text = ToQ(Caption());
  const bool right_to_left = text.isRightToLeft();
  const int flags = int(QStyle::visualAlignment(right_to_left ? Qt::RightToLeft : Qt::LeftToRight,
                                                Qt::AlignLeft | Qt::AlignTop)) |
                    (right_to_left ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  painter.setFont(Font()->ToQFont().resolve(surface.font()));
  surface.style()->drawItemText(&painter, rect, flags, PaintPalette(surface), DrawnEnabled(surface), text,
                                QPalette::WindowText);
}

void TLabel::SetAutoSize(bool v) {
  auto_size_ = v;
  AdjustSize();
}

void TLabel::TextChanged() {
  Invalidate();
}

void TLabel::AdjustSize() {
  if (!auto_size_ || Loading()) return;
  const QFontMetrics metrics(Font()->ToQFont());  // the widget's font, made or not
  const int width = metrics.horizontalAdvance(ToQ(Caption()));
  SetBounds(Left(), Top(), width, metrics.height());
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
