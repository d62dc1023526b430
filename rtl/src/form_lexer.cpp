/*
 * Splits form text into tokens, one for each call of Next, and throws EReadError with the line
 * number at the first thing it cannot read. Next skips blanks, chooses the kind of token from the
 * first character or two, and hands numbers and strings to their own routines. They share one
 * position and one line counter, which a string literal sets back after looking ahead in vain for
 * a '+'. The text is viewed, not copied, so it must outlive the lexer, while tokens own their
 * text.
 */
#include "form_lexer.h"

#include <cctype>
#include <charconv>

#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/format.h"

namespace quillon::rtl::detail {

void FormLexer::Fail(const std::string& what) const {
  throw EReadError(Format("Line %d: %s", {line_, what}));
}

// Lines are counted here alone. That works because no token holds a raw newline: a string fails at
// one, and the blanks between joined pieces are skipped by this method too.
void FormLexer::SkipBlanks() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++pos_;
    } else {
      break;
    }
  }
}

// The caller has checked that a digit or '$' stands at pos_ and has stepped over any minus sign,
// so the first character is read without a bounds check.
Token FormLexer::Number(bool negative) {
  Token t{.Line = line_};
  const size_t start = pos_;
  if (text_[pos_] == '$') {
    ++pos_;
    const size_t digits = pos_;
    while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    uint64_t v = 0;
    auto r = std::from_chars(text_.data() + digits, text_.data() + pos_, v, 16);
    // A lone '$' leaves no digits, and a value wider than 64 bits is a range error; both are
    // refused, as hex has no floating-point fallback.
    if (digits == pos_ || r.ec != std::errc())
      Fail("Invalid number '" + std::string(text_.substr(start, pos_ - start)) + "'");
    t.Kind = TokenKind::Integer;
    // Negated in unsigned arithmetic: -$8000000000000000 is the smallest Int64, not an overflow.
    t.Integer = static_cast<int64_t>(negative ? 0 - v : v);
    t.Float = static_cast<double>(t.Integer);
    return t;
  }
  // This scan only gathers characters, so 1.2.3 gets through it; the conversion below stops before
  // the end of that text and refuses it.
  bool is_float = false;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++pos_;
    } else if (c == '.' || c == 'e' || c == 'E') {
      is_float = true;
      ++pos_;
      if ((c == 'e' || c == 'E') && pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
    } else {
      break;
    }
  }
  std::string digits(text_.substr(start, pos_ - start));
  // The sign goes in before the conversion, because the smallest Int64, -9223372036854775808, has
  // no positive counterpart that could be negated afterwards.
  if (negative) digits.insert(0, 1, '-');
  int64_t v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Whole numbers past the Int64 range are floating-point values (a large date or float
  // property is written so), never integers.
  if (r.ec == std::errc::result_out_of_range && r.ptr == digits.data() + digits.size()) is_float = true;
  if (is_float) {
    double f = 0;
    const auto fr = std::from_chars(digits.data(), digits.data() + digits.size(), f);
    if (fr.ec != std::errc() || fr.ptr != digits.data() + digits.size())
      Fail("Invalid number '" + digits + "'");
    t.Kind = TokenKind::Float;
    t.Float = f;
    return t;
  }
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) Fail("Invalid number '" + digits + "'");
  t.Kind = TokenKind::Integer;
  t.Integer = v;
  t.Float = static_cast<double>(v);
  return t;
}

// Called only at a quote or '#', so at least one piece is read. In 'it''s'#10 the doubled quote
// gives one quote and #10 adds the byte with that decimal code, a newline.
Token FormLexer::StringLiteral() {
  Token t{.Kind = TokenKind::String, .Line = line_};
  // Pieces 'text' and #code follow each other directly; "+" joins pieces across lines.
  for (;;) {
    if (pos_ < text_.size() && text_[pos_] == '\'') {
      ++pos_;
      for (;;) {
        // The run of plain characters up to the next quote, taken at once.
        const size_t run = text_.find_first_of("'\n", pos_);
        if (run == std::string_view::npos || text_[run] == '\n') Fail("Unterminated string");
        t.Text.append(text_.data() + pos_, run - pos_);
        pos_ = run;
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          t.Text += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
    } else if (pos_ < text_.size() && text_[pos_] == '#') {
      ++pos_;
      const size_t start = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      unsigned code = 0;
      auto r = std::from_chars(text_.data() + start, text_.data() + pos_, code);
      if (start == pos_ || r.ec != std::errc() || code > 255) Fail("Invalid character code in string");
      t.Text += static_cast<char>(code);
    } else {
      // A "+" after the piece continues the string on the next line.
      const size_t save = pos_;
      const int save_line = line_;
      SkipBlanks();
      if (pos_ < text_.size() && text_[pos_] == '+') {
        ++pos_;
        SkipBlanks();
        if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) continue;
        Fail("String expected after '+'");
      }
      // No '+' followed, so the blanks are given back. Without resetting line_ as well, the next
      // SkipBlanks would count their newlines a second time.
      pos_ = save;
      line_ = save_line;
      return t;
    }
  }
}

Token FormLexer::Next() {
  SkipBlanks();
  // The position does not move here, so further calls at the end of the text keep giving End.
  if (pos_ >= text_.size()) return Token{.Line = line_};
  const char c = text_[pos_];
  // Identifiers are ASCII whatever the C library's locale, so a text reads alike everywhere.
  auto letter = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_'; };
  if (letter(c)) {
    Token t{.Kind = TokenKind::Identifier, .Line = line_};
    const size_t start = pos_;
    while (pos_ < text_.size() && (letter(text_[pos_]) || (text_[pos_] >= '0' && text_[pos_] <= '9'))) ++pos_;
    t.Text.assign(text_.data() + start, pos_ - start);
    return t;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') return Number(false);
  // A minus without a digit or '$' after it is not among the symbols either, so it ends as an
  // invalid character.
  if (c == '-' && pos_ + 1 < text_.size() &&
      (std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '$')) {
    ++pos_;
    return Number(true);
  }
  if (c == '\'' || c == '#') return StringLiteral();
  if (std::string_view("=:[](),<>{}.+").find(c) != std::string_view::npos) {
    ++pos_;
    return Token{.Kind = TokenKind::Symbol, .Text = std::string(1, c), .Line = line_};
  }
  Fail(Format("Invalid character '%s'", {std::string(1, c)}));
}

}  // namespace quillon::rtl::detail
