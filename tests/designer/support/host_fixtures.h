// What the tests of the designer's window and package host share: answers to its dialogs, and
// a count of what a package left in the editor registry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quillon/designtime/editor_registry.h"
#include "quillon/platform/modules.h"
#include "quillon/vcl/dialogs.h"

namespace quillon::test {

// Records every message box and answers it with `answer`; a file dialog chooses `file_name`
// (cancelled when it is empty).
struct Answers : vcl::DialogService {
  vcl::TModalResult ShowMessage(const std::string& text, vcl::TMsgDlgType, vcl::TMsgDlgButtons,
                                int32_t) override {
    shown.push_back(text);
    return answer;
  }
  bool ShowOpenDialog(vcl::TOpenDialog& dialog) override {
    if (file_name.empty()) return false;
    dialog.SetFileName(file_name);
    return true;
  }
  std::vector<std::string> shown;
  vcl::TModalResult answer = vcl::mrOk;
  std::string file_name;
};

// How many editor bindings name an editor class, component class or type of `module`'s code.
inline size_t BindingsOf(platform::HMODULE module) {
  size_t count = 0;
  for (const designtime::TEditorBinding& b : designtime::PropertyEditorBindings()) {
    const void* parts[] = {b.EditorClass, b.ComponentClass, b.PropertyType};
    for (const void* part : parts)
      if (part && platform::FindHInstance(part) == module) {
        ++count;
        break;
      }
  }
  return count;
}

}  // namespace quillon::test
