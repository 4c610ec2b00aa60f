// Rust literals of text and bytes, written the one way every zil tool
// writes them: zil_codegen's table writer (zil_codegen/src/table_text.h) and
// zil-expand's renderer of expansions (zil_macros/lexer/render.cpp). Printable
// text stays as it is; what a reader could not see, or rustc would refuse,
// is escaped.
#ifndef ZIL_RUST_LITERAL_H
#define ZIL_RUST_LITERAL_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zil/utf8.h"

namespace zil::rust_literal {

// Controls, line and paragraph separators, format characters (zero-width and
// bidirectional marks, the byte order mark, tags) and spaces other than
// U+0020: written as \u{…} so that every entry stays on one line, rustc takes
// the literal (it rejects bidirectional controls in literals), and the file
// shows what its keys hold.
inline bool is_hidden(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x061C || c == 0x1680 ||
         c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// The escape of `c` inside a text or character literal closed by `quote`,
// or nothing when it is written as is. Required: the backslash, the closing
// quote, a carriage return (a bare one is not allowed in a literal) and the
// bidirectional controls (rustc rejects them in literals); the other hidden
// characters are escaped too.
inline std::optional<std::string> text_escape(char32_t c, char quote) {
  switch (c) {
    case '\\':
      return std::string("\\\\");
    case '\n':
      return std::string("\\n");
    case '\r':
      return std::string("\\r");
    case '\t':
      return std::string("\\t");
    case '\0':
      return std::string("\\0");
    case '"':
    case '\'':
      if (static_cast<char32_t>(quote) == c) return std::string("\\") + quote;
      return std::nullopt;
    default:
      break;
  }
  if (!is_hidden(c)) return std::nullopt;
  char digits[8];
  const std::to_chars_result hex =
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(c), 16);
  return "\\u{" + std::string(digits, hex.ptr) + "}";
}

// Printable ASCII that no literal escapes.
inline bool is_plain_ascii(char c) {
  return c >= ' ' && c <= '~' && c != '"' && c != '\'' && c != '\\';
}

// Appends `text` (well-formed UTF-8) between `quote`s, copying the runs that
// need no escape whole.
inline void append_quoted(std::string& out, std::string_view text, char quote) {
  out += quote;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (is_plain_ascii(text[i])) {
      ++i;
      continue;
    }
    const utf8::Char c = utf8::decode(text, i);
    // A byte that is not UTF-8 (never in a text key) is copied as is.
    const std::size_t length = c.size == 0 ? 1 : c.size;
    const std::optional<std::string> escape =
        c.size == 0 ? std::nullopt : text_escape(c.value, quote);
    if (escape) {
      out.append(text.substr(run, i - run));
      out += *escape;
      run = i + length;
    }
    i += length;
  }
  out.append(text.substr(run));
  out += quote;
}

inline void append_string_literal(std::string& out, std::string_view text) {
  append_quoted(out, text, '"');
}

inline std::string string_literal(std::string_view text) {
  std::string out;
  append_string_literal(out, text);
  return out;
}

// b"…": printable ASCII as is, the usual named escapes, every other byte as \xNN.
inline void append_byte_string(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "b\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (byte >= ' ' && byte <= '~') {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  out += '"';
}

}  // namespace zil::rust_literal

#endif  // ZIL_RUST_LITERAL_H
