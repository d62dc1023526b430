// Tokens of the text form format, with the line each starts on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::rtl::detail {

enum class TokenKind { End, Identifier, Integer, Float, String, Symbol };

struct Token {
  TokenKind Kind = TokenKind::End;
  std::string Text;     // identifier, string contents, or the symbol character
  int64_t Integer = 0;  // Integer
  double Float = 0;     // Float (and Integer)
  int Line = 1;
};

class FormLexer {
 public:
  explicit FormLexer(std::string_view text) : text_(text) {}
  // The next token; fails with EReadError on malformed text.
  Token Next();
  int Line() const { return line_; }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  void SkipBlanks();
  Token Number(bool negative);
  Token StringLiteral();

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace quillon::rtl::detail
