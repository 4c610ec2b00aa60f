// The text of a zil table, in one place for every program that writes one:
// the Rust struct expression that zil_codegen's builders give (through
// src/table_text.cpp) and that `zil-expand --data` prints, with every key
// kind written as the literal the zil macros accept, and the C++ header of
// `zil-expand --data --cpp`. For the same keys in the same order both carry
// the hash state the macros compute.
//
// The Rust text is the struct expression the matching macro expands to:
// one entry per line, so that diffs of generated files stay readable;
// displacement pairs four to a line, pilots and slot indices eight; no array
// ends with a comma, every field does, and the set wrappers hold the map
// without one.
//
// Both kinds of table are written by the same code: a contract table
// (zil::Map, with a HashState: `key` and `disps`) and a fast table
// (zil::FastMap, with a FastHashState: `seed` and `pilots`) differ only in
// the prefix of their type names and in those two fields, which the
// overloads of the hash state below write.
#ifndef ZIL_CODEGEN_TABLE_TEXT_H
#define ZIL_CODEGEN_TABLE_TEXT_H

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zil/fast_generator.h"
#include "zil/fast_table.h"
#include "zil/generator.h"
#include "zil/rust_literal.h"
#include "zil/utf8.h"

namespace zil::table_text {

// The Rust literals of text and bytes, written by the one escape writer
// (zil/rust_literal.h) that zil-expand's renderer uses too.
using rust_literal::append_byte_string;
using rust_literal::append_quoted;
using rust_literal::append_string_literal;
using rust_literal::is_hidden;
using rust_literal::is_plain_ascii;
using rust_literal::string_literal;
using rust_literal::text_escape;

// The kinds of key literal the writer writes, numbered in the order of
// key_literals.def. (The engine's KeyKind, zil_macros/src/keys.h, is the key
// model's own list and numbers its kinds otherwise.)
enum class KeyLiteral : std::uint8_t {
#define ZIL_KEY_LITERAL(name) name,
#include "key_literals.def"
};

// The number of kinds: codes 0 to kKeyLiterals - 1 name one.
#define ZIL_KEY_LITERAL(name) +1
inline constexpr std::uint32_t kKeyLiterals = 0
#include "key_literals.def"
    ;

constexpr bool is_key_literal(std::uint32_t code) { return code < kKeyLiterals; }

// The decimal digits of a 128-bit value (hi, lo), by division by ten in
// 32-bit pieces.
inline void append_decimal(std::string& out, std::uint64_t hi, std::uint64_t lo) {
  std::uint32_t limbs[4] = {static_cast<std::uint32_t>(hi >> 32), static_cast<std::uint32_t>(hi),
                            static_cast<std::uint32_t>(lo >> 32), static_cast<std::uint32_t>(lo)};
  char digits[40];
  std::size_t count = 0;
  do {
    std::uint64_t rest = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t part = (rest << 32) | limb;
      limb = static_cast<std::uint32_t>(part / 10);
      rest = part % 10;
    }
    digits[count++] = static_cast<char>('0' + rest);
  } while ((limbs[0] | limbs[1] | limbs[2] | limbs[3]) != 0);
  while (count > 0) out += digits[--count];
}

// An integer key from its hash input (its two's complement at its width,
// least significant byte first): decimal, a minus sign in front of a
// negative value (the macros read `-5i8` as the negation of the literal, and
// `-128i8` back as the minimum), then the suffix.
inline void append_integer(std::string& out, std::string_view input, bool is_signed,
                           const char* suffix) {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(input[i]);
    if (i < 8)
      lo |= byte << (8 * i);
    else
      hi |= byte << (8 * (i - 8));
  }
  const bool negative =
      is_signed && !input.empty() && (static_cast<unsigned char>(input.back()) & 0x80) != 0;
  if (negative) {
    // Sign-extend to 128 bits, then negate: the magnitude, 2^127 at most.
    if (input.size() < 8) lo |= ~std::uint64_t{0} << (8 * input.size());
    if (input.size() <= 8) hi = ~std::uint64_t{0};
    if (input.size() > 8 && input.size() < 16) hi |= ~std::uint64_t{0} << (8 * (input.size() - 8));
    lo = ~lo + 1;
    hi = ~hi + (lo == 0 ? 1 : 0);
    out += '-';
  }
  append_decimal(out, hi, lo);
  out += suffix;
}

