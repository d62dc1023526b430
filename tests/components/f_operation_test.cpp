// TFOperation: the request it builds, seen through a fake engine.
#include <gtest/gtest.h>

#include <cstring>

#include "quillon/f_operation.h"
#include "quillon/platform/application_window.h"
#include "quillon/rtl/form_stream.h"
#include "shell_request.h"

namespace quillon {
namespace {

using platform::SHFILEOPSTRUCTA;

// Keeps a copy of every request it is handed and answers as told.
struct FakeEngine final : platform::FileOperationEngine {
  // The texts are copied, so the checks do not depend on how long the request's buffers live. The
  // initial values differ from what a normal request gives, such as -1 for aborted_in, so a field
  // that was not recorded stands out.
  struct Seen {
    platform::HWND hwnd = nullptr;
    std::uint32_t wFunc = 0;
    bool from_null = true;
    bool to_null = true;
    std::string from;  // up to the list's end (the first double NUL) and one byte more
    std::string to;
    platform::FILEOP_FLAGS fFlags = 0;
    bool title_null = true;
    std::string title;
    bool mappings_null = false;
    std::int32_t aborted_in = -1;
  };
  int result = 0;
  std::int32_t aborted_out = 0;
  std::vector<Seen> seen;

  // The list must be non-null and end in a double NUL, or the scan runs on. For "/t" followed by
  // three NULs it stops at n = 3 and returns n + 2 = 5 bytes.
  static std::string ListBytes(const char* list) {
    // Starting at 1 keeps list[n - 1] inside the buffer on the first test.
    std::size_t n = 1;
    while (!(list[n] == '\0' && list[n - 1] == '\0')) ++n;
    return std::string(list, n + 2);  // the byte after the double NUL: the buffer must hold it
  }

