/*
 * Implements a list of strings in two layers: TStrings builds search, text conversion and
 * assignment on top of Count, Strings, Add and Clear, and TStringList keeps the lines in a vector
 * and checks indexes. Text ends each line with LF, and SetText splits at CR, LF or CR LF, so lines
 * that hold no break themselves survive the round trip.
 */
#include "quillon/rtl/strings.h"

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/properties.h"

namespace quillon::rtl {

const TClass& TStrings::StaticClass() {
  static const TClass cls = ClassBuilder<TStrings>("TStrings", &TPersistent::StaticClass()).Build();
  return cls;
}

const TClass& TStringList::StaticClass() {
  static const TClass cls = ClassBuilder<TStringList>("TStringList", &TStrings::StaticClass()).Build();
  return cls;
}

int32_t TStrings::IndexOf(std::string_view value) const {
  for (int32_t i = 0, n = Count(); i < n; ++i)
    if (SameText(Strings(i), value)) return i;
  return -1;
}

std::string TStrings::Text() const {
  std::string text;
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    text += Strings(i);
    text += '\n';
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  Clear();
  size_t start = 0;
  // A final break adds no empty line, because start then equals the size: "a\n" gives one line,
  // "a\n\n" gives "a" and an empty one.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    Add(std::string(text.substr(start, end - start)));
    // CR LF is one break: in "a\r\nb" end moves from 1 to 2, and the next line starts at 3.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

void TStrings::Assign(const TPersistent* Source) {
  if (Source && Source->Is<TStrings>()) {
    // Without this, Clear would empty the source before it is copied.
    if (Source == this) return;
    const auto& source = static_cast<const TStrings&>(*Source);
    Clear();
    for (int32_t i = 0, n = source.Count(); i < n; ++i) Add(source.Strings(i));
    return;
  }
  // A null source, or one that is not a TStrings, is left to the base class, which throws or asks
  // the source to copy itself.
  TPersistent::Assign(Source);
}

void TStringList::Check(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
}

const std::string& TStringList::Strings(int32_t index) const {
  Check(index);
  return lines_[static_cast<size_t>(index)];
}

void TStringList::Put(int32_t index, std::string value) {
  Check(index);
  lines_[static_cast<size_t>(index)] = std::move(value);
}

int32_t TStringList::Add(std::string value) {
  lines_.push_back(std::move(value));
  return Count() - 1;
}

void TStringList::Insert(int32_t index, std::string value) {
  if (index < 0 || index > Count()) throw EListError::IndexOutOfBounds(index);
  lines_.insert(lines_.begin() + index, std::move(value));
}

void TStringList::Delete(int32_t index) {
  Check(index);
  lines_.erase(lines_.begin() + index);
}

}  // namespace quillon::rtl