// Appends the Rust literal of a key of `kind` whose hash input is `input`:
// the input fixes the key within its kind.
inline void append_key_literal(std::string& out, KeyLiteral kind, std::string_view input) {
  switch (kind) {
    case KeyLiteral::Text:
      append_string_literal(out, input);
      return;
    case KeyLiteral::ByteArray:
      out += '*';
      append_byte_string(out, input);
      return;
    case KeyLiteral::Bytes:
      append_byte_string(out, input);
      return;
    case KeyLiteral::Char: {
      char32_t c = 0;
      for (std::size_t i = 0; i < input.size() && i < 4; ++i)
        c |= static_cast<char32_t>(static_cast<unsigned char>(input[i])) << (8 * i);
      std::string text;
      utf8::append(text, c);
      append_quoted(out, text, '\'');
      return;
    }
    case KeyLiteral::Bool:
      out += !input.empty() && input[0] != 0 ? "true" : "false";
      return;
    case KeyLiteral::I8:
      return append_integer(out, input, true, "i8");
    case KeyLiteral::I16:
      return append_integer(out, input, true, "i16");
    case KeyLiteral::I32:
      return append_integer(out, input, true, "i32");
    case KeyLiteral::I64:
      return append_integer(out, input, true, "i64");
    case KeyLiteral::I128:
      return append_integer(out, input, true, "i128");
    case KeyLiteral::U8:
      return append_integer(out, input, false, "u8");
    case KeyLiteral::U16:
      return append_integer(out, input, false, "u16");
    case KeyLiteral::U32:
      return append_integer(out, input, false, "u32");
    case KeyLiteral::U64:
      return append_integer(out, input, false, "u64");
    case KeyLiteral::U128:
      return append_integer(out, input, false, "u128");
  }
}

// Which structure the text builds.
enum class Shape : std::uint8_t { Map = 0, Set = 1, OrderedMap = 2, OrderedSet = 3 };

constexpr bool is_ordered(Shape shape) {
  return shape == Shape::OrderedMap || shape == Shape::OrderedSet;
}
constexpr bool is_map(Shape shape) { return shape == Shape::Map || shape == Shape::OrderedMap; }

// The entries of a table in input order: the hash input of each key (which
// is the key itself for the kind), and the value expressions, none for a set.
struct Entries {
  KeyLiteral kind = KeyLiteral::Text;
  const std::string_view* keys = nullptr;
  const std::string_view* values = nullptr;  // null: every value is `()`
  std::size_t size = 0;

  std::string_view value(std::size_t i) const {
    return values == nullptr ? std::string_view("()") : values[i];
  }
};

// Collects text and hands it to `write` in large pieces, each of whole
// tokens (so never a part of a UTF-8 sequence).
class TextSink {
 public:
  // Writes `size` bytes; false when the write failed.
  using Write = bool (*)(void* context, const char* data, std::size_t size);

  TextSink(Write write, void* context) : write_(write), context_(context) {
    buffer_.reserve(kPiece + 4096);
  }
  explicit TextSink(std::FILE* stream) : TextSink(write_file, stream) {}

