/*
 * Computes the bounds of a parent's children from plain layout items, writing the results back
 * into the caller's span. Items with an alignment take strips off a shrinking free area, one
 * alignment after another. Unaligned items are then placed from their anchor bits, their stored
 * base bounds and the parent's size at that time. Sums are made in 64 bits and clamped to the
 * coordinate range only when stored.
 */
#include "quillon/vcl/align.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quillon::vcl {

namespace {

// AnchorBits holds one bit per kind, at the position of the enumerator's ordinal.
bool Has(const TLayoutItem& item, TAnchorKind kind) {
  return (item.AnchorBits & (1u << static_cast<unsigned>(kind))) != 0;
}

int32_t ClampPosition(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxCoordinate, kMaxCoordinate));
}

int32_t ClampSize(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxCoordinate));
}

TBounds MakeBounds(int64_t left, int64_t top, int64_t width, int64_t height) {
  return {ClampPosition(left), ClampPosition(top), ClampSize(width), ClampSize(height)};
}

// One axis of the anchor rules: position and length from the anchored ones and the parent's growth.
// In 64 bits throughout: the values come from stored forms and code, not from a screen.
void AnchorAxis(bool near_edge, bool far_edge, int64_t base_pos, int64_t base_len, int64_t base_parent,
                int64_t parent, int32_t& pos, int32_t& len) {
  // Growth is measured from the stored base, not from the last layout, so a child squeezed to
  // length 0 regains its length when the parent grows back.
  const int64_t grow = parent - base_parent;
  int64_t p = base_pos;
  int64_t l = base_len;
  if (near_edge && far_edge) {
    l = base_len + grow;
  } else if (far_edge) {
    p = base_pos + grow;
  } else if (!near_edge && base_parent > 0) {
    const int64_t centre2 = 2 * base_pos + base_len;  // twice the centre, to stay in integers
    // With neither edge anchored, the centre keeps its share of the parent: position 40, length 20
    // in a parent of 100 grown to 200 gives (100 * 200 / 100 - 20) / 2 = 90. A base parent of 0
    // skips this and keeps the base position.
    p = (centre2 * parent / base_parent - base_len) / 2;
  }
  pos = ClampPosition(p);
  len = ClampSize(l);
}

}  // namespace

TBounds ClampBounds(TBounds bounds) {
  return MakeBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void ArrangeChildren(TExtent client, std::span<TLayoutItem> items) {
  ArrangeChildren(client, TBounds{0, 0, client.Width, client.Height}, items);
}

void ArrangeChildren(TExtent client, TBounds align_area, std::span<TLayoutItem> items) {
  // The free area shrinks as edges are taken; in 64 bits, since a stack of tall bars may sum past 32.
  const TBounds area = ClampBounds(align_area);
  int64_t left = area.Left;
  int64_t top = area.Top;
  int64_t right = int64_t{area.Left} + area.Width;
  int64_t bottom = int64_t{area.Top} + area.Height;

  auto take = [&](TAlign align) {
    std::vector<TLayoutItem*> group;
    // Hidden items take no space and keep their bounds. The group holds pointers, so sorting
    // leaves the caller's order alone.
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
          // The lowest bottom edge comes first, since the first item placed lies nearest the
          // parent's edge.
          return int64_t{x.Top} + x.Height > int64_t{y.Top} + y.Height;
        case TAlign::alLeft:
          return x.Left < y.Left;
        case TAlign::alRight:
          return int64_t{x.Left} + x.Width > int64_t{y.Left} + y.Width;
        default:
          return false;
      }
    });
    for (TLayoutItem* item : group) {
      TBounds& b = item->Bounds;
      const int64_t width = std::max<int64_t>(0, right - left);
      const int64_t height = std::max<int64_t>(0, bottom - top);
      // A negative stored size counts as 0, so an edge can't move backwards and enlarge the free
      // area.
      const int64_t own_width = ClampSize(b.Width);
      const int64_t own_height = ClampSize(b.Height);
      switch (align) {
        case TAlign::alTop:
          b = MakeBounds(left, top, width, own_height);
          top += own_height;
          break;
        case TAlign::alBottom:
          b = MakeBounds(left, bottom - own_height, width, own_height);
          bottom -= own_height;
          break;
        case TAlign::alLeft:
          b = MakeBounds(left, top, own_width, height);
          left += own_width;
          break;
        case TAlign::alRight:
          b = MakeBounds(right - own_width, top, own_width, height);
          right -= own_width;
          break;
        case TAlign::alClient:
          // The free area isn't reduced here, so several alClient items share the same rectangle.
          b = MakeBounds(left, top, width, height);
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  // This order decides the corners: in a 200 by 100 area, a top bar 20 high spans all 200, and a
  // left bar 50 wide then gets only the 80 below it.
  take(TAlign::alTop);
  take(TAlign::alBottom);
  take(TAlign::alLeft);
  take(TAlign::alRight);
  take(TAlign::alClient);

  for (auto& item : items) {
    // Anchors apply to unaligned items, hidden ones included, and measure against the whole client
    // size rather than align_area.
    if (item.Align != TAlign::alNone) continue;
    AnchorAxis(Has(item, TAnchorKind::akLeft), Has(item, TAnchorKind::akRight), item.Anchor.Left,
               item.Anchor.Width, item.AnchorParent.Width, client.Width, item.Bounds.Left, item.Bounds.Width);
    AnchorAxis(Has(item, TAnchorKind::akTop), Has(item, TAnchorKind::akBottom), item.Anchor.Top,
               item.Anchor.Height, item.AnchorParent.Height, client.Height, item.Bounds.Top,
               item.Bounds.Height);
  }
}

}  // namespace quillon::vcl
