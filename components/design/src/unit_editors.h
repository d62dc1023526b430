// What the units' About and file-name editors share: each unit has classes of its own, as
// the designer names them, and they differ only in the version text.
#pragma once

#include <string>
#include <string_view>

#include "quillon/designtime/property_editor.h"

namespace quillon::design {

inline constexpr std::string_view kPalettePage = "Files";

// The version templates: the class name goes in for "%s".
inline constexpr std::string_view kVersion10 =
    "%s v1.0\n\rby Vantrel\n\r\n\remail: quillon@example.org\n\rweb: https://www.example.org/quillon";
inline constexpr std::string_view kVersion15 =
    "%s v1.5\n\rby Vantrel\n\r\n\remail: quillon@example.org\n\rweb: https://www.example.org/quillon";

// The version template with the class name of the first selected component.
std::string VersionMessage(std::string_view version_template, const designtime::TPropertyEditor& editor);

// The About editor: the dialog and read-only members (0x44), "About...", and an information
// box with the version message and one OK button.
designtime::TPropertyAttributes AboutAttributes();
inline constexpr std::string_view kAboutValue = "About...";
void ShowVersionMessage(std::string_view version_template, const designtime::TPropertyEditor& editor);

// The file-name editor: the dialog and auto-update members (0x14), and the file-open dialog
// started at the current value ("*.*" when empty) with the one filter "All Files |*.*"; a
// confirmed file goes to every selected component, a cancel changes nothing.
designtime::TPropertyAttributes FileNameAttributes();
void EditFileName(designtime::TPropertyEditor& editor);

}  // namespace quillon::design
