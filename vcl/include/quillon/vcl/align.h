// How a container places its children: alignment to its edges, then anchors.
// A pure function over plain values, so the rules can be checked without any widget.
#pragma once

#include <cstdint>
#include <span>

namespace quillon::vcl {

// Which edge of its parent a control sticks to; the ordinals are the framework's.
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The edges of its parent that a control keeps its distance to; the ordinals are the framework's.
enum class TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };

// A control's position and size in its parent's client coordinates.
struct TBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TBounds&) const = default;
};

// A width and height.
struct TExtent {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TExtent&) const = default;
};

// One child as the layout sees it. Anchor and AnchorParent are the bounds the child was given last
// (by a stored form or by code) and the parent's client size at that moment: anchors keep the distances
// measured then. AnchorBits has bit (1 << ordinal) set for every anchored edge.
struct TLayoutItem {
  TAlign Align = TAlign::alNone;
  uint8_t AnchorBits = 0b0011;  // akLeft and akTop
  bool Visible = true;
  TBounds Anchor;
  TExtent AnchorParent;
  TBounds Bounds;  // the result
};

// Places the children in a client area of the given size, in their creation order:
// - aligned children fill a shrinking free area: first those aligned to the top (from the top down, in
//   order of their current Top), then bottom (from the bottom up, the lowest first), left, right, and last
//   the client ones, which get what is left; an aligned child keeps its own height (top, bottom) or width
//   (left, right); sizes never go below 0; invisible children take no room;
// - every other child follows its anchors: anchored to both edges of an axis it stretches with the parent,
//   to the far edge only it moves with it, to neither it keeps its centre at the same proportion, to the
//   near edge only it stays.
void ArrangeChildren(TExtent client, std::span<TLayoutItem> items);

}  // namespace quillon::vcl
