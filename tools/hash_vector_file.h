// The shared hash vectors files: zil/tests/data/hash_vectors.txt (the hash
// input and SipHash words of keys of every kind under several hash keys)
// and zil/tests/data/fast_hash_vectors.txt (the same inputs' fast hash under
// several seeds). Their writers are tools/hash_vectors.cpp and
// tools/fast_hash_vectors.cpp; this header holds what the writers and the
// C++ readers (the key hashing's tests, the C++ tables' tests) share. The
// Rust runtime's tests (zil/tests/hash_vectors.rs, fast_hash_vectors.rs)
// read the same formats.
//
// The format, one item per line, fields separated by single spaces:
//   # …                  a comment
//   kinds K1 K2 …        the kinds of key the file holds vectors of, each
//                        one with at least one vector line
//   and the vector lines, in hash_vectors.txt
//   KIND VALUE INPUT_HEX HASH_KEY SELECT SCALE OFFSET
//                        VALUE is lowercase hex for text and bytes, the
//                        decimal value for integers, the decimal scalar
//                        for char, true/false for bool; INPUT_HEX is the
//                        hash input; '-' marks no bytes;
//   and in fast_hash_vectors.txt
//   KIND INPUT_HEX SEED HASH
//                        SEED in decimal, HASH the 64-bit fast hash in 16
//                        lowercase hex digits.
// A reader checks every line of a kind it knows, fails on a kind it does not
// know, and so covers every kind the file lists.
#ifndef ZIL_TOOLS_HASH_VECTOR_FILE_H
#define ZIL_TOOLS_HASH_VECTOR_FILE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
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

inline bool is_hex(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// The kinds line of a writer: "kinds" and the kinds' names.
inline std::string kinds_line(const std::vector<std::string>& kinds) {
  std::string line = kKindsWord;
  for (const std::string& kind : kinds) line += " " + kind;
  return line;
}

// A file's lines as read, before their fields are parsed: the kinds it
// lists, each vector line split into its fields, and what is wrong with its
// form (nothing for a good file).
struct Records {
  std::vector<std::string> kinds;
  std::vector<std::string> texts;                // each vector line whole, for messages
  std::vector<std::vector<std::string>> fields;  // its fields; fields[i][0] is the kind
  std::vector<std::string> errors;
};

// Reads the file at `path`, whose vector lines have `count` fields. Its
// form is checked here: one kinds line, `count` single-spaced fields per
// vector, every vector of a listed kind and every listed kind with a vector.
inline Records read_records(const std::string& path, std::size_t count) {
  Records file;
  std::ifstream in(path);
  if (!in.good()) {
    file.errors.push_back("cannot open " + path);
    return file;
  }
  bool listed = false;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields = fields_of(text);
    if (fields[0] == kKindsWord) {
      if (listed) file.errors.push_back("a second kinds line: " + text);
      listed = true;
      file.kinds.assign(fields.begin() + 1, fields.end());
      continue;
    }
    if (fields.size() != count) {
      file.errors.push_back("not " + std::to_string(count) + " single-spaced fields: " + text);
      continue;
    }
    file.texts.push_back(text);
    file.fields.push_back(std::move(fields));
  }
  if (!listed) file.errors.push_back("no kinds line");
  const auto listed_kind = [&](const std::string& kind) {
    return std::find(file.kinds.begin(), file.kinds.end(), kind) != file.kinds.end();
  };
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    if (!listed_kind(file.fields[i][0]))
      file.errors.push_back("a kind the file does not list: " + file.texts[i]);
  }
  for (const std::string& kind : file.kinds) {
    const bool has_vector =
        std::any_of(file.fields.begin(), file.fields.end(),
                    [&](const std::vector<std::string>& fields) { return fields[0] == kind; });
    if (!has_vector) file.errors.push_back("no vectors of kind " + kind);
  }
  return file;
}

// A file as read: the kinds it lists, its vectors, and what is wrong with
// its form (nothing for a good file).
template <class VectorLine>
struct VectorFile {
  std::vector<std::string> kinds;
  std::vector<VectorLine> lines;
  std::vector<std::string> errors;
};

// Reads the file at `path` with the checks of read_records; `parse` gives a
// line's vector from its fields, or nothing for a malformed line.
template <class VectorLine, class Parse>
VectorFile<VectorLine> read_vectors(const std::string& path, std::size_t count, Parse parse) {
  Records records = read_records(path, count);
  VectorFile<VectorLine> file{std::move(records.kinds), {}, std::move(records.errors)};
  for (std::size_t i = 0; i < records.fields.size(); ++i) {
    std::optional<VectorLine> line = parse(records.fields[i]);
    if (!line) {
      file.errors.push_back("malformed line: " + records.texts[i]);
      continue;
    }
    line->text = records.texts[i];
    file.lines.push_back(std::move(*line));
  }
  return file;
}

// One vector line of hash_vectors.txt.
struct Line {
  std::string text;  // the whole line, for messages
  std::string kind, value, input_hex;
  std::uint64_t key = 0;
  Hashes words;
};
using File = VectorFile<Line>;

// Reads hash_vectors.txt at `path`: decimal hash keys and words.
inline File read_file(const std::string& path) {
  return read_vectors<Line>(path, 7, [](const std::vector<std::string>& fields) {
    std::optional<Line> line;
    if (!is_decimal(fields[3]) || !is_decimal(fields[4]) || !is_decimal(fields[5]) ||
        !is_decimal(fields[6]))
      return line;
    line.emplace();
    line->kind = fields[0];
    line->value = fields[1];
    line->input_hex = fields[2];
    line->key = parse_decimal(fields[3]).lo;
    line->words.select = static_cast<std::uint32_t>(parse_decimal(fields[4]).lo);
    line->words.scale = static_cast<std::uint32_t>(parse_decimal(fields[5]).lo);
    line->words.offset = static_cast<std::uint32_t>(parse_decimal(fields[6]).lo);
    return line;
  });
}

// One vector line of fast_hash_vectors.txt.
struct FastLine {
  std::string text;  // the whole line, for messages
  std::string kind, input_hex;
  std::uint64_t seed = 0;
  std::uint64_t hash = 0;
};
using FastFile = VectorFile<FastLine>;

// Reads fast_hash_vectors.txt at `path`: a decimal seed and a hash of 16
// hex digits.
inline FastFile read_fast_file(const std::string& path) {
  return read_vectors<FastLine>(path, 4, [](const std::vector<std::string>& fields) {
    std::optional<FastLine> line;
    if (!is_decimal(fields[2]) || fields[3].size() != 16 || !is_hex(fields[3])) return line;
    line.emplace();
    line->kind = fields[0];
    line->input_hex = fields[1];
    line->seed = parse_decimal(fields[2]).lo;
    line->hash = std::stoull(fields[3], nullptr, 16);
    return line;
  });
}

// The writers' patterned inputs: `length` bytes that start 00 ff 00 and go
// on in steps of 37, so that longer runs hold every byte value, and text of
// `length` letters in steps of 7.
inline std::vector<std::uint8_t> patterned_bytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  if (length > 1) bytes[1] = 0xFF;
  return bytes;
}

inline std::string patterned_text(std::size_t length) {
  std::string text(length, 'a');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
  return text;
}

}  // namespace zil::hash_vectors

#endif  // ZIL_TOOLS_HASH_VECTOR_FILE_H
