// How the tool writes a name that holds more than printable text: control characters (which
// could send escape sequences to a terminal), invalid UTF-8, or the separators of its own
// output formats.
#pragma once

#include <string>
#include <string_view>

namespace quillon::cli {

// True when `name` holds a control character (C0, DEL or C1) or is not valid UTF-8.
bool NeedsEscaping(std::string_view name);

// The name as a shell word in the style of GNU ls on a terminal: unchanged when it needs no
// escaping, else quoted with each unprintable byte as $'\n' or $'\ooo':
// "new\nline.txt" gives 'new'$'\n''line.txt'. Pasted into a shell, it names the file again.
std::string ShellQuoted(std::string_view name);

// A name as a message shows it: in single quotes, or as ShellQuoted gives it when it needs
// escaping, so that a message can never carry a control character to the terminal.
std::string Quoted(std::string_view name);

// A message's text with every character that is not printable (a control character, or a
// byte that is not UTF-8) as a C escape (\n, \033) and all else as it stands, backslashes
// too: a name that a message carries from elsewhere, such as one inside a component's reason
// ("cannot find 'x': ..."), can then never reach a terminal as a control.
std::string Printable(std::string_view text);

// A field of a record whose fields are separated by TABs and ended by a newline: a backslash,
// a TAB, a newline, a carriage return and every other C0 control or DEL as a C escape (\\, \t,
// \n, \r, \ooo), so that a record stays one line of fields. With `for_terminal`, C1 controls
// and bytes that are not valid UTF-8 become \ooo as well. Where the backslash is the path
// delimiter (Windows, whose names hold no control character), it is written as it is.
std::string FieldEscaped(std::string_view field, bool for_terminal);
// True when FieldEscaped gives `field` unchanged: printable ASCII (without a backslash, unless
// it is the path delimiter).
bool FieldIsPlain(std::string_view field);

// A text in double quotes as C writes a string: a quote as \", a backslash as \\, control
// characters and bytes that are not UTF-8 as \n, \t or \ooo, so that the text's end is never
// in doubt and nothing raw reaches a terminal.
std::string TextQuoted(std::string_view text);

// A name on a line of a checksum list, as sha256sum writes it: a backslash as \\, a newline as
// \n and a carriage return as \r; `escaped` tells whether anything changed, so that the line
// can begin with the backslash that marks an escaped name. Where the backslash is the path
// delimiter, a name without a newline or carriage return (every name Windows gives) is left
// as it is, unmarked.
std::string ChecksumEscaped(std::string_view name, bool& escaped);

}  // namespace quillon::cli