  void push(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kPiece) flush();
  }

  // `value` in decimal followed by `suffix`.
  void number(std::uint64_t value, std::string_view suffix) {
    char digits[20];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, written.ptr);
    push(suffix);
  }

  // "(KEY, VALUE)" with the key written as a string literal.
  void pair(std::string_view key, std::string_view value) {
    buffer_ += '(';
    append_string_literal(buffer_, key);
    buffer_ += ", ";
    buffer_.append(value);
    push(")");
  }

  // Appends what `write(std::string&)` writes to the buffer.
  template <class Write>
  void append(Write write) {
    write(buffer_);
    if (buffer_.size() >= kPiece) flush();
  }

  // False once a write has failed; nothing is written after that.
  bool flush() {
    if (ok_ && !buffer_.empty() && !write_(context_, buffer_.data(), buffer_.size())) ok_ = false;
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  static bool write_file(void* stream, const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(stream)) == size;
  }

  Write write_;
  void* context_;
  std::string buffer_;
  bool ok_ = true;
};

// Items per line of the packed arrays.
constexpr std::size_t kDispsPerLine = 4;
constexpr std::size_t kPilotsPerLine = 8;
constexpr std::size_t kIdxsPerLine = 8;

// The elements of an array, `per_line` to a line, each line indented by
// `indent` plus eight spaces, then the indentation of the closing bracket;
// an empty array stays `&[]`. No comma after the last element.
template <class WriteItem>
void write_rows(TextSink& out, std::string_view indent, std::size_t count, std::size_t per_line,
                WriteItem write_item) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i % per_line != 0) {
      out.push(", ");
    } else {
      out.push(i == 0 ? "\n" : ",\n");
      out.push(indent);
      out.push("        ");
    }
    write_item(i);
  }
  if (count == 0) return;
  out.push("\n");
  out.push(indent);
  out.push("    ");
}

// One field `NAME: &[…],` on its own line.
template <class WriteItem>
void write_array_field(TextSink& out, std::string_view indent, std::string_view name,
                       std::size_t count, std::size_t per_line, WriteItem write_item) {
  out.push(indent);
  out.push("    ");
  out.push(name);
  out.push(": &[");
  write_rows(out, indent, count, per_line, write_item);
  out.push("],\n");
}

// Whether `map` holds n indices, each below n.
inline bool is_slot_map(const std::vector<std::size_t>& map, std::size_t n) {
  if (map.size() != n) return false;
  for (const std::size_t i : map) {
    if (i >= n) return false;
  }
  return true;
}

// Whether `state` is one for `n` entries: its slot map fits them, and so
// does its number of buckets (a table's lookups rely on both).
inline bool fits(const HashState& state, std::size_t n) {
  return is_slot_map(state.map, n) && state.disps.size() == bucket_count(n);
}
inline bool fits(const FastHashState& state, std::size_t n) {
  // A seed-only state (n > 0) has no pilots.
  const bool seed_only = n > 0 && state.pilots.empty();
  return is_slot_map(state.map, n) && (seed_only || state.pilots.size() == fast_bucket_count(n));
}

// The part of the type names that tells the kind of table: zil::Map or
// zil::FastMap, zil::table::OrderedSet or zil::table::FastOrderedSet.
inline std::string_view type_prefix(const HashState&) { return ""; }
inline std::string_view type_prefix(const FastHashState&) { return "Fast"; }

// The entries in slot order, read a block at a time. Slot order visits the
// entries at random places; fetching a block's keys and values in one short
// loop lets those memory loads overlap instead of waiting on each in turn.
class SlotOrder {
 public:
  struct Entry {
    std::string_view key;
    std::string_view value;
    char first = 0;  // the key's (or value's) first byte, read early
  };

  // `map`: the entry of each slot.
  SlotOrder(const Entries& entries, const std::vector<std::size_t>& map)
      : entries_(entries), map_(map) {}

  // The entry of slot `s`; slots are asked for in increasing order.
  const Entry& at(std::size_t s) {
    if (s % kBlock == 0) fill(s);
    return block_[s % kBlock];
  }

 private:
  static constexpr std::size_t kBlock = 64;

  void fill(std::size_t first_slot) {
    const std::size_t end = std::min(first_slot + kBlock, map_.size());
    for (std::size_t s = first_slot; s < end; ++s) {
      const std::size_t i = map_[s];
      Entry& entry = block_[s - first_slot];
      entry.key = entries_.keys[i];
      entry.value = entries_.value(i);
      // Reading a byte brings its line to the cache while the other loads
      // run (a set's value is not in the input; a key may be empty).
      entry.first = entry.key.empty() ? entry.value[0] : entry.key[0];
    }
  }

