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

// The owner's list by name, as Components reads it.
std::string ListOf(const TComponent& owner) {
  std::string names;
  for (int32_t i = 0; i < owner.ComponentCount(); ++i) names += owner.Components(i)->Name() + " ";
  return names;
}

// Components leave their owner's list in any order, and the rest keep theirs, whether the list is read
// between the removals or only after them; a component added later comes last.
TEST(TComponent, ComponentsLeaveTheOwnersListInAnyOrder) {
  struct Case {
    std::vector<int> freed;  // by their place at the start
    const char* left;
  };
  const std::vector<Case> cases = {
      {{5, 4, 3}, "C0 C1 C2 "},  // last first, as an owner frees them
      {{0, 1, 2}, "C3 C4 C5 "},  // first first
      {{2, 3}, "C0 C1 C4 C5 "},  // from the middle
      {{1, 3, 5, 0}, "C2 C4 "},  // every other one, then the first
      {{4, 2, 5}, "C0 C1 C3 "},  // the last after holes before it
      {{0, 1, 2, 3, 4, 5}, ""},  // all of them
  };
  for (const bool read_between : {false, true}) {
    for (const Case& c : cases) {
      int live = 0;
      TComponent owner(nullptr);
      std::vector<TComponent*> made;
      for (int i = 0; i < 6; ++i) {
        made.push_back(new TCounted(&owner, live));
        made.back()->SetName("C" + std::to_string(i));
      }
      for (int i : c.freed) {
        delete made[static_cast<size_t>(i)];
        if (read_between) ListOf(owner);
      }
      EXPECT_EQ(ListOf(owner), c.left) << read_between;
      EXPECT_EQ(owner.FindComponent("C" + std::to_string(c.freed.front())), nullptr);
      EXPECT_EQ(live, 6 - static_cast<int>(c.freed.size()));
      (new TComponent(&owner))->SetName("New");
      owner.SetDesigning(true);  // reaches each one left, past the holes
      EXPECT_EQ(ListOf(owner), c.left + std::string("New ")) << read_between;
      EXPECT_TRUE(owner.Components(owner.ComponentCount() - 1)->Designing());
      EXPECT_EQ(owner.FindComponent("C5") != nullptr, std::string(c.left).find("C5") != std::string::npos);
    }
  }
}

// While an owner frees its components, last first, each one being freed sees in the owner's list, and
// finds by name, just those still to be freed; one that frees a sibling in its destructor takes that sibling
// out of the list, wherever it stands, and the owner goes on with the rest.
TEST(TComponent, AnOwnerFreesLastFirstAndCopesWithSiblingsFreedOnTheWay) {
  class TWatcher : public TComponent {
   public:
    TWatcher(TComponent* owner, const char* name, std::string& seen) : TComponent(owner), seen_(seen) {
      SetName(name);
    }
    ~TWatcher() override {
      delete also_free_;
      const std::string list = ListOf(*Owner());
      seen_ += Name() + ": " + list + "| ";
      std::string found;  // by name, as the list has them
      for (const char* name : {"A", "B", "C", "D"})
        if (Owner()->FindComponent(name)) found += std::string(name) + " ";
      EXPECT_EQ(found, list) << Name();
    }
    TComponent* also_free_ = nullptr;

   private:
    std::string& seen_;
  };
  struct Case {
    int freer, freed;  // one frees the other in its destructor; -1 for none
    int by_hand;       // freed before the owner, or -1
    const char* seen;
  };
  const std::vector<Case> cases = {
      {-1, -1, -1, "D: A B C D | C: A B C | B: A B | A: A | "},
      {3, 0, -1, "A: A B C D | D: B C D | C: B C | B: B | "},  // the first, which the owner frees last
      {2, 1, -1, "D: A B C D | B: A B C | C: A C | A: A | "},  // the one the owner frees next
      {1, 3, 1, "D: A B C D | B: A B C | C: A C | A: A | "},   // a later one, freed by hand
      {-1, -1, 2, "C: A B C D | D: A B D | B: A B | A: A | "},
  };
  for (const Case& c : cases) {
    std::string seen;
    {
      TComponent owner(nullptr);
      std::vector<TWatcher*> made;
      for (const char* name : {"A", "B", "C", "D"}) made.push_back(new TWatcher(&owner, name, seen));
      if (c.freer >= 0) made[static_cast<size_t>(c.freer)]->also_free_ = made[static_cast<size_t>(c.freed)];
      if (c.by_hand >= 0) delete made[static_cast<size_t>(c.by_hand)];
    }
    EXPECT_EQ(seen, c.seen) << c.freer << " frees " << c.freed << ", by hand " << c.by_hand;
  }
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