  int Run(SHFILEOPSTRUCTA& request) override {
    Seen s;
    s.hwnd = request.hwnd;
    s.wFunc = request.wFunc;
    s.from_null = request.pFrom == nullptr;
    s.to_null = request.pTo == nullptr;
    // A null list is recorded by its flag alone; only a real pointer may be scanned.
    if (!s.from_null) s.from = ListBytes(request.pFrom);
    if (!s.to_null) s.to = ListBytes(request.pTo);
    s.fFlags = request.fFlags;
    s.title_null = request.lpszProgressTitle == nullptr;
    if (!s.title_null) s.title = request.lpszProgressTitle;
    s.mappings_null = request.hNameMappings == nullptr;
    s.aborted_in = request.fAnyOperationsAborted;
    seen.push_back(s);
    // The answer goes in after the incoming value was recorded, because both use the same field of
    // the request.
    request.fAnyOperationsAborted = aborted_out;
    return result;
  }
};

class TFOperationTest : public ::testing::Test {
 protected:
  TFOperationTest() { op_.SetEngine(&engine_); }
  rtl::TComponent owner_{nullptr};
  // The component belongs to owner_, which frees it, so the fixture holds a reference and deletes
  // nothing. owner_ has to be declared first, as members are initialised in declaration order.
  TFOperation& op_ = *new TFOperation(&owner_);
  FakeEngine engine_;
};

TEST_F(TFOperationTest, ANewComponentCopiesWithUndoAndMultipleTargets) {
  EXPECT_EQ(op_.Operation(), TFileOperation::oCopy);
  // 9 is bit 0 and bit 3 of the set, ofAllowUndo and ofMultiDestFiles. These are positions in the
  // enumeration, not the bits of the shell's flag word checked below.
  EXPECT_EQ(op_.Flags().Bits(), 9);
  EXPECT_EQ(op_.Source()->Count(), 0);
  EXPECT_EQ(op_.ProgressTitle(), "");
  EXPECT_FALSE(op_.Aborted());
  op_.Source()->Add("a.txt");
  op_.Source()->Add("b.txt");
  op_.Distination()->Add("/t");
  EXPECT_TRUE(op_.Execute());
  ASSERT_EQ(engine_.seen.size(), 1u);
  const auto& s = engine_.seen[0];
  EXPECT_EQ(s.wFunc, 2u);
  // 0x0041 is FOF_ALLOWUNDO (0x40) with FOF_MULTIDESTFILES (0x01), translated from the set value
  // 9.
  EXPECT_EQ(s.fFlags, 0x0041);
  // Each name ends in a NUL, one more NUL ends the list, and a further one follows it: 5 + 1 + 5 +
  // 3 = 14 bytes. The length is given because the literal alone would stop at the first NUL.
  EXPECT_EQ(s.from, std::string("a.txt\0b.txt\0\0\0", 14));
  EXPECT_EQ(s.to, std::string("/t\0\0\0", 5));
  EXPECT_FALSE(s.title_null);  // an empty title is an empty text, never null
  EXPECT_EQ(s.title, "");
  EXPECT_TRUE(s.mappings_null);
  EXPECT_EQ(s.aborted_in, 0);
}

TEST_F(TFOperationTest, FunctionCodesAndFlagWords) {
  using F = TOperationFlag;
  struct Case {
    const char* name;
    TFileOperation operation;
    TOpFlag flags;
    std::uint32_t wFunc;
    platform::FILEOP_FLAGS fFlags;
  };
  const TOpFlag all{F::ofAllowUndo,     F::ofConfirmMouse,     F::ofFileOnly, F::ofMultiDestFiles,
                    F::ofNoConfimation, F::ofNoConfirmMkDir,   F::ofSilent,   F::ofSimpleProgress,
                    F::ofNoErrorUI,     F::ofRenameOnCollision};
  // The codes are 1 for move, 2 for copy, 3 for delete and 4 for rename. A delete drops the
  // multiple-target bit, so the set value 9 gives 0x0040 and all ten flags give 0x07DE instead of
  // 0x07DF. Bit 0x20, the request for name mappings, is set in no case.
  const std::vector<Case> cases = {
      {"delete with the default flags", TFileOperation::oDelete, TOpFlag::FromBits(9), 3, 0x0040},
      {"move", TFileOperation::oMove, TOpFlag::FromBits(9), 1, 0x0041},
      {"rename keeps multiple targets", TFileOperation::oRename, {F::ofMultiDestFiles}, 4, 0x0001},
      {"all ten with copy", TFileOperation::oCopy, all, 2, 0x07DF},
      {"all ten with delete", TFileOperation::oDelete, all, 3, 0x07DE},
      {"none", TFileOperation::oCopy, {}, 2, 0},
      {"silent", TFileOperation::oCopy, {F::ofSilent}, 2, 0x0004},
      {"files only, no mkdir question",
       TFileOperation::oCopy,
       {F::ofFileOnly, F::ofNoConfirmMkDir},
       2,
       0x0280},
      {"confirm mouse", TFileOperation::oCopy, {F::ofConfirmMouse}, 2, 0x0002},
      {"rename on collision, no confirmation, simple progress, no error UI",
       TFileOperation::oCopy,
       {F::ofRenameOnCollision, F::ofNoConfimation, F::ofSimpleProgress, F::ofNoErrorUI},
       2,
       0x0518},
  };
  op_.Source()->Add("x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    op_.SetOperation(c.operation);
    op_.SetFlags(c.flags);
    op_.Execute();
    EXPECT_EQ(engine_.seen.back().wFunc, c.wFunc);
    EXPECT_EQ(engine_.seen.back().fFlags, c.fFlags);
    EXPECT_EQ(op_.Flags(), c.flags);  // Execute changes no property
  }
}

TEST_F(TFOperationTest, ADeleteSendsNoTargetListWhateverDistinationHolds) {
  op_.SetOperation(TFileOperation::oDelete);
  op_.Source()->Add("a");
  op_.Distination()->Add("/somewhere");
  op_.Execute();
  // The target pointer is null although Distination holds a line: the operation decides this, not
  // the list.
  EXPECT_TRUE(engine_.seen.back().to_null);
  op_.SetOperation(TFileOperation::oMove);
  op_.Execute();
  // The delete left Distination as it was, so changing the operation back is enough for its line
  // to be sent again.
  EXPECT_FALSE(engine_.seen.back().to_null);
  EXPECT_EQ(op_.Distination()->Count(), 1);
}

TEST_F(TFOperationTest, ListsCarryEveryCharacterAndEndAtAnEmptyLine) {
  op_.Source()->Add("with, comma.txt");
  op_.Source()->Add("été 100%");
  op_.Execute();
  // The length counts UTF-8 bytes: 15 for the first name and 10 for the second, where each é takes
  // two, then one NUL between them and three at the end, 29 in all.
  EXPECT_EQ(engine_.seen.back().from, std::string("with, comma.txt\0été 100%\0\0\0", 29));
  // An empty line gives two NULs in a row: the list the service reads ends there.
  op_.Source()->Clear();
  op_.Source()->Add("a");
  op_.Source()->Add("");
  op_.Source()->Add("b");
  // The buffer is built directly here, because ListBytes stops at the first double NUL and would
  // not show that "b" still follows it.
  const auto list = MakeShellList(*op_.Source());
  EXPECT_EQ(std::memcmp(list.get(), "a\0\0b\0\0\0", 7), 0);
  // No lines give no list at all.
  op_.Source()->Clear();
  op_.Distination()->Clear();
  op_.Execute();
  // An empty list is sent as a null pointer, not as a buffer holding nothing but NULs.
  EXPECT_TRUE(engine_.seen.back().from_null);
  EXPECT_TRUE(engine_.seen.back().to_null);
}

TEST_F(TFOperationTest, TheResultIsTheServicesAndTheAbortedFlagIsKept) {
  struct Case {
    int result;
    std::int32_t aborted;
    bool execute;
  };
  op_.Source()->Add("a");
  op_.SetProgressTitle("Saving");
  // The two outcomes are independent. A zero result makes Execute true even when the service
  // reports an abort, and a non-zero one makes it false with or without an abort.
  for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{28, 0, false}, Case{125, 1, false}}) {
    SCOPED_TRACE(c.result);
    engine_.result = c.result;
    engine_.aborted_out = c.aborted;
    EXPECT_EQ(op_.Execute(), c.execute);
    EXPECT_EQ(op_.Aborted(), c.aborted != 0);
    EXPECT_EQ(engine_.seen.back().title, "Saving");
    // The second case leaves the abort flag set, yet the third request still has to start from 0:
    // an earlier answer must not leak into the next request.
    EXPECT_EQ(engine_.seen.back().aborted_in, 0);
  }
}

