// Stored forms in the framework's text form format, and the class registry that the
// reader creates components from.
//
//   object Form1: TForm1
//     Caption = 'Demo'
//     Font.Height = -11
//     object FindFiles1: TFindFiles
//       FileMask = '*.txt'
//       FileNames.Strings = (
//         'a'
//         'b')
//     end
//   end
//
// Values: integers (decimal or $hex), floating-point numbers, strings ('it''s', #13 char
// codes, pieces joined by +), identifiers (enumeration members, True/False, symbolic
// integer constants, event handler names, component references), sets [a, b], string lists
// ( 'a' 'b' ) and collections <item ... end>.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/rtl/component.h"
#include "quillon/rtl_export.h"

namespace quillon::rtl {

// Makes `cls` creatable by name from stored forms. Registering a class twice is harmless.
QUILLON_RTL_EXPORT void RegisterClass(const TClass& cls);
QUILLON_RTL_EXPORT void RegisterClasses(std::initializer_list<const TClass*> classes);
// Forgets every registered class for which `remove` says true (a package being unloaded).
QUILLON_RTL_EXPORT void UnregisterClassesIf(const std::function<bool(const TClass&)>& remove);
// The registered class named `name` (letter case ignored), or nullptr.
QUILLON_RTL_EXPORT const TClass* FindClass(std::string_view name);

// Reads a stored form into `root`, whose class must be the one the text names. Every
// nested object is created by its registered class with `root` as owner, gets the
// reading and loading flags, its stored properties through their writers in the order of
// the text, and loses the reading flag; at the end every component read (root first) gets
// Loaded(). Event properties are bound to root's published methods by name; a reference to
// a component that the text declares later is stored once the whole text has been read.
// Fails with EReadError naming the line ("Line 3: Property Foo does not exist"); then the
// components created by this read are freed again and the flags of root are cleared.
QUILLON_RTL_EXPORT void ReadComponentText(TComponent& root, std::string_view text);
// Creates the root from its registered class, owned by `owner`, and reads the text into it.
QUILLON_RTL_EXPORT std::unique_ptr<TComponent> CreateComponentFromText(std::string_view text,
                                                                       TComponent* owner = nullptr);

// Writes `root` and the components it owns as a stored form. Every published property is
// written in declaration order unless it holds its declared default; where none is
// declared, ordinal and set properties always, strings when not empty, floating-point
// numbers and dates when not 0.0, sub-objects by their own properties, string lists when
// not empty, collections always, events when a stored form named their handler.
QUILLON_RTL_EXPORT std::string WriteComponentText(const TComponent& root);

}  // namespace quillon::rtl
