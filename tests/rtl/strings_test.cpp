/*
 * Exercises the string list and the pointer list through their public calls: the index an addition
 * returns, how text is split and joined, what an assignment copies, and which exception an index
 * outside the list raises. Each test builds its own lists, so no state passes from one to the
 * next.
 */
#include <gtest/gtest.h>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/list.h"
#include "quillon/rtl/strings.h"

namespace quillon::rtl {
namespace {

TEST(TStringList, KeepsLinesInOrder) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("A"), 1);
  list.Insert(0, "c");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "c");
  EXPECT_EQ(list.IndexOf("a"), 2);  // letter case ignored, as unsorted lists compare
  EXPECT_EQ(list.IndexOf("zz"), -1);
  list.Delete(0);
  EXPECT_EQ(list.Text(), "b\nA\n");
  // CR LF, a lone CR and a lone LF each end one line, and the final LF opens no empty fourth line,
  // so the count is 3.
  list.SetText("x\r\ny\rz\n");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], "z");
}

TEST(TStringList, BadIndexRaisesTheListError) {
  TStringList list;
  list.Add("only");
  // With one line in the list, 0 is the sole valid index; -1 and 1 are its nearest neighbours on
  // either side.
  for (int32_t index : {-1, 1, 100}) {
    try {
      (void)list[index];
      ADD_FAILURE() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  EXPECT_THROW(list.Delete(1), EListError);
  EXPECT_THROW(list.Put(-1, "x"), EListError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(TStringList, AssignCopiesLinesAndRefusesOtherClasses) {
  TStringList a, b;
  a.Add("1");
  a.Add("2");
  b.Add("old");
  b.Assign(&a);
  // Changing the source after the assignment shows that b holds its own copy.
  a.Put(0, "changed");
  EXPECT_EQ(b.Text(), "1\n2\n");
  b.Assign(&b);  // a list assigned to itself keeps its lines
  EXPECT_EQ(b.Count(), 2);
  try {
    b.Assign(nullptr);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
  }
  EXPECT_EQ(b.Count(), 2);
}

TEST(TList, ChecksEveryIndex) {
  TList list;
  int x = 0, y = 0;
  EXPECT_EQ(list.Add(&x), 0);
  EXPECT_EQ(list.Add(&y), 1);
  EXPECT_EQ(list.IndexOf(&y), 1);
  list.Delete(0);
  EXPECT_EQ(list.Get(0), &y);
  EXPECT_THROW(list.Get(1), EListError);
  EXPECT_THROW(list.Put(-1, &x), EListError);
  // One entry is left, so 2 lies beyond even the place just after the last entry.
  EXPECT_THROW(list.Insert(2, &x), EListError);
}

}  // namespace
}  // namespace quillon::rtl