TEST_F(TFOperationTest, WritingAListCopiesIt) {
  rtl::TStringList mine;
  mine.Add("one");
  op_.SetSourceFiles(&mine);
  op_.SetDestFiles(&mine);
  // Both kinds of change are tried after the assignment, an added line and a replaced one. A list
  // that was shared instead of copied would show a count of 2 or the text "changed".
  mine.Add("two");
  mine.Put(0, "changed");
  ASSERT_EQ(op_.Source()->Count(), 1);
  EXPECT_EQ((*op_.Source())[0], "one");
  EXPECT_EQ((*op_.Distination())[0], "one");
}

TEST_F(TFOperationTest, TheOwnerWindowIsTheMainFormsOnceItExistsElseTheApplications) {
  struct App final : platform::ApplicationWindows {
    bool has_main = false;
    bool allocated = false;
    int windows[2] = {0, 0};
    bool HasMainForm() const override { return has_main; }
    bool MainFormHandleAllocated() const override { return allocated; }
    // The addresses of two ints serve as two distinct handles that the test can compare. The cast
    // is needed because the method is const while HWND points to something that may be changed.
    platform::HWND MainFormHandle() const override { return const_cast<int*>(&windows[0]); }
    platform::HWND ApplicationHandle() const override { return const_cast<int*>(&windows[1]); }
  } app;
  op_.Source()->Add("a");
  op_.Execute();
  EXPECT_EQ(engine_.seen.back().hwnd, nullptr);  // no application object: no owner
  const platform::ScopedApplicationWindows installed(app);
  // The component was made before the windows object was installed, so the owner is looked up at
  // each Execute, not once at construction. The steps below rely on this when they change the two
  // flags between calls.
  op_.Execute();
  EXPECT_EQ(engine_.seen.back().hwnd, &app.windows[1]);
  app.has_main = true;
  op_.Execute();
  EXPECT_EQ(engine_.seen.back().hwnd, &app.windows[1]);  // its window is not made yet
  app.allocated = true;
  op_.Execute();
  EXPECT_EQ(engine_.seen.back().hwnd, &app.windows[0]);
}

