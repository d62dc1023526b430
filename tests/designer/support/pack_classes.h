// The pack's classes in a designer test: Trovix5 loaded into the process once, as the designer
// loads it, with every unit's Register run; and a plain form class TForm1 with the demo's
// handlers, so that the plain form reader can read what a designer saved.
#pragma once

#include <string>
#include <vector>

#include "quillon/designtime/palette.h"
#include "quillon/platform/modules.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/object.h"
#include "quillon/rtl/properties.h"
#include "quillon/vcl/forms.h"

namespace quillon::designer::testing {

// A form of class "TForm1" publishing FormShow, Button1Click and ListView1Click.
class PlainForm1 : public vcl::TForm {
  QUILLON_CLASS(PlainForm1)

 public:
  explicit PlainForm1(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {}
  void FormShow(rtl::TObject*) {}
  void Button1Click(rtl::TObject*) {}
  void ListView1Click(rtl::TObject*) {}
};

inline const rtl::TClass& PlainForm1::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<PlainForm1>("TForm1", &vcl::TForm::StaticClass())
                                     .Method("FormShow", &PlainForm1::FormShow)
                                     .Method("Button1Click", &PlainForm1::Button1Click)
                                     .Method("ListView1Click", &PlainForm1::ListView1Click)
                                     .Creatable()
                                     .Build();
  return cls;
}

// Loads Trovix5 (once; it stays until the program ends) and returns the classes it put on the
// palette page "Files".
inline const std::vector<const rtl::TClass*>& PackClasses() {
  static const std::vector<const rtl::TClass*> classes = [] {
    const platform::HMODULE module = platform::LoadPackage(TROVIX5_FILE);
    const platform::TPackageInfoTable* table = platform::GetPackageInfoTable(module);
    for (int32_t i = 0; table && i < table->UnitCount; ++i)
      if (platform::TPackageProc reg = platform::FindUnitRegister(module, table->UnitInfo[i].Name)) reg();
    std::vector<const rtl::TClass*> files;
    for (const designtime::TPalettePage& page : designtime::PalettePages())
      if (page.Name == "Files") files = page.Classes;
    return files;
  }();
  return classes;
}

// The framework's controls a designer offers.
inline std::vector<const rtl::TClass*> StandardClasses() {
  std::vector<const rtl::TClass*> out;
  for (const char* name : {"TLabel", "TEdit", "TButton", "TPanel", "TGroupBox", "TListView"})
    if (const rtl::TClass* cls = rtl::FindClass(name)) out.push_back(cls);
  return out;
}

// The text read by the plain reader into a PlainForm1 and written again.
inline std::string PlainRoundTrip(const std::string& text) {
  rtl::RegisterClass(PlainForm1::StaticClass());
  const std::unique_ptr<rtl::TComponent> form = rtl::CreateComponentFromText(text);
  return rtl::WriteComponentText(*form);
}

}  // namespace quillon::designer::testing
