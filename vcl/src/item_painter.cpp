/*
 * Lets a control paint the items of a Qt item view. The delegate asks its hooks at every call
 * whether the control draws its items: if not, Qt paints and measures them, otherwise the paint
 * hook receives the row and the state from StateOf. PaintItem prepares and attaches the canvas
 * around the actual drawing.
 */
#include "item_painter.h"

#include <QPainter>

namespace quillon::vcl {

TOwnerDrawState StateOf(const QStyleOptionViewItem& option) {
  TOwnerDrawState state;
  if (option.state & QStyle::State_Selected) state.Include(TOwnerDrawStateFlag::odSelected);
  if (option.state & QStyle::State_HasFocus) state.Include(TOwnerDrawStateFlag::odFocused);
  if (!(option.state & QStyle::State_Enabled)) state.Include(TOwnerDrawStateFlag::odDisabled);
  return state;
}

void PaintItem(const TControl& control, TCanvas& canvas, QPainter* painter, TOwnerDrawState state,
               const std::function<void()>& draw) {
  // Must come before the highlight colour is set, which would otherwise be replaced by the
  // control's own font colour.
  canvas.SetFont(control.Font());
  if (state.Contains(TOwnerDrawStateFlag::odSelected)) {
    canvas.Brush()->SetColor(clHighlight);
    canvas.Font()->SetColor(clHighlightText);
  } else {
    canvas.Brush()->SetColor(control.Color());
  }
  canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas.Attach(painter);
  try {
    draw();
  } catch (...) {
    // The painter is valid only during this paint call, so the canvas lets go of it on errors too.
    canvas.Attach(nullptr);
    throw;
  }
  canvas.Attach(nullptr);
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  if (!hooks_.owner_drawn()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  hooks_.paint(painter, option.rect, index.row(), StateOf(option));
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!hooks_.owner_drawn()) return QStyledItemDelegate::sizeHint(option, index);
  const int view_width = option.widget ? option.widget->width() : option.rect.width();
  // The width hook is optional; the height hook must be set whenever owner_drawn can return true.
  return {hooks_.item_width ? hooks_.item_width(view_width) : option.rect.width(), hooks_.item_height()};
}

}  // namespace quillon::vcl
