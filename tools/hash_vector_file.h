// The shared hash vectors file (zil/tests/data/hash_vectors.txt): the hash
// input and hash words of keys of every kind under several hash keys. Its
// writer is tools/hash_vectors.cpp; this header holds what the writer and the
// C++ readers (the key hashing's tests, the C++ tables' tests) share. The
// Rust runtime's test (zil/tests/hash_vectors.rs) reads the same format.
//
// The format, one item per line, fields separated by single spaces:
//   # …                  a comment
//   kinds K1 K2 …        the kinds of key the file holds vectors of, each
//                        one with at least one vector line
//   KIND VALUE INPUT_HEX HASH_KEY SELECT SCALE OFFSET
//                        one vector: VALUE is lowercase hex for text and
//                        bytes, the decimal value for integers, the decimal
//                        scalar for char, true/false for bool; INPUT_HEX is
//                        the hash input; '-' marks no bytes.
// A reader checks every line of a kind it knows, fails on a kind it does not
// know, and so covers every kind the file lists.
#ifndef ZIL_TOOLS_HASH_VECTOR_FILE_H
#define ZIL_TOOLS_HASH_VECTOR_FILE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zil/hashing.h"

namespace zil::hash_vectors {

// The first word of the line that lists the kinds.
inline constexpr const char* kKindsWord = "kinds";

// `bytes` as lowercase hex, or "-" when there are none.
inline std::string hex_of(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

inline std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  return hex_of(bytes.data(), bytes.size());
}

// The bytes of a hex field ("-" for none).
inline std::string bytes_of_hex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A decimal of up to 128 bits, with an optional minus sign, as its two's
// complement: v = v * 10 + digit, in 32-bit pieces so that no wider type is
// needed.
inline U128 parse_decimal(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  std::uint32_t limbs[4] = {0, 0, 0, 0};  // least significant first
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    std::uint64_t carry = static_cast<std::uint64_t>(text[i] - '0');
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t part = static_cast<std::uint64_t>(limb) * 10 + carry;
      limb = static_cast<std::uint32_t>(part);
      carry = part >> 32;
    }
  }
  const U128 m{(static_cast<std::uint64_t>(limbs[1]) << 32) | limbs[0],
               (static_cast<std::uint64_t>(limbs[3]) << 32) | limbs[2]};
  if (!negative) return m;
  return U128{~m.lo + 1, ~m.hi + (m.lo == 0 ? 1 : 0)};
}

// One vector line.
struct Line {
  std::string text;  // the whole line, for messages
  std::string kind, value, input_hex;
  std::uint64_t key = 0;
  Hashes words;
};

// A file as read: the kinds it lists, its vectors, and what is wrong with
// its form (nothing for a good file).
struct File {
  std::vector<std::string> kinds;
  std::vector<Line> lines;
  std::vector<std::string> errors;
};

// The fields of `text` split at single spaces.
inline std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find(' ', begin);
    fields.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) return fields;
    begin = end + 1;
  }
}

inline bool is_decimal(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the file at `path`. Its form is checked here: one kinds line,
// seven single-spaced fields per vector, every vector of a listed kind and
// every listed kind with a vector.
inline File read_file(const std::string& path) {
  File file;
  std::ifstream in(path);
  if (!in.good()) {
    file.errors.push_back("cannot open " + path);
    return file;
  }
  bool listed = false;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> fields = fields_of(text);
    if (fields[0] == kKindsWord) {
      if (listed) file.errors.push_back("a second kinds line: " + text);
      listed = true;
      file.kinds.assign(fields.begin() + 1, fields.end());
      continue;
    }
    if (fields.size() != 7) {
      file.errors.push_back("not seven single-spaced fields: " + text);
      continue;
    }
    if (!is_decimal(fields[3]) || !is_decimal(fields[4]) || !is_decimal(fields[5]) ||
        !is_decimal(fields[6])) {
      file.errors.push_back("malformed line: " + text);
      continue;
    }
    Line line;
    line.text = text;
    line.kind = fields[0];
    line.value = fields[1];
    line.input_hex = fields[2];
    line.key = parse_decimal(fields[3]).lo;
    line.words.select = static_cast<std::uint32_t>(parse_decimal(fields[4]).lo);
    line.words.scale = static_cast<std::uint32_t>(parse_decimal(fields[5]).lo);
    line.words.offset = static_cast<std::uint32_t>(parse_decimal(fields[6]).lo);
    file.lines.push_back(line);
  }
  if (!listed) file.errors.push_back("no kinds line");
  const auto listed_kind = [&](const std::string& kind) {
    return std::find(file.kinds.begin(), file.kinds.end(), kind) != file.kinds.end();
  };
  for (const Line& line : file.lines) {
    if (!listed_kind(line.kind))
      file.errors.push_back("a kind the file does not list: " + line.text);
  }
  for (const std::string& kind : file.kinds) {
    const bool has_vector = std::any_of(file.lines.begin(), file.lines.end(),
                                        [&](const Line& line) { return line.kind == kind; });
    if (!has_vector) file.errors.push_back("no vectors of kind " + kind);
  }
  return file;
}

}  // namespace zil::hash_vectors

#endif  // ZIL_TOOLS_HASH_VECTOR_FILE_H
