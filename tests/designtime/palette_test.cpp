/*
 * Fills the component palette through its free registration functions and compares the result as
 * text. Layout turns each page into one string, so a single comparison covers page order, class
 * order and duplicates. The palette is shared by the whole process, so the test ends by emptying
 * it.
 */
#include <gtest/gtest.h>

#include "quillon/designtime/palette.h"
#include "quillon/rtl/form_stream.h"
#include "support/sample_components.h"

namespace {

using namespace quillon::designtime;
using namespace sample;

std::vector<std::string> Layout() {
  std::vector<std::string> out;
  for (const TPalettePage& page : PalettePages()) {
    std::string line = page.Name + ":";
    for (const TClass* c : page.Classes) line += " " + std::string(c->ClassName());
    out.push_back(line);
  }
  return out;
}

TEST(Palette, PagesInOrderFirstNamedClassesInListOrderFirstPlaceKept) {
  const TClass& widget = TSampleWidget::StaticClass();
  const TClass& form = TSampleForm::StaticClass();
  const TClass& font = TSampleFont::StaticClass();
  const TClass& failing = TFailingWidget::StaticClass();
  RegisterComponents("Samples", {&widget, &form});
  RegisterComponents("Other", {&failing});
  RegisterComponents("Samples", {&font, &widget});  // widget stays first
  RegisterComponents("Other", {&widget});           // and stays on Samples
  EXPECT_EQ(Layout(), (std::vector<std::string>{"Samples: TSampleWidget TSampleForm TSampleFont",
                                                "Other: TFailingWidget"}));
  // The form reader knows them now.
  EXPECT_EQ(quillon::rtl::FindClass("TFailingWidget"), &failing);

  // Other held just TFailingWidget, so removing that class takes the page away too; Samples loses
  // TSampleFont and keeps the order of the rest.
  UnregisterPaletteClassesIf([&](const TClass& c) { return &c == &failing || &c == &font; });
  EXPECT_EQ(Layout(), (std::vector<std::string>{"Samples: TSampleWidget TSampleForm"}));
  // A predicate that accepts every class leaves no pages, not empty ones.
  UnregisterPaletteClassesIf([](const TClass&) { return true; });
  EXPECT_TRUE(PalettePages().empty());
}

}  // namespace
