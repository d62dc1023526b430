/*
 * Scans stored form text lightly, without creating components, to learn which objects and classes
 * it names and to cut blocks out of it. HeaderOf and ComponentsOf read tokens from a Scanner, so a
 * word such as end inside a quoted text cannot mislead them. BlocksOf goes line by line instead
 * and relies on the form writer's fixed layout. A malformed start gives empty names from HeaderOf
 * but an exception from ComponentsOf.
 */
#include "form_text.h"

#include <cctype>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/object.h"

namespace quillon::designer {
namespace {

// Just enough of the text form format's tokens to find the object blocks: texts, numbers,
// binary data and symbols are stepped over, identifiers are kept.
struct Token {
  enum Kind { kEnd, kIdentifier, kSymbol, kOther } kind = kEnd;
  std::string_view text;
  int line = 1;
};

// Makes one forward pass without copying: tokens are views into the text, which must outlive them.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  Token Next() {
    SkipBlanks();
    Token t;
    // Taken after the blanks and before the token, so binary data spread over several lines
    // reports its first line.
    t.line = line_;
    if (pos_ >= text_.size()) return t;
    const size_t start = pos_;
    const char c = text_[pos_];
    if (IsLetter(c)) {
      while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
      t.kind = Token::kIdentifier;
    } else if (c == '\'' || c == '#') {
      SkipText();
      t.kind = Token::kOther;
    } else if (c == '{') {
      while (pos_ < text_.size() && text_[pos_] != '}') Step();
      if (pos_ < text_.size()) ++pos_;
      t.kind = Token::kOther;
    } else if (IsDigit(c) || c == '$' || c == '-' || c == '+') {
      ++pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
        ++pos_;
      // A lone plus is a symbol; with digits after it, as in +12, it is part of a number.
      t.kind = c == '+' && pos_ == start + 1 ? Token::kSymbol : Token::kOther;
    } else {
      ++pos_;
      t.kind = Token::kSymbol;
    }
    t.text = text_.substr(start, pos_ - start);
    return t;
  }

 private:
  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void Step() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) Step();
  }
  // 'it''s'#13#10'more': quoted pieces and character codes, joined without blanks.
  void SkipText() {
    while (pos_ < text_.size()) {
      if (text_[pos_] == '#') {
        ++pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '$'))
          ++pos_;
      } else if (text_[pos_] == '\'') {
        ++pos_;
        // Stops at a line break, so an unclosed quote cannot swallow the rest of the text. The
        // break is left for SkipBlanks, which counts the line.
        while (pos_ < text_.size() && text_[pos_] != '\n') {
          if (text_[pos_] == '\'') {
            // A doubled quote is a quote character inside the text, so both are stepped over and
            // the piece goes on.
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              pos_ += 2;
              continue;
            }
            break;
          }
          ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '\'') ++pos_;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

bool IsObjectKeyword(const Token& t) {
  return t.kind == Token::kIdentifier &&
         (rtl::SameText(t.text, "object") || rtl::SameText(t.text, "inherited") ||
          rtl::SameText(t.text, "inline"));
}

[[noreturn]] void Fail(int line, const char* what) {
  throw rtl::EReadError(rtl::Format("Line %d: %s", {line, what}));
}

}  // namespace

FormHeader HeaderOf(std::string_view text) {
  Scanner scanner(text);
  FormHeader header;
  const Token keyword = scanner.Next();
  header.Line = keyword.line;
  if (!IsObjectKeyword(keyword)) return header;
  const Token name = scanner.Next();
  if (name.kind != Token::kIdentifier) return header;
  const Token colon = scanner.Next();
  // Without a colon the single identifier is the class, not the name: "object TForm1" gives an
  // empty Name.
  if (colon.kind == Token::kSymbol && colon.text == ":") {
    const Token cls = scanner.Next();
    if (cls.kind != Token::kIdentifier) return header;
    header.Name = std::string(name.text);
    header.ClassName = std::string(cls.text);
  } else {
    header.ClassName = std::string(name.text);
  }
  return header;
}

std::vector<FormHeader> ComponentsOf(std::string_view text) {
  std::vector<FormHeader> components;
  Scanner scanner(text);
  int depth = 0;
  bool any = false;
  Token t = scanner.Next();
  while (t.kind != Token::kEnd) {
    // Also catches a surplus end: it arrives at depth 0 and fails here, so depth does not go below
    // zero.
    if (depth == 0 && !IsObjectKeyword(t)) Fail(t.line, "'object' expected");
    if (IsObjectKeyword(t)) {
      Token name = scanner.Next();
      if (name.kind != Token::kIdentifier) Fail(name.line, "Component name expected");
      // The first identifier is stored as the class and moved to Name if a colon follows. The
      // reference holds until the next component is appended, which happens in a later pass.
      FormHeader& header = components.emplace_back(FormHeader{{}, std::string(name.text), t.line});
      Token next = scanner.Next();
      if (next.kind == Token::kSymbol && next.text == ":") {
        next = scanner.Next();
        if (next.kind != Token::kIdentifier) Fail(next.line, "Class name expected");
        header.Name = std::move(header.ClassName);
        header.ClassName = std::string(next.text);
        next = scanner.Next();
      }
      ++depth;
      any = true;
      // The token read ahead is handed to the next pass, since it may itself be an end or a nested
      // object.
      t = next;
      continue;
    }
    if (t.kind == Token::kIdentifier && rtl::SameText(t.text, "end")) {
      --depth;
      t = scanner.Next();
      continue;
    }
    if (t.kind == Token::kIdentifier && rtl::SameText(t.text, "item")) {
      // A collection item, unless it is a property named so.
      const Token next = scanner.Next();
      // An item is closed by its own end, so it must count as a level. Inside one object, "item
      // Width = 5 end" takes the depth from 1 to 2 and back to 1.
      if (!(next.kind == Token::kSymbol && (next.text == "=" || next.text == "."))) ++depth;
      t = next;
      continue;
    }
    t = scanner.Next();
  }
  if (!any) Fail(t.line, "'object' expected");
  return components;
}

std::string BlocksOf(std::string_view form_text, const std::unordered_set<std::string>& names) {
  std::string out;
  size_t block_indent = std::string_view::npos;  // indentation of the block being copied
  size_t pos = 0;
  while (pos < form_text.size()) {
    size_t end = form_text.find('\n', pos);
    if (end == std::string_view::npos) end = form_text.size();
    const std::string_view line = form_text.substr(pos, end - pos);
    pos = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) continue;
    const std::string_view body = line.substr(indent);
    if (block_indent == std::string_view::npos) {
      if (!body.starts_with("object ")) continue;
      const size_t colon = body.find(':');
      if (colon == std::string_view::npos) continue;
      // The name starts after the 7 characters of "object ". In "object Button1: TButton" the
      // colon is at 14, so 7 characters, Button1, are taken.
      if (!names.count(std::string(body.substr(7, colon - 7)))) continue;
      block_indent = indent;
    }
    // Cutting the block's own indentation keeps the inner one: in a block at 4 blanks, a property
    // at 6 comes out at 2.
    out.append(line.substr(block_indent));
    out += '\n';
    // An end indented deeper belongs to a nested object or item and is copied without closing the
    // block. Named components nested inside are thus copied once, as part of it.
    if (indent == block_indent && body == "end") block_indent = std::string_view::npos;
  }
  return out;
}

}  // namespace quillon::designer
