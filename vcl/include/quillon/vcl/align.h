// How a container places its children: alignment to its edges, then anchors.
// A pure function over plain values, so the rules can be checked without any widget.
#pragma once

#include <cstdint>
#include <span>

#include "quillon/vcl_export.h"

namespace quillon::vcl {

// Which edge of its parent a control sticks to; the ordinals are the framework's.
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The edges of its parent that a control keeps its distance to; the ordinals are the framework's.
enum class TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };

// A control's position and size in its parent's client coordinates.
struct QUILLON_VCL_EXPORT TBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TBounds&) const = default;
};

// The largest position (either way) or size a control takes: Qt's limit of a widget's size. Sums of
// two such values stay far inside 32 bits, so no placement can overflow on the way to Qt.
inline constexpr int32_t kMaxCoordinate = 16777215;

// The bounds with each position clamped to +-kMaxCoordinate and each size to 0..kMaxCoordinate.
QUILLON_VCL_EXPORT TBounds ClampBounds(TBounds bounds);

// A width and height.
struct QUILLON_VCL_EXPORT TExtent {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TExtent&) const = default;
};

// One child as the layout sees it. Anchor and AnchorParent are the bounds the child was given last
// (by a stored form or by code) and the parent's client size at that moment: anchors keep the distances
// measured then. AnchorBits has bit (1 << ordinal) set for every anchored edge.
struct QUILLON_VCL_EXPORT TLayoutItem {
  TAlign Align = TAlign::alNone;
  uint8_t AnchorBits = 0b0011;  // akLeft and akTop
  bool Visible = true;
  TBounds Anchor;
  TExtent AnchorParent;
  TBounds Bounds;  // the result
};

// Places the children in a client area of the given size, in their creation order:
// - aligned children fill a shrinking free area, at first `align_area` (a part of the client area in its
//   coordinates: a group box keeps its caption and frame free): first those aligned to the top (from the top
//   down, in order of their current Top), then bottom (from the bottom up, the lowest first), left, right,
//   and last the client ones, which get what is left; an aligned child keeps its own height (top, bottom) or
//   width (left, right); sizes never go below 0; invisible children take no room;
// - every other child follows its anchors: anchored to both edges of an axis it stretches with the parent,
//   to the far edge only it moves with it, to neither it keeps its centre at the same proportion, to the
//   near edge only it stays; anchors measure against the whole client area, aligned or not;
// - every result is clamped as ClampBounds does.
QUILLON_VCL_EXPORT void ArrangeChildren(TExtent client, TBounds align_area, std::span<TLayoutItem> items);
// The same with the whole client area free for aligned children.
QUILLON_VCL_EXPORT void ArrangeChildren(TExtent client, std::span<TLayoutItem> items);

}  // namespace quillon::vcl
