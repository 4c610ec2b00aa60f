// Decodes HTML character references in its arguments and prints the result.
//
//   $ cpp-entities 'caf&eacute; &amp; cr&egrave;me &#x263A;'
//   café & crème ☺
//
// The 2 125 reference names live in a constexpr zil::table::Map that CMake's
// zil_add_table generates from entities.tsv at build time (legacy.txt gives
// the names that may go without `;`), so a lookup is one hash and no search.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "zil_tables/html/entities.h"
#include "zil_tables/html/legacy.h"

namespace {

// A lookup that runs while the program compiles.
static_assert(html::entities.at("amp") == "&");
static_assert(html::legacy.contains("eacute") && !html::legacy.contains("hellip"));

// Longest name in the table; no reference can be longer.
constexpr std::size_t kLongestName = 31;

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int digit_value(char c, int radix) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A decoded reference: its text and how many bytes after the `&` it covers.
struct Decoded {
  std::string text;
  std::size_t used = 0;
};

// `name ";"` for any name in the table, or a legacy name alone: the
// longest legacy name that starts the letters after `&`, as browsers do
// (`&notit;` reads as `¬it;`).
std::optional<Decoded> named(std::string_view after) {
  std::size_t run = 0;
  while (run < after.size() && run < kLongestName && is_alnum(after[run])) ++run;
  if (run < after.size() && after[run] == ';') {
    const auto entry = html::entities.find(after.substr(0, run));
    if (entry != html::entities.end()) return Decoded{std::string(entry->value), run + 1};
  }
  for (std::size_t length = run; length > 0; --length) {
    const std::string_view name = after.substr(0, length);
    if (!html::legacy.contains(name)) continue;
    const bool semicolon = length < after.size() && after[length] == ';';
    return Decoded{std::string(html::entities.at(name)), length + (semicolon ? 1 : 0)};
  }
  return std::nullopt;
}

// `digits [";"]` after `&#`, or `("x" | "X") hexdigits [";"]`; a number that
// is no character gives U+FFFD.
std::optional<Decoded> numeric(std::string_view number) {
  const bool hex = !number.empty() && (number[0] == 'x' || number[0] == 'X');
  const int radix = hex ? 16 : 10;
  std::size_t i = hex ? 1 : 0;
  const std::size_t digits_at = i;
  std::uint32_t code = 0;
  bool too_large = false;
  for (; i < number.size() && digit_value(number[i], radix) >= 0; ++i) {
    code = code * radix + static_cast<std::uint32_t>(digit_value(number[i], radix));
    if (code > 0x10FFFF) too_large = true;
    if (too_large) code = 0x110000;  // keeps the value from wrapping
  }
  if (i == digits_at) return std::nullopt;
  const bool valid = !too_large && code != 0 && !(code >= 0xD800 && code <= 0xDFFF);
  Decoded decoded;
  append_utf8(decoded.text, valid ? code : 0xFFFD);
  decoded.used = i + (i < number.size() && number[i] == ';' ? 1 : 0);
  return decoded;
}

// Replaces every character reference in `text` by the text it stands for;
// anything else, such as a lone `&`, is kept as is.
std::string decode(std::string_view text) {
  std::string out;
  while (true) {
    const std::size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) return out;
    const std::string_view after = text.substr(amp + 1);
    std::optional<Decoded> decoded;
    if (!after.empty() && after[0] == '#') {
      decoded = numeric(after.substr(1));
      if (decoded) ++decoded->used;
    } else {
      decoded = named(after);
    }
    if (!decoded) {
      out += '&';
      text = after;
      continue;
    }
    out += decoded->text;
    text = after.substr(decoded->used);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += decode(argv[i]);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}