  const Entries& entries_;
  const std::vector<std::size_t>& map_;
  std::array<Entry, kBlock> block_{};
};

// "(KEY, VALUE)" with the key written as its literal.
inline void append_pair(std::string& out, KeyLiteral kind, std::string_view key,
                        std::string_view value) {
  out += '(';
  append_key_literal(out, kind, key);
  out += ", ";
  out.append(value);
  out += ')';
}

// The hash state's fields of a contract table: `key: …u64,` and the
// displacement pairs, `disps: &[(…u32, …u32), …],`.
inline void write_state_fields(TextSink& out, std::string_view indent, const HashState& state) {
  out.push(indent);
  out.push("    key: ");
  out.number(state.key, "u64,\n");
  write_array_field(out, indent, "disps", state.disps.size(), kDispsPerLine, [&](std::size_t b) {
    out.push("(");
    out.number(state.disps[b].d1, "u32, ");
    out.number(state.disps[b].d2, "u32)");
  });
}

// The hash state's fields of a fast table: `seed: …u64,` and the pilots,
// `pilots: &[…u32, …],`.
inline void write_state_fields(TextSink& out, std::string_view indent, const FastHashState& state) {
  out.push(indent);
  out.push("    seed: ");
  out.number(state.seed, "u64,\n");
  write_array_field(out, indent, "pilots", state.pilots.size(), kPilotsPerLine,
                    [&](std::size_t b) { out.number(state.pilots[b], "u32"); });
}

// `zil::Map {…}` (entries in slot order) or `zil::OrderedMap {…}` (entries in
// input order, with idxs), or their fast forms, `zil::FastMap {…}` and
// `zil::FastOrderedMap {…}`; the fields indented by `indent` plus four spaces.
template <class State>
void write_map(TextSink& out, bool ordered, const Entries& entries, const State& state,
               std::string_view indent) {
  out.push("zil::");
  out.push(type_prefix(state));
  out.push(ordered ? "OrderedMap {\n" : "Map {\n");
  write_state_fields(out, indent, state);
  if (ordered) {
    write_array_field(out, indent, "idxs", state.map.size(), kIdxsPerLine,
                      [&](std::size_t s) { out.number(state.map[s], "usize"); });
    write_array_field(out, indent, "entries", entries.size, 1, [&](std::size_t i) {
      out.append([&](std::string& text) {
        append_pair(text, entries.kind, entries.keys[i], entries.value(i));
      });
    });
  } else {
    SlotOrder slots(entries, state.map);
    write_array_field(out, indent, "entries", entries.size, 1, [&](std::size_t s) {
      const SlotOrder::Entry& entry = slots.at(s);
      out.append(
          [&](std::string& text) { append_pair(text, entries.kind, entry.key, entry.value); });
    });
  }
  out.push(indent);
  out.push("}");
}

// The struct expression for `shape`, without a trailing newline: a contract
// table for a HashState, a fast table for a FastHashState. `state` must fit
// the entries (see fits()).
template <class State>
void write_table(TextSink& out, Shape shape, const Entries& entries, const State& state) {
  const bool ordered = is_ordered(shape);
  if (is_map(shape)) {
    write_map(out, ordered, entries, state, "");
    return;
  }
  out.push("zil::");
  out.push(type_prefix(state));
  out.push(ordered ? "OrderedSet {\n" : "Set {\n");
  out.push("    map: ");
  write_map(out, ordered, entries, state, "    ");
  out.push("\n}");
}

