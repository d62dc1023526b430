#include "quillon/vcl/align.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quillon::vcl {

namespace {

bool Has(const TLayoutItem& item, TAnchorKind kind) {
  return (item.AnchorBits & (1u << static_cast<unsigned>(kind))) != 0;
}

// One axis of the anchor rules: position and length from the anchored ones and the parent's growth.
void AnchorAxis(bool near_edge, bool far_edge, int32_t base_pos, int32_t base_len, int32_t base_parent,
                int32_t parent, int32_t& pos, int32_t& len) {
  const int64_t grow = int64_t{parent} - base_parent;
  pos = base_pos;
  len = base_len;
  if (near_edge && far_edge) {
    len = static_cast<int32_t>(std::max<int64_t>(0, base_len + grow));
  } else if (far_edge) {
    pos = static_cast<int32_t>(base_pos + grow);
  } else if (!near_edge && base_parent > 0) {
    const int64_t centre2 = 2 * int64_t{base_pos} + base_len;  // twice the centre, to stay in integers
    pos = static_cast<int32_t>((centre2 * parent / base_parent - base_len) / 2);
  }
}

}  // namespace

void ArrangeChildren(TExtent client, std::span<TLayoutItem> items) {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = std::max(0, client.Width);
  int32_t bottom = std::max(0, client.Height);

  auto take = [&](TAlign align) {
    std::vector<TLayoutItem*> group;
    for (auto& item : items)
      if (item.Align == align && item.Visible) group.push_back(&item);
    // Children placed on one edge keep their order across layouts: sort by where they stand now.
    std::stable_sort(group.begin(), group.end(), [align](const TLayoutItem* a, const TLayoutItem* b) {
      const TBounds& x = a->Bounds;
      const TBounds& y = b->Bounds;
      switch (align) {
        case TAlign::alTop:
          return x.Top < y.Top;
        case TAlign::alBottom:
          return x.Top + x.Height > y.Top + y.Height;
        case TAlign::alLeft:
          return x.Left < y.Left;
        case TAlign::alRight:
          return x.Left + x.Width > y.Left + y.Width;
        default:
          return false;
      }
    });
    for (TLayoutItem* item : group) {
      TBounds& b = item->Bounds;
      const int32_t width = std::max(0, right - left);
      const int32_t height = std::max(0, bottom - top);
      switch (align) {
        case TAlign::alTop:
          b = {left, top, width, std::max(0, b.Height)};
          top += b.Height;
          break;
        case TAlign::alBottom:
          b = {left, bottom - std::max(0, b.Height), width, std::max(0, b.Height)};
          bottom -= b.Height;
          break;
        case TAlign::alLeft:
          b = {left, top, std::max(0, b.Width), height};
          left += b.Width;
          break;
        case TAlign::alRight:
          b = {right - std::max(0, b.Width), top, std::max(0, b.Width), height};
          right -= b.Width;
          break;
        case TAlign::alClient:
          b = {left, top, width, height};
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  take(TAlign::alTop);
  take(TAlign::alBottom);
  take(TAlign::alLeft);
  take(TAlign::alRight);
  take(TAlign::alClient);

  for (auto& item : items) {
    if (item.Align != TAlign::alNone) continue;
    AnchorAxis(Has(item, TAnchorKind::akLeft), Has(item, TAnchorKind::akRight), item.Anchor.Left,
               item.Anchor.Width, item.AnchorParent.Width, client.Width, item.Bounds.Left, item.Bounds.Width);
    AnchorAxis(Has(item, TAnchorKind::akTop), Has(item, TAnchorKind::akBottom), item.Anchor.Top,
               item.Anchor.Height, item.AnchorParent.Height, client.Height, item.Bounds.Top,
               item.Bounds.Height);
  }
}

}  // namespace quillon::vcl
