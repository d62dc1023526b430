// Components with one property of every kind, which log what their writers see.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quillon/rtl/collection.h"
#include "quillon/rtl/component.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/properties.h"
#include "quillon/rtl/strings.h"

namespace sample {

using namespace quillon::rtl;

// The order has to match Names in EnumNames<sample::TShape>, which lists the names by position:
// shSquare is 1, and Names[1] is "shSquare".
enum class TShape { shCircle, shSquare, shTriangle };
using TShapes = TSet<TShape>;

// Every writer call, in order, with the component's reading/loading flags at that moment.
std::vector<std::string>& Log();

// A persistent object that is no component: it has no owner, and the widget holds it as the value
// of a property.
class TSampleFont : public TPersistent {
  QUILLON_CLASS(TSampleFont)

 public:
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t v) { height_ = v; }

 private:
  std::string name_ = "Sans";
  // Equal to the default declared in StaticClass, as is width_ in the column.
  int32_t height_ = -11;
};

class TSampleColumn : public TCollectionItem {
  QUILLON_CLASS(TSampleColumn)

 public:
  using TCollectionItem::TCollectionItem;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t v) { width_ = v; }

 private:
  std::string caption_;
  int32_t width_ = 50;
};

// Owns its lines, font and columns through unique_ptr, so they go with the widget. The buddy and
// the parent are plain pointers that it does not delete.
class TSampleWidget : public TComponent {
  QUILLON_CLASS(TSampleWidget)

 public:
  explicit TSampleWidget(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  int32_t Count() const { return count_; }
  void SetCount(int32_t v);
  uint32_t Mask() const { return mask_; }
  void SetMask(uint32_t v);
  int64_t Big() const { return big_; }
  void SetBig(int64_t v) { big_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  TDateTime When() const { return when_; }
  void SetWhen(TDateTime v) { when_ = v; }
  TShape Shape() const { return shape_; }
  void SetShape(TShape v) { shape_ = v; }
  TShapes Shapes() const { return shapes_; }
  void SetShapes(TShapes v) { shapes_ = v; }
  int32_t Color() const { return color_; }
  void SetColor(int32_t v) { color_ = v; }
  TStringList* Lines() const { return lines_.get(); }
  // Copies the lines of v into the widget's own list; v stays with the caller, and a pointer got
  // earlier from Lines() stays valid. A null v raises EConvertError from Assign.
  void SetLines(TStrings* v) { lines_->Assign(v); }
  // Points into the widget, so it must not be deleted or kept beyond the widget's life. The same
  // holds for Lines() and Columns().
  TSampleFont* Font() const { return font_.get(); }
  TCollection* Columns() const { return columns_.get(); }
  TSampleWidget* Buddy() const { return buddy_; }
  void SetBuddy(TSampleWidget* v) { buddy_ = v; }
  const TNotifyEvent& OnClick() const { return on_click_; }
  void SetOnClick(TNotifyEvent v) { on_click_ = std::move(v); }

  // The parent is kept apart from the owner given to the constructor; setting one does not change
  // the other here.
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* p) override { parent_ = p; }
  void Loaded() override;

  // Without a handler a click does nothing; otherwise the handler gets this widget as the sender.
  void Click() {
    if (on_click_) on_click_(this);
  }

 private:
  void Note(const std::string& what) const;

  std::string caption_;
  // The fields with a declared default start at it: 3 here, true for enabled_ and 0 for color_. A
  // change here needs the same change in StaticClass.
  int32_t count_ = 3;
  uint32_t mask_ = 0;
  int64_t big_ = 0;
  bool enabled_ = true;
  TDateTime when_ = 0;
  TShape shape_ = TShape::shCircle;
  TShapes shapes_;
  int32_t color_ = 0;
  std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
  std::unique_ptr<TSampleFont> font_ = std::make_unique<TSampleFont>();
  std::unique_ptr<TCollection> columns_;
  TSampleWidget* buddy_ = nullptr;
  TNotifyEvent on_click_;
  TComponent* parent_ = nullptr;
};

// A writer that always fails, to see what a failed read leaves behind.
class TFailingWidget : public TComponent {
  QUILLON_CLASS(TFailingWidget)

 public:
  using TComponent::TComponent;
  // Reading works, so the failure comes from the writer alone.
  int32_t Trap() const { return 0; }
  void SetTrap(int32_t);
};

class TSampleForm : public TComponent {
  QUILLON_CLASS(TSampleForm)

 public:
  using TComponent::TComponent;
  // Records the sender and does nothing else, so a test can tell which widget called and how
  // often.
  void WidgetClick(TObject* sender) { clicks.push_back(sender); }
  void Loaded() override;
  // Senders in the order of the calls, one entry per call even when the same widget clicks twice.
  // The form does not own them, so follow a pointer only while its sender is alive.
  std::vector<TObject*> clicks;
};

void RegisterSampleClasses();

}  // namespace sample

namespace quillon::rtl {
// A specialization has to be declared before its first use, so code that describes TShape
// properties needs this header. A new shape needs its name at the same position and a larger array
// size.
template <>
struct EnumNames<sample::TShape> {
  static constexpr std::string_view TypeName = "TShape";
  static constexpr std::array<std::string_view, 3> Names = {"shCircle", "shSquare", "shTriangle"};
};
}  // namespace quillon::rtl
