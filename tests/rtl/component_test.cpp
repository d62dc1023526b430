#include <gtest/gtest.h>

#include "quillon/rtl/exceptions.h"
#include "support/sample_components.h"

namespace sample {
namespace {

// Counts live instances, to see who frees what.
class TCounted : public TComponent {
 public:
  explicit TCounted(TComponent* owner, int& live) : TComponent(owner), live_(live) { ++live_; }
  ~TCounted() override { --live_; }

 private:
  int& live_;
};

TEST(TComponent, OwnerFreesWhatItOwns) {
  int live = 0;
  {
    TComponent owner(nullptr);
    auto* a = new TCounted(&owner, live);
    new TCounted(a, live);  // owned by a, freed with it
    auto* c = new TCounted(&owner, live);
    EXPECT_EQ(owner.ComponentCount(), 2);
    delete c;  // an early delete leaves the owner
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

TEST(TComponent, NamesAreUniqueAmongSiblings) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Button1");
  EXPECT_EQ(owner.FindComponent("BUTTON1"), a);
  try {
    b->SetName("button1");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "A component named button1 already exists");
  }
  EXPECT_EQ(b->Name(), "");
  // Names are found by an index: it follows renames (the letter case too), clearing and freeing.
  a->SetName("BUTTON1");
  EXPECT_EQ(owner.FindComponent("button1"), a);
  a->SetName("Other");
  EXPECT_EQ(owner.FindComponent("Button1"), nullptr);
  b->SetName("Button1");
  EXPECT_EQ(owner.FindComponent("button1"), b);
  EXPECT_EQ(owner.FindComponent("other"), a);
  a->SetName("");
  EXPECT_EQ(owner.FindComponent("Other"), nullptr);
  delete b;
  EXPECT_EQ(owner.FindComponent("Button1"), nullptr);
  a->SetName("Button1");  // free again
  EXPECT_EQ(owner.FindComponent("button1"), a);
}

TEST(TComponent, NamesAreIdentifiersSoStoredFormsReadBack) {
  TComponent c(nullptr);
  for (const char* good : {"Button1", "_x", "a_1", ""}) {
    c.SetName(good);
    EXPECT_EQ(c.Name(), good);
  }
  c.SetName("Kept");
  for (const char* bad : {"a b", "1x", "x-y", "x.y", "\xc3\xa4", "a\nb"}) {
    try {
      c.SetName(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Component name \"") + bad + "\" is not a valid identifier");
    }
    EXPECT_EQ(c.Name(), "Kept");
  }
}

TEST(TComponent, DesigningReachesOwnedComponentsAndNewOnes) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  owner.SetDesigning(true);
  auto* b = new TComponent(&owner);
  EXPECT_TRUE(a->Designing());
  EXPECT_TRUE(b->Designing());
}

TEST(TPersistent, AssignFallsBackToTheSourcesAssignTo) {
  TSampleFont font;
  TStringList list;
  try {
    font.Assign(&list);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TSampleFont");
  }
  try {
    font.Assign(nullptr);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TSampleFont");
  }
}

TEST(TClass, ListsPublishedPropertiesInDeclarationOrder) {
  const TClass& cls = TSampleWidget::StaticClass();
  std::string names;
  for (const TPropInfo* p : cls.Properties()) names += p->Name + " ";
  EXPECT_EQ(
      names,
      "Name Tag Caption Count Mask Big Enabled When Shape Shapes Color Lines Font Columns Buddy OnClick ");
  EXPECT_TRUE(cls.InheritsFrom(TComponent::StaticClass()));
  EXPECT_EQ(cls.FindProperty("count")->Type->Name, "Integer");
  EXPECT_EQ(cls.FindProperty("Mask")->Type->Name, "Cardinal");
  EXPECT_EQ(cls.FindProperty("When")->Type->Name, "TDateTime");
  EXPECT_EQ(cls.FindProperty("Shape")->Type->Names.size(), 3u);
  EXPECT_EQ(cls.FindProperty("missing"), nullptr);
}

}  // namespace
}  // namespace sample