// The C++ output: a header that defines the table as a constexpr
// zil::table view (zil/table.h) over arrays of its own, in a namespace.
struct CppOptions {
  std::vector<std::string> scope;  // the enclosing namespaces, outermost first
  std::string name;                // the table's own name
  std::string value_type;          // maps: the C++ type of the value expressions
  // Maps: the data file's name and the 1-based line of each entry in input
  // order (none: no line marks). A map's items then carry `#line` marks, so
  // that a compile error in a value (one that does not parse, or does not fit
  // the value type) names the data file's line; the header's lines from the
  // items on count on from the data file's.
  std::string line_file;
  const std::size_t* lines = nullptr;
};

inline bool is_identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (const char c : text) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The C++ keywords, the alternative operator names and C++20's among them:
// none of them can name a namespace or a table.
inline bool is_cpp_keyword(std::string_view word) {
  static constexpr std::string_view kKeywords[] = {
      "alignas",       "alignof",     "and",
      "and_eq",        "asm",         "auto",
      "bitand",        "bitor",       "bool",
      "break",         "case",        "catch",
      "char",          "char8_t",     "char16_t",
      "char32_t",      "class",       "co_await",
      "co_return",     "co_yield",    "compl",
      "concept",       "const",       "const_cast",
      "consteval",     "constexpr",   "constinit",
      "continue",      "decltype",    "default",
      "delete",        "do",          "double",
      "dynamic_cast",  "else",        "enum",
      "explicit",      "export",      "extern",
      "false",         "float",       "for",
      "friend",        "goto",        "if",
      "inline",        "int",         "long",
      "mutable",       "namespace",   "new",
      "noexcept",      "not",         "not_eq",
      "nullptr",       "operator",    "or",
      "or_eq",         "private",     "protected",
      "public",        "register",    "reinterpret_cast",
      "requires",      "return",      "short",
      "signed",        "sizeof",      "static",
      "static_assert", "static_cast", "struct",
      "switch",        "template",    "this",
      "thread_local",  "throw",       "true",
      "try",           "typedef",     "typeid",
      "typename",      "union",       "unsigned",
      "using",         "virtual",     "void",
      "volatile",      "wchar_t",     "while",
      "xor",           "xor_eq",
  };
  return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

// The first part of `a::b::name` that is a C++ keyword, or nothing.
inline std::optional<std::string_view> keyword_part(std::string_view qualified) {
  while (true) {
    const std::size_t colons = qualified.find("::");
    const std::string_view part = qualified.substr(0, colons);
    if (is_cpp_keyword(part)) return part;
    if (colons == std::string_view::npos) return std::nullopt;
    qualified.remove_prefix(colons + 2);
  }
}

// `a::b::name` (or `name` alone) as namespaces and a name, or nothing when a
// part is not an identifier or is a keyword.
inline std::optional<CppOptions> cpp_name(std::string_view qualified) {
  CppOptions options;
  while (true) {
    const std::size_t colons = qualified.find("::");
    const std::string_view part = qualified.substr(0, colons);
    if (!is_identifier(part) || is_cpp_keyword(part)) return std::nullopt;
    if (colons == std::string_view::npos) {
      options.name = std::string(part);
      return options;
    }
    options.scope.emplace_back(part);
    qualified.remove_prefix(colons + 2);
  }
}

// Appends `text` as a C++ string literal. Every byte outside printable
// ASCII is written as a three-digit octal escape, which no following digit
// can extend (hex escapes would swallow one), so the header's meaning does
// not depend on the compiler's source character set; `?` is escaped so that
// no trigraph forms.
inline bool is_plain_cpp(char c) {
  return c >= ' ' && c <= '~' && c != '"' && c != '\\' && c != '?';
}

inline void append_cpp_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  while (run < text.size() && is_plain_cpp(text[run])) ++run;
  out.append(text.substr(0, run));
  for (const char c : text.substr(run)) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '?':
        out += "\\?";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
      continue;
    }
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
  }
  out += '"';
}

// `{"text", length}`: a std::string_view initializer that keeps NUL bytes.
inline void append_cpp_key(std::string& out, std::string_view key) {
  out += '{';
  append_cpp_string(out, key);
  out += ", ";
  char digits[20];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, key.size());
  out.append(digits, written.ptr);
  out += '}';
}

