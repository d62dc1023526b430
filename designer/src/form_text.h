// What the designer needs to know of a stored form's text before the form reader reads it, and
// the blocks of single components cut out of a text the form writer wrote.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillon::designer {

// The first "object Name: TClass" line of a text. Empty names when the text does not begin so.
struct FormHeader {
  std::string Name;
  std::string ClassName;
  int Line = 1;
};
FormHeader HeaderOf(std::string_view text);

// The components a text of object blocks declares, nested ones too, in text order (Name empty
// for "object TClass"). Fails with EReadError naming the line when the text holds anything but
// object blocks at its top level (a property outside every object, text after a block's "end"),
// or none at all.
std::vector<FormHeader> ComponentsOf(std::string_view text);

// From `form_text`, a whole form as the form writer writes it (each level indented by two more
// blanks), the block of every component named in `names` that lies in no other such block,
// in text order and indented as a top-level block.
std::string BlocksOf(std::string_view form_text, const std::unordered_set<std::string>& names);

}  // namespace quillon::designer