TEST_F(TFOperationTest, ADerivedClassCanReplaceExecute) {
  struct TLogged : TFOperation {
    using TFOperation::TFOperation;
    bool Execute() override {
      ++calls;
      return TFOperation::Execute();
    }
    int calls = 0;
  };
  auto* logged = new TLogged(&owner_);
  logged->SetEngine(&engine_);
  // The call goes through a reference to the base class, so it reaches TLogged only because
  // Execute is virtual.
  TFOperation& base = *logged;
  // No source was added, but the engine answers 0 and the result is true: an empty request is
  // still handed on.
  EXPECT_TRUE(base.Execute());
  EXPECT_EQ(logged->calls, 1);
}

TEST(TFOperationClass, PublishesItsPropertiesInOrderAndStoresOnlyWhatDiffersFromTheDefaults) {
  const rtl::TClass& cls = TFOperation::StaticClass();
  std::string names;
  // Name and Tag are skipped because they are not among the properties under test here.
  for (const rtl::TPropInfo* p : cls.Properties())
    if (p->Name != "Name" && p->Name != "Tag") names += p->Name + " ";
  EXPECT_EQ(names, "About Source Distination Operation Flags ProgressTitle ");

  rtl::TComponent root(nullptr);
  root.SetName("Form1");
  auto* op = new TFOperation(&root);
  op->SetName("FOperation1");
  const std::string plain = rtl::WriteComponentText(root);
  EXPECT_EQ(plain.find("Operation ="), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Flags ="), std::string::npos) << plain;

  op->SetOperation(TFileOperation::oDelete);
  op->SetFlags({TOperationFlag::ofAllowUndo, TOperationFlag::ofNoConfimation});
  // The comma and the space must survive storing and reading as part of one line; the count of 1
  // at the end would catch a split.
  op->Source()->Add("/tmp/a, b");
  const std::string text = rtl::WriteComponentText(root);
  EXPECT_NE(text.find("Operation = oDelete"), std::string::npos) << text;
  EXPECT_NE(text.find("Flags = [ofAllowUndo, ofNoConfimation]"), std::string::npos) << text;

  // The text names the child's class, and the reader has to create the child in an empty component
  // from that name, so the class is registered before the read.
  rtl::RegisterClass(TFOperation::StaticClass());
  rtl::TComponent copy(nullptr);
  rtl::ReadComponentText(copy, text);
  auto* restored = copy.FindComponent<TFOperation>("FOperation1");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Operation(), TFileOperation::oDelete);
  // 0x11 is bits 0 and 4, ofAllowUndo and ofNoConfimation, so the names written in the text came
  // back as the same set.
  EXPECT_EQ(restored->Flags().Bits(), 0x11);
  ASSERT_EQ(restored->Source()->Count(), 1);
  EXPECT_EQ((*restored->Source())[0], "/tmp/a, b");
}

}  // namespace
}  // namespace quillon
