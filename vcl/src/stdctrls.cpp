#include "quillon/vcl/stdctrls.h"

#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>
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
      rtl::ClassBuilder<TLabel>("TLabel", &TControl::StaticClass())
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

TLabel::TLabel(rtl::TComponent* AOwner) : TControl(AOwner, new QLabel) {
  LabelWidget()->setTextFormat(Qt::PlainText);
  LabelWidget()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelWidget()->setContentsMargins(0, 0, 0, 0);
  SetParentColor(true);
  SetBounds(0, 0, 65, 17);
  WatchClicks();
}

void TLabel::SetAutoSize(bool v) {
  auto_size_ = v;
  AdjustSize();
}

void TLabel::TextChanged() {
  LabelWidget()->setText(ToQ(Caption()));
}

void TLabel::AdjustSize() {
  if (!auto_size_ || Loading() || !Widget()) return;
  const QFontMetrics metrics(Widget()->font());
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

TButton::TButton(rtl::TComponent* AOwner) : TWinControl(AOwner, new QPushButton) {
  SetBounds(0, 0, 75, 25);
  InitTabStop(true);
  QObject::connect(ButtonWidget(), &QPushButton::clicked, ButtonWidget(), [this] { Click(); });
}

void TButton::TextChanged() {
  ButtonWidget()->setText(ToQ(Caption()));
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

TEdit::TEdit(rtl::TComponent* AOwner) : TWinControl(AOwner, new QLineEdit) {
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
  InitTabStop(true);
  QObject::connect(EditWidget(), &QLineEdit::textChanged, EditWidget(), [this](const QString& text) {
    if (!from_widget_) StoreText(text.toStdString());
    CallEvent(on_change_);
  });
}

void TEdit::TextChanged() {
  from_widget_ = true;
  EditWidget()->setText(ToQ(Caption()));
  EditWidget()->setCursorPosition(0);  // a text set by the program shows from its start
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

TGroupBox::TGroupBox(rtl::TComponent* AOwner) : TWinControl(AOwner, new ClassicGroupBox) {
  SetBounds(0, 0, 185, 105);
  InitTabStop(false);
  WatchClicks();
}

void TGroupBox::TextChanged() {
  GroupBoxWidget()->setTitle(ToQ(Caption()));
}

TBounds TGroupBox::AlignArea() const {
  // Inside the frame, below the caption, as the framework places aligned children of a group box.
  const int caption = Widget() ? QFontMetrics(Widget()->font()).height() : 13;
  return {2, caption, std::max(0, ClientWidth() - 4), std::max(0, ClientHeight() - caption - 2)};
}

}  // namespace quillon::vcl