// The elements of a C++ array initializer, `per_line` to a line, four
// spaces in; no comma after the last.
template <class WriteItem>
void write_cpp_rows(TextSink& out, std::size_t count, std::size_t per_line, WriteItem write_item) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i % per_line != 0)
      out.push(", ");
    else
      out.push(i == 0 ? "\n    " : ",\n    ");
    write_item(i);
  }
  out.push("\n");
}

// The `#line` marks between a map's items, one item a line: `#line N "FILE"`
// first, then `#line N` wherever an item's data line is not the one after
// the previous item's (an ordered map of consecutive lines needs one mark).
class LineMarks {
 public:
  LineMarks(TextSink& out, const std::size_t* lines, std::string_view file)
      : out_(out), lines_(lines), file_(file) {}

  // The mark, on a line of its own, for the item of entry `i` that follows.
  void before(std::size_t i) {
    if (lines_ == nullptr) return;
    const std::size_t line = lines_[i];
    if (line != next_) {
      out_.append([&](std::string& text) {
        text += "#line ";
        text += std::to_string(line);
        if (next_ == 0) {
          text += ' ';
          append_cpp_string(text, file_);
        }
        text += '\n';
      });
    }
    next_ = line + 1;
  }

 private:
  TextSink& out_;
  const std::size_t* lines_;
  std::string_view file_;
  std::size_t next_ = 0;  // the data line of the next header line; 0 before the first mark
};

// The include guard of the header for `options`: each part of the name with
// its length in front, in its own case, so that no two names share a guard
// (`a_b::c` and `a::b_c`, or `app::Time` and `app::time`, would if the parts
// were only joined and upper-cased).
inline std::string cpp_header_guard(const CppOptions& options) {
  std::string guard = "ZIL_TABLE_";
  for (const std::string& part : options.scope) guard += std::to_string(part.size()) + part + "_";
  guard += std::to_string(options.name.size()) + options.name + "_H";
  return guard;
}

// The parts of a header that tell the kind of table: the command that
// wrote it, the runtime header it includes, and the array of the hash state
// (a contract table's displacement pairs, a fast table's pilots) with the
// name the constructor takes it by.
inline std::string_view cpp_command(const HashState&) { return "zil-expand --data --cpp"; }
inline std::string_view cpp_command(const FastHashState&) {
  return "zil-expand --data --fast --cpp";
}
inline std::string_view cpp_runtime_header(const HashState&) { return "zil/table.h"; }
inline std::string_view cpp_runtime_header(const FastHashState&) { return "zil/fast_table.h"; }
inline std::string_view cpp_state_array(const HashState&) { return "disps"; }
inline std::string_view cpp_state_array(const FastHashState&) { return "pilots"; }

inline void write_cpp_state_array(TextSink& out, const HashState& state) {
  out.push("inline constexpr zil::table::Disp disps[] = {");
  write_cpp_rows(out, state.disps.size(), kDispsPerLine, [&](std::size_t b) {
    out.push("{");
    out.number(state.disps[b].d1, "u, ");
    out.number(state.disps[b].d2, "u}");
  });
  out.push("};\n\n");
}

// A seed-only state has no array (C++ has no empty ones): the table is
// built from a null pointer and a pilot count of 0.
inline bool has_cpp_state_array(const HashState&) { return true; }
inline bool has_cpp_state_array(const FastHashState& state) { return !state.pilots.empty(); }

inline void write_cpp_state_array(TextSink& out, const FastHashState& state) {
  if (state.pilots.empty()) return;
  out.push("inline constexpr std::uint32_t pilots[] = {");
  write_cpp_rows(out, state.pilots.size(), kPilotsPerLine,
                 [&](std::size_t b) { out.number(state.pilots[b], "u"); });
  out.push("};\n\n");
}

inline std::uint64_t hash_seed(const HashState& state) { return state.key; }
inline std::uint64_t hash_seed(const FastHashState& state) { return state.seed; }

