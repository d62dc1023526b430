#include "name_escaping.h"

#include <cstdint>

#include "quillon/rtl/path_syntax.h"

namespace quillon::cli {
namespace {

// Where "\" is the path delimiter (Windows), every path holds it, and no name the system gives
// holds a control character: a backslash is written as it is, so a path reads as the user
// types it.
bool BackslashIsDelimiter() {
  return rtl::PathDelim() == '\\';
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when the bytes there are not
// a valid sequence (a stray continuation byte, a truncated, overlong or surrogate form).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code_point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    return 0;
  return length;
}

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Appends `byte` as a C escape: \t, \n and the like where there is one, else \ooo.
void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// Calls `visit(bytes, printable)` for each code point of `text`, or for each byte of an
// invalid sequence (never printable).
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point;
    const std::size_t length = DecodeUtf8(text, at, code_point);
    if (length == 0) {
      visit(text.substr(at, 1), false);
      ++at;
    } else {
      visit(text.substr(at, length), !IsControl(code_point));
      at += length;
    }
  }
}

}  // namespace

bool NeedsEscaping(std::string_view name) {
  bool needs = false;
  ForEachCharacter(name, [&](std::string_view, bool printable) { needs = needs || !printable; });
  return needs;
}

std::string ShellQuoted(std::string_view name) {
  if (!NeedsEscaping(name)) return std::string(name);
  // Runs of printable text in '...', runs of the rest in $'...', side by side.
  std::string out;
  enum { kNone, kQuoted, kEscaped } open = kNone;
  ForEachCharacter(name, [&](std::string_view bytes, bool printable) {
    if (printable) {
      if (open != kQuoted) out += open == kEscaped ? "''" : "'";
      open = kQuoted;
      if (bytes == "'")
        out += "'\\''";
      else
        out += bytes;
    } else {
      if (open != kEscaped) out += open == kQuoted ? "'$'" : "$'";
      open = kEscaped;
      for (const char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
    }
  });
  out += '\'';
  return out;
}

std::string Quoted(std::string_view name) {
  return NeedsEscaping(name) ? ShellQuoted(name) : "'" + std::string(name) + "'";
}

std::string Printable(std::string_view text) {
  if (!NeedsEscaping(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  ForEachCharacter(text, [&](std::string_view bytes, bool printable) {
    if (printable)
      out += bytes;
    else
      for (const char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
  });
  return out;
}

std::string FieldEscaped(std::string_view field, bool for_terminal) {
  std::string out;
  out.reserve(field.size());
  const bool escape_backslash = !BackslashIsDelimiter();
  ForEachCharacter(field, [&](std::string_view bytes, bool printable) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const bool c0_or_del = bytes.size() == 1 && (first < 0x20 || first == 0x7F);
    if (bytes == "\\")
      out += escape_backslash ? "\\\\" : "\\";
    else if (c0_or_del || (for_terminal && !printable))
      for (const char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
    else
      out += bytes;
  });
  return out;
}

bool FieldIsPlain(std::string_view field) {
  const bool escape_backslash = !BackslashIsDelimiter();
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || (byte == '\\' && escape_backslash)) return false;
  }
  return true;
}

std::string TextQuoted(std::string_view text) {
  std::string out = "\"";
  ForEachCharacter(text, [&](std::string_view bytes, bool printable) {
    if (bytes == "\"" || bytes == "\\") {
      out += '\\';
      out += bytes;
    } else if (!printable) {
      for (const char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
    } else {
      out += bytes;
    }
  });
  return out + '"';
}

std::string ChecksumEscaped(std::string_view name, bool& escaped) {
  escaped = false;
  // An unmarked line is read as it stands: backslashes need escaping only beside what does.
  if (BackslashIsDelimiter() && name.find_first_of("\n\r") == std::string_view::npos)
    return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '\\' || c == '\n' || c == '\r') {
      escaped = true;
      out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillon::cli
