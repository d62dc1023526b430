// libFuzzer target for the text form reader and writer (fuzz/run.sh builds and runs it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "sample_components.h"

using namespace quillon::rtl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (sample::RegisterSampleClasses(), true);
  (void)registered;
  sample::Log().clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sample::TSampleForm form(nullptr);
  try {
    ReadComponentText(form, text);
  } catch (const Exception&) {
    if (form.ComponentCount() != 0) abort();  // a failed read leaves nothing behind
    return 0;
  }
  for (int32_t i = 0; i < form.ComponentCount(); ++i) {
    // Its writer fails on purpose, so a form holding one cannot make a round trip.
    if (form.Components(i)->Is<sample::TFailingWidget>()) return 0;
    if (auto* w = dynamic_cast<sample::TSampleWidget*>(form.Components(i))) (void)DateTimeToStr(w->When());
  }
  const std::string written = WriteComponentText(form);
  sample::TSampleForm copy(nullptr);
  try {
    ReadComponentText(copy, written);
  } catch (const Exception& e) {
    std::fprintf(stderr, "written text does not read back: %s\n%s\n", e.what(), written.c_str());
    abort();
  }
  // The copy need not write the same text again: an empty string is left out as the
  // framework's rule says, and a sample sub-object starts with a name of its own ("Sans").
  (void)WriteComponentText(copy);
  return 0;
}