// The header for `shape` (text keys): the arrays in `namespace zil_data_NAME`
// and the table itself, both inside the given namespaces; a zil::table view
// (zil/table.h) for a HashState, a fast one (zil/fast_table.h) for a
// FastHashState. The hash state is the one the Rust text of the same file
// carries.
template <class State>
void write_cpp_header(TextSink& out, Shape shape, const Entries& table, const State& state,
                      const CppOptions& options) {
  const bool ordered = is_ordered(shape);
  const bool map = is_map(shape);
  const std::string guard = cpp_header_guard(options);
  out.push("// Generated by ");
  out.push(cpp_command(state));
  out.push("; edit the data file, not this header.\n");
  out.push("#ifndef " + guard + "\n#define " + guard + "\n\n");
  out.push("#include <cstdint>\n#include <string_view>\n\n#include \"");
  out.push(cpp_runtime_header(state));
  out.push("\"\n\n");
  std::string scope;
  for (const std::string& part : options.scope) scope += scope.empty() ? part : "::" + part;
  if (!scope.empty()) out.push("namespace " + scope + " {\n\n");
  const std::string item = map ? "zil::table::Entry<std::string_view, " + options.value_type + ">"
                               : std::string("std::string_view");
  const std::string type = "zil::table::" + std::string(type_prefix(state)) +
                           (ordered ? "Ordered" : "") + (map ? "Map<" : "Set<") +
                           "std::string_view" + (map ? ", " + options.value_type : std::string()) +
                           ">";
  const std::string arrays = "zil_data_" + options.name;
  const std::size_t n = table.size;
  if (n > 0) {
    out.push("namespace " + arrays + " {\n\n");
    write_cpp_state_array(out, state);
    if (ordered) {
      out.push("inline constexpr std::uint32_t idxs[] = {");
      write_cpp_rows(out, n, kIdxsPerLine, [&](std::size_t s) { out.number(state.map[s], "u"); });
      out.push("};\n\n");
    }
    out.push("inline constexpr " + item + " items[] = {");
    // An ordered table lists its items in input order, the other in slot order.
    SlotOrder slots(table, state.map);
    LineMarks marks(out, map ? options.lines : nullptr, options.line_file);
    for (std::size_t e = 0; e < n; ++e) {
      std::string_view key = ordered ? table.keys[e] : std::string_view();
      std::string_view value = ordered ? table.value(e) : std::string_view();
      if (!ordered) {
        const SlotOrder::Entry& entry = slots.at(e);
        key = entry.key;
        value = entry.value;
      }
      out.push(e == 0 ? "\n" : ",\n");
      marks.before(ordered ? e : state.map[e]);
      out.push("    ");
      out.append([&](std::string& text) {
        if (!map) {
          append_cpp_key(text, key);
          return;
        }
        text += '{';
        append_cpp_key(text, key);
        text += ", ";
        text.append(value);
        text += '}';
      });
    }
    out.push("\n};\n\n}  // namespace " + arrays + "\n\n");
  }
  out.push("inline constexpr " + type + " " + options.name + "(");
  out.number(hash_seed(state), "u");
  if (n == 0) {
    out.push(ordered ? ", nullptr, 0, nullptr, nullptr, 0);\n" : ", nullptr, 0, nullptr, 0);\n");
  } else if (!has_cpp_state_array(state)) {
    out.push(", nullptr, 0, ");
    if (ordered) out.push(arrays + "::idxs, ");
    out.push(arrays + "::items, " + std::to_string(n) + ");\n");
  } else {
    out.push(", " + arrays + "::" + std::string(cpp_state_array(state)) + ", ");
    if (ordered) out.push(arrays + "::idxs, ");
    out.push(arrays + "::items);\n");
  }
  if (!scope.empty()) out.push("\n}  // namespace " + scope + "\n");
  out.push("\n#endif  // " + guard + "\n");
}

}  // namespace zil::table_text

#endif  // ZIL_CODEGEN_TABLE_TEXT_H
