// Painting the items of owner-drawn list controls: the delegate their views paint items
// through, and the canvas set-up for an item's state that DrawItem finds.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

#include "quillon/vcl/canvas.h"
#include "quillon/vcl/controls.h"
#include "quillon/vcl/owner_draw.h"

namespace quillon::vcl {

// The state of an item as a view shows it.
TOwnerDrawState StateOf(const QStyleOptionViewItem& option);

// Readies `canvas` for an item of `control` in `state` (selected: the highlight colours;
// otherwise the control's colour and font colour), attaches it to `painter`, runs `draw`,
// and detaches it again.
void PaintItem(const TControl& control, TCanvas& canvas, QPainter* painter, TOwnerDrawState state,
               const std::function<void()>& draw);

class OwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  struct Hooks {
    std::function<bool()> owner_drawn;  // false: Qt paints the items itself
    std::function<void(QPainter*, const QRect&, int row, TOwnerDrawState)> paint;
    std::function<int()> item_height;
    std::function<int(int view_width)> item_width;
  };
  OwnerDrawDelegate(QObject* parent, Hooks hooks) : QStyledItemDelegate(parent), hooks_(std::move(hooks)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Hooks hooks_;
};

}  // namespace quillon::vcl
