/*
 * Builds the class descriptions of the sample components and logs what happens to them. Each
 * StaticClass builds its description on the first call, in a function-local static, and returns
 * that same object from then on; it names its parent through the parent's StaticClass. The logging
 * writers of the widget store the value and then call Note, which appends a line to the list
 * shared through Log. RegisterSampleClasses hands the three component classes to the framework by
 * address.
 */
#include "sample_components.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"

namespace sample {

// The one list shared by all components. Nothing here empties it, so a test that compares the
// whole log has to clear it first through the returned reference.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

namespace {
// An integer type that has names for two values. The two lambdas and Idents must list the same
// pairs: clRed turns into 255 and 255 back into clRed. A name or value outside the list gives
// nullopt.
const TTypeInfo& ColorType() {
  static const TTypeInfo info{.Kind = TTypeKind::Integer,
                              .Name = "TColor",
                              .MinValue = INT32_MIN,
                              .MaxValue = INT32_MAX,
                              .IdentToInt = [](std::string_view s) -> std::optional<int64_t> {
                                if (SameText(s, "clRed")) return 0xFF;
                                // Negative because the value is a signed 32-bit number: its bits
                                // are 0xFF00000F, which as an unsigned number would lie above
                                // MaxValue.
                                if (SameText(s, "clBtnFace")) return -16777201;
                                return std::nullopt;
                              },
                              .IntToIdent = [](int64_t v) -> std::optional<std::string> {
                                if (v == 0xFF) return "clRed";
                                if (v == -16777201) return "clBtnFace";
                                return std::nullopt;
                              },
                              .Idents =
                                  [] {
                                    return std::vector<std::string>{"clRed", "clBtnFace"};
                                  }};
  return info;
}
}  // namespace

// The declared default of -11 repeats the initial value of height_; change both together, or the
// default no longer describes a fresh font. The class isn't marked Creatable: the widget makes its
// font itself.
const TClass& TSampleFont::StaticClass() {
  static const TClass cls =
      ClassBuilder<TSampleFont>("TSampleFont", &TPersistent::StaticClass())
          .Property("Name", &TSampleFont::Name, &TSampleFont::SetName)
          .Property("Height", &TSampleFont::Height, &TSampleFont::SetHeight, DefaultValue(-11))
          .Build();
  return cls;
}

// The default of 50 has to stay equal to the initial value of width_.
const TClass& TSampleColumn::StaticClass() {
  static const TClass cls =
      ClassBuilder<TSampleColumn>("TSampleColumn", &TCollectionItem::StaticClass())
          .Property("Caption", &TSampleColumn::Caption, &TSampleColumn::SetCaption)
          .Property("Width", &TSampleColumn::Width, &TSampleColumn::SetWidth, DefaultValue(50))
          .Creatable()
          .Build();
  return cls;
}

// Font and Columns have no writer because the widget keeps the same two objects for life; their
// contents are changed through the pointer read. When and Color name their type explicitly, since
// an int32_t getter alone would not lead to the names in ColorType. Mask, Big, Shape and Shapes
// declare no default.
const TClass& TSampleWidget::StaticClass() {
  static const TClass cls =
      ClassBuilder<TSampleWidget>("TSampleWidget", &TComponent::StaticClass())
          .Property("Caption", &TSampleWidget::Caption, &TSampleWidget::SetCaption)
          .Property("Count", &TSampleWidget::Count, &TSampleWidget::SetCount, DefaultValue(int32_t{3}))
          .Property("Mask", &TSampleWidget::Mask, &TSampleWidget::SetMask)
          .Property("Big", &TSampleWidget::Big, &TSampleWidget::SetBig)
          .Property("Enabled", &TSampleWidget::Enabled, &TSampleWidget::SetEnabled, DefaultValue(true))
          .Property("When", &TSampleWidget::When, &TSampleWidget::SetWhen,
                    PropOptions{.Type = &DateTimeTypeInfo()})
          .Property("Shape", &TSampleWidget::Shape, &TSampleWidget::SetShape)
          .Property("Shapes", &TSampleWidget::Shapes, &TSampleWidget::SetShapes)
          .Property("Color", &TSampleWidget::Color, &TSampleWidget::SetColor,
                    PropOptions{.Default = TValue(int64_t{0}), .Type = &ColorType()})
          .Property("Lines", &TSampleWidget::Lines, &TSampleWidget::SetLines)
          .Property("Font", &TSampleWidget::Font, nullptr)
          .Property("Columns", &TSampleWidget::Columns, nullptr)
          .Property("Buddy", &TSampleWidget::Buddy, &TSampleWidget::SetBuddy)
          .Event("OnClick", &TSampleWidget::OnClick, &TSampleWidget::SetOnClick)
          .Creatable()
          .Build();
  return cls;
}

const TClass& TFailingWidget::StaticClass() {
  static const TClass cls = ClassBuilder<TFailingWidget>("TFailingWidget", &TComponent::StaticClass())
                                .Property("Trap", &TFailingWidget::Trap, &TFailingWidget::SetTrap)
                                .Creatable()
                                .Build();
  return cls;
}

// WidgetClick is described under its name, and its TObject* parameter fits the sender that
// TSampleWidget::Click passes to a handler.
const TClass& TSampleForm::StaticClass() {
  static const TClass cls = ClassBuilder<TSampleForm>("TSampleForm", &TComponent::StaticClass())
                                .Method("WidgetClick", &TSampleForm::WidgetClick)
                                .Creatable()
                                .Build();
  return cls;
}

// The collection needs the class of its items, so it is made here and not by a member initializer
// as the lines and the font are.
TSampleWidget::TSampleWidget(TComponent* owner)
    : TComponent(owner), columns_(std::make_unique<TCollection>(TSampleColumn::StaticClass())) {}

// For a widget named W whose caption is set with both flags on, the line is "W.Caption reading
// loading"; with neither it is "W.Caption". The name is read at the moment of the call, so a
// widget without a name yet logs ".Caption".
void TSampleWidget::Note(const std::string& what) const {
  const auto s = ComponentState();
  Log().push_back(Name() + "." + what + (s.Contains(TComponentStateFlag::csReading) ? " reading" : "") +
                  (s.Contains(TComponentStateFlag::csLoading) ? " loading" : ""));
}

// Caption, Count, Mask and Enabled are the properties whose writers log; the widget's other
// writers just store or copy the value.
void TSampleWidget::SetCaption(const std::string& v) {
  caption_ = v;
  Note("Caption");
}
void TSampleWidget::SetCount(int32_t v) {
  count_ = v;
  Note("Count");
}
void TSampleWidget::SetMask(uint32_t v) {
  mask_ = v;
  Note("Mask");
}
void TSampleWidget::SetEnabled(bool v) {
  enabled_ = v;
  Note("Enabled");
}
void TSampleWidget::Loaded() {
  // The base call comes first, so the flags in the log line are those it leaves behind.
  TComponent::Loaded();
  Note("Loaded");
}

// Throws before anything is stored, so Trap still reads 0 afterwards.
void TFailingWidget::SetTrap(int32_t) {
  throw EConvertError("trap sprung");
}

void TSampleForm::Loaded() {
  TComponent::Loaded();
  // Logs the name without the reading and loading flags, unlike Note.
  Log().push_back(Name() + ".Loaded");
}

void RegisterSampleClasses() {
  // The pointers stay valid until the program ends, as they point to function-local statics. The
  // font and column classes are not in the list.
  RegisterClasses(
      {&TSampleWidget::StaticClass(), &TSampleForm::StaticClass(), &TFailingWidget::StaticClass()});
}

}  // namespace sample
