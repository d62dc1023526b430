/*
 * Checks how ArrangeChildren places child controls in a client area of a given size, with plain
 * layout items and no windows. Each test builds a vector of items, passes it with the client size
 * and reads the new bounds from the same vector, where the items keep their positions. Aligned
 * items take strips off the edges in turn and the client item gets the rest. Anchored items are
 * placed from the bounds and parent size recorded with them, so the result depends on those and on
 * the new size.
 */
#include "quillon/vcl/align.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon::vcl {
namespace {

constexpr uint8_t kLeft = 1u << 0, kTop = 1u << 1, kRight = 1u << 2, kBottom = 1u << 3;

TLayoutItem Aligned(TAlign align, TBounds bounds) {
  TLayoutItem item;
  item.Align = align;
  item.Bounds = bounds;
  return item;
}

// Records the bounds together with the parent size they belong to. The distances an anchor keeps
// come from this pair, so the two must describe the same moment.
TLayoutItem Anchored(uint8_t anchors, TBounds bounds, TExtent parent) {
  TLayoutItem item;
  item.AnchorBits = anchors;
  item.Anchor = bounds;
  item.AnchorParent = parent;
  item.Bounds = bounds;
  return item;
}

// The demo's window: a list filling the client area above two bottom bars, stored in creation order.
TEST(ArrangeChildren, ClientAndTwoBottomBarsAtAnySize) {
  struct Case {
    TExtent client;
    TBounds list, group, panel;
  };
  // Worked for 1024x700: the 40 high panel takes 660 to 700, the 169 high group 491 to 660, and
  // the list keeps 491. The panel gets the edge because its stored top, 352, is below the group's
  // 183, though it comes later in the vector. At a height of 150 the group starts at 110 - 169 =
  // -59.
  const std::vector<Case> cases = {
      {{536, 392}, {0, 0, 536, 183}, {0, 183, 536, 169}, {0, 352, 536, 40}},
      {{1024, 700}, {0, 0, 1024, 491}, {0, 491, 1024, 169}, {0, 660, 1024, 40}},
      {{100, 150}, {0, 0, 100, 0}, {0, -59, 100, 169}, {0, 110, 100, 40}},  // too small: the list gets 0
  };
  for (const auto& c : cases) {
    std::vector<TLayoutItem> items = {Aligned(TAlign::alClient, {0, 0, 536, 183}),
                                      Aligned(TAlign::alBottom, {0, 183, 536, 169}),
                                      Aligned(TAlign::alBottom, {0, 352, 536, 40})};
    ArrangeChildren(c.client, items);
    EXPECT_EQ(items[0].Bounds, c.list) << c.client.Width << "x" << c.client.Height;
    EXPECT_EQ(items[1].Bounds, c.group) << c.client.Width << "x" << c.client.Height;
    EXPECT_EQ(items[2].Bounds, c.panel) << c.client.Width << "x" << c.client.Height;
  }
}

TEST(ArrangeChildren, EdgesInTheirOrderAndInvisibleTakeNoRoom) {
  std::vector<TLayoutItem> items = {
      Aligned(TAlign::alTop, {0, 50, 10, 20}),    // second from the top: stands lower
      Aligned(TAlign::alTop, {0, 0, 10, 10}),     // first from the top
      Aligned(TAlign::alLeft, {0, 0, 30, 5}),     // between the top bars and the bottom one
      Aligned(TAlign::alRight, {0, 0, 40, 5}),    //
      Aligned(TAlign::alBottom, {0, 0, 10, 15}),  //
      Aligned(TAlign::alClient, {0, 0, 1, 1}),    // what is left
  };
  // Its top of 5 lies between those of the two visible top bars, so if it took room items[0] would
  // start at 109 instead of 10.
  TLayoutItem hidden = Aligned(TAlign::alTop, {0, 5, 10, 99});
  hidden.Visible = false;
  items.push_back(hidden);
  ArrangeChildren({200, 100}, items);
  // The top bars use 10 + 20 and the bottom one 15, which leaves 100 - 45 = 55 for the sides. Left
  // and right then use 30 + 40 of the width, leaving 130 for the client item.
  EXPECT_EQ(items[1].Bounds, (TBounds{0, 0, 200, 10}));
  EXPECT_EQ(items[0].Bounds, (TBounds{0, 10, 200, 20}));
  EXPECT_EQ(items[4].Bounds, (TBounds{0, 85, 200, 15}));
  EXPECT_EQ(items[2].Bounds, (TBounds{0, 30, 30, 55}));
  EXPECT_EQ(items[3].Bounds, (TBounds{160, 30, 40, 55}));
  EXPECT_EQ(items[5].Bounds, (TBounds{30, 30, 130, 55}));
  EXPECT_EQ(items[6].Bounds, (TBounds{0, 5, 10, 99}));  // untouched
}

TEST(ArrangeChildren, AnchorsFollowTheParent) {
  // In this parent the gap to the right is 536 - 451 - 75 = 10 and the gap below is 40 - 9 - 25 =
  // 6.
  const TBounds start{451, 9, 75, 25};
  const TExtent parent{536, 40};
  struct Case {
    const char* name;
    uint8_t anchors;
    TExtent client;
    TBounds expected;
  };
  // A kept right gap gives 800 - 10 - 75 = 715, and stretching gives a width of 800 - 10 - 451 =
  // 339. A kept bottom gap gives 60 - 6 - 25 = 29. With no horizontal anchor the centre, 488.5 of
  // 536, moves to 977 of 1072, and the left edge of 939.5 is expected as 939.
  const std::vector<Case> cases = {
      {"right only keeps the right gap", kRight, {800, 40}, {715, 9, 75, 25}},
      {"right only, narrower", kRight, {300, 40}, {215, 9, 75, 25}},
      {"left and top stay", kLeft | kTop, {800, 90}, start},
      {"left and right stretch", kLeft | kRight | kTop, {800, 40}, {451, 9, 339, 25}},
      {"stretch never below 0", kLeft | kRight, {100, 40}, {451, 9, 0, 25}},
      {"bottom only moves down", kLeft | kBottom, {536, 60}, {451, 29, 75, 25}},
      {"no horizontal anchor keeps the centre's proportion", kTop, {1072, 40}, {939, 9, 75, 25}},
  };
  for (const auto& c : cases) {
    std::vector<TLayoutItem> items = {Anchored(c.anchors, start, parent)};
    ArrangeChildren(c.client, items);
    EXPECT_EQ(items[0].Bounds, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quillon::vcl
