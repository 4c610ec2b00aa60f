// UTF-8 as Rust reads source text and string values: well-formed sequences
// only. The second byte's range rules out overlong forms, surrogates
// (U+D800 to U+DFFF) and values past U+10FFFF, so that a lead byte and its
// second byte decide whether a sequence can be well-formed at all.
#ifndef ZIL_UTF8_H
#define ZIL_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zil::utf8 {

// One decoded character: its scalar value and its length in bytes.
struct Char {
  char32_t value = 0;
  std::uint32_t size = 0;  // 0: no well-formed sequence here
};

// The well-formed sequence that starts at byte `pos` of `text`; size 0 past
// the end, at a byte that cannot start a sequence, and for a truncated,
// overlong or surrogate sequence or one past U+10FFFF.
inline Char decode(std::string_view text, std::size_t pos = 0) {
  if (pos >= text.size()) return {};
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::uint32_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {};
  }
  if (text.size() - pos < size) return {};
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  if (second < low || second > high) return {};
  char32_t value = lead & (0x7F >> size);
  for (std::uint32_t k = 1; k < size; ++k) {
    const auto next = static_cast<unsigned char>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, size};
}

// The offset of the first byte that does not begin a well-formed sequence, or
// text.size() when all of `text` is UTF-8.
inline std::size_t valid_prefix(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::uint32_t size = decode(text, pos).size;
    if (size == 0) return pos;
    pos += size;
  }
  return pos;
}

inline bool is_valid(std::string_view text) { return valid_prefix(text) == text.size(); }

// Appends the encoding of the scalar value `c` (not a surrogate, at most U+10FFFF).
inline void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace zil::utf8

#endif  // ZIL_UTF8_H
