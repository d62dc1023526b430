/*
 * Checks printf-like formatting with typed arguments, its refusal of formats that do not fit them,
 * and the decimal text of integers.
 */
#include <gtest/gtest.h>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::rtl {
namespace {

TEST(Format, FramesTheFrameworkMessages) {
  EXPECT_EQ(Format("List index out of bounds (%d)", {-1}), "List index out of bounds (-1)");
  EXPECT_EQ(Format("Cannot assign a %s to a %s", {"nil", "TFoundFile"}),
            "Cannot assign a nil to a TFoundFile");
  // A width pads on the left, with - on the right and with 0 by zeros, so 42 in %5d gets three
  // spaces.
  EXPECT_EQ(Format("%u %x %X %5d|%-4s|%03d %%", {4294967295u, 255, 255, 42, "ab", 7}),
            "4294967295 ff FF    42|ab  |007 %");
  EXPECT_EQ(Format("%.2f", {2.5}), "2.50");
  // Texts longer than any fixed buffer: all digits, nothing from beyond them.
  EXPECT_EQ(Format("%.600f", {1.0}), "1." + std::string(600, '0'));
  // 1e308 has 309 digits before the point; the point and two decimals make 312.
  EXPECT_EQ(Format("%.2f", {1e308}).size(), 312u);
}

TEST(Format, RejectsMissingOrMismatchedArguments) {
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
  EXPECT_THROW(Format("%99999999999d", {1}), EConvertError);
  EXPECT_THROW(Format("%.99999999999f", {1.0}), EConvertError);
}

TEST(IntToStr, WritesSignedDecimals) {
  EXPECT_EQ(IntToStr(0), "0");
  // Written as a subtraction because 9223372036854775808 does not fit a long long literal.
  EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(IntToStr(5368709120LL), "5368709120");
}

}  // namespace
}  // namespace quillon::rtl
