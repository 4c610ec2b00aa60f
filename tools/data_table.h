// The data mode of zil-expand: a file of keys (and, for maps, value
// expressions) in, the struct expression out, written exactly as zil_codegen's
// builders write it for the same string keys in the same order, so that build
// pipelines outside cargo get the same tables.
//
// The file: one entry per line; a map line is the key, a tab and the value's
// Rust expression text (split at the first tab), a set line is the key alone.
// Keys are taken literally, as UTF-8 text; values are copied as written.
// Empty lines are skipped, "\r\n" ends a line like "\n", and a byte order mark
// at the start of the file is dropped.
#ifndef ZIL_TOOLS_DATA_TABLE_H
#define ZIL_TOOLS_DATA_TABLE_H

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "zil/generator.h"

namespace zil::data_table {

// One decoded character: its length in bytes (0 when the bytes at the start
// are not well-formed UTF-8) and its scalar value.
struct Utf8Char {
  std::size_t length = 0;
  char32_t value = 0;
};

// The well-formed UTF-8 sequence at the start of a non-empty `text`.
inline Utf8Char decode_utf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // These bounds exclude overlong forms, surrogates and values past U+10FFFF.
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (length == 0 || text.size() < length) return {};
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return {};
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  return {length, value};
}

inline bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = decode_utf8(text.substr(i)).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The entries of a data file in input order.
struct Table {
  std::vector<std::string_view> keys;
  std::vector<std::string_view> values;  // maps only
  std::vector<std::size_t> lines;        // 1-based line of each key
};

// The table, or the message of the first line that is unusable.
struct ParseResult {
  Table table;
  std::optional<std::string> error;
};

inline std::string on_line(std::string_view what, std::size_t line) {
  return std::string(what) + " on line " + std::to_string(line);
}

// map line := KEY TAB VALUE      (split at the first tab; VALUE not blank)
// set line := KEY                (no tab)
inline std::optional<std::string> add_line(std::string_view line, std::size_t number, bool map,
                                           Table& table) {
  if (!is_utf8(line)) return on_line("invalid UTF-8", number);
  const std::size_t tab = line.find('\t');
  if (!map) {
    if (tab != std::string_view::npos)
      return on_line("tab in a set key", number) + " (a set line is one key)";
    table.keys.push_back(line);
    table.lines.push_back(number);
    return std::nullopt;
  }
  if (tab == std::string_view::npos) return on_line("no tab between key and value", number);
  const std::string_view value = line.substr(tab + 1);
  if (value.find_first_not_of(" \t\r") == std::string_view::npos)
    return on_line("empty value", number);
  table.keys.push_back(line.substr(0, tab));
  table.values.push_back(value);
  table.lines.push_back(number);
  return std::nullopt;
}

// file := BOM? (line ("\r\n" | "\n"))* line?     (empty lines are skipped)
inline ParseResult parse_table(std::string_view text, bool map) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  ParseResult result;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (newline != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty()) continue;
    result.error = add_line(line, number, map, result.table);
    if (result.error) return result;
  }
  return result;
}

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

// The escape of `c` inside a string literal, or nothing when it is written as is.
inline std::optional<std::string> string_escape(char32_t c) {
  switch (c) {
    case '\\':
      return std::string("\\\\");
    case '"':
      return std::string("\\\"");
    case '\n':
      return std::string("\\n");
    case '\r':
      return std::string("\\r");
    case '\t':
      return std::string("\\t");
    case '\0':
      return std::string("\\0");
    default:
      break;
  }
  if (!is_hidden(c)) return std::nullopt;
  char digits[8];
  const std::to_chars_result hex =
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(c), 16);
  return "\\u{" + std::string(digits, hex.ptr) + "}";
}

// Printable ASCII that a string literal never escapes.
inline bool is_plain_ascii(char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }

// Appends `text` (well-formed UTF-8) as a Rust string literal, copying the runs
// that need no escape whole.
inline void append_string_literal(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (is_plain_ascii(text[i])) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text.substr(i));
    // A byte that is not UTF-8 (never in a parsed key) is copied as is.
    const std::size_t length = c.length == 0 ? 1 : c.length;
    const std::optional<std::string> escape = c.length == 0 ? std::nullopt : string_escape(c.value);
    if (escape) {
      out.append(text.substr(run, i - run));
      out += *escape;
      run = i + length;
    }
    i += length;
  }
  out.append(text.substr(run));
  out += '"';
}

inline std::string string_literal(std::string_view text) {
  std::string out;
  append_string_literal(out, text);
  return out;
}

// Collects text and writes it to a stream in large pieces.
class TextSink {
 public:
  explicit TextSink(std::FILE* stream) : stream_(stream) { buffer_.reserve(kPiece + 4096); }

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

  // False once a write has failed.
  bool flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
      ok_ = false;
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::FILE* stream_;
  std::string buffer_;
  bool ok_ = true;
};

// Items per line of the packed arrays.
constexpr std::size_t kDispsPerLine = 4;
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

// Whether `state` is one for `n` entries: `map` holds n indices, each below n.
inline bool fits(const HashState& state, std::size_t n) {
  if (state.map.size() != n) return false;
  for (const std::size_t i : state.map) {
    if (i >= n) return false;
  }
  return true;
}

inline std::string_view value_of(const Table& table, std::size_t i) {
  return table.values.empty() ? std::string_view("()") : table.values[i];
}

// The entries in slot order, read a block at a time. Slot order visits the
// file at random places; fetching a block's keys and values in one short loop
// lets those memory loads overlap instead of waiting on each in turn.
class SlotOrder {
 public:
  struct Entry {
    std::string_view key;
    std::string_view value;
    char first = 0;  // the line's first byte, read early
  };

  SlotOrder(const Table& table, const HashState& state) : table_(table), state_(state) {}

  // The entry of slot `s`; slots are asked for in increasing order.
  const Entry& at(std::size_t s) {
    if (s % kBlock == 0) fill(s);
    return block_[s % kBlock];
  }

 private:
  static constexpr std::size_t kBlock = 64;

  void fill(std::size_t first_slot) {
    const std::size_t end = std::min(first_slot + kBlock, state_.map.size());
    for (std::size_t s = first_slot; s < end; ++s) {
      const std::size_t i = state_.map[s];
      Entry& entry = block_[s - first_slot];
      entry.key = table_.keys[i];
      entry.value = value_of(table_, i);
      // Reading a byte of the line brings it to the cache while the other
      // loads run (a set's value is not in the file; a map key may be empty).
      entry.first = entry.key.empty() ? entry.value[0] : entry.key[0];
    }
  }

  const Table& table_;
  const HashState& state_;
  std::array<Entry, kBlock> block_{};
};

// `zil::Map {…}` (entries in slot order) or `zil::OrderedMap {…}` (entries in
// input order, with idxs), its fields indented by `indent` plus four spaces.
inline void write_map(TextSink& out, bool ordered, const Table& table, const HashState& state,
                      std::string_view indent) {
  out.push(ordered ? "zil::OrderedMap {\n" : "zil::Map {\n");
  out.push(indent);
  out.push("    key: ");
  out.number(state.key, "u64,\n");
  write_array_field(out, indent, "disps", state.disps.size(), kDispsPerLine, [&](std::size_t b) {
    out.push("(");
    out.number(state.disps[b].d1, "u32, ");
    out.number(state.disps[b].d2, "u32)");
  });
  if (ordered) {
    write_array_field(out, indent, "idxs", state.map.size(), kIdxsPerLine,
                      [&](std::size_t s) { out.number(state.map[s], "usize"); });
    write_array_field(out, indent, "entries", table.keys.size(), 1,
                      [&](std::size_t i) { out.pair(table.keys[i], value_of(table, i)); });
  } else {
    SlotOrder slots(table, state);
    write_array_field(out, indent, "entries", table.keys.size(), 1, [&](std::size_t s) {
      const SlotOrder::Entry& entry = slots.at(s);
      out.pair(entry.key, entry.value);
    });
  }
  out.push(indent);
  out.push("}");
}

// The struct expression for `kind`, without a trailing newline.
inline void write_table(TextSink& out, MacroKind kind, const Table& table, const HashState& state) {
  const bool ordered = kind == MacroKind::OrderedMap || kind == MacroKind::OrderedSet;
  if (kind == MacroKind::Map || kind == MacroKind::OrderedMap) {
    write_map(out, ordered, table, state, "");
    return;
  }
  out.push(ordered ? "zil::OrderedSet {\n" : "zil::Set {\n");
  out.push("    map: ");
  write_map(out, ordered, table, state, "    ");
  out.push("\n}");
}

// The C++ output: a header that defines the table as a constexpr
// zil::table view (zil/table.h) over arrays of its own, in a namespace.
struct CppOptions {
  std::vector<std::string> scope;  // the enclosing namespaces, outermost first
  std::string name;                // the table's own name
  std::string value_type;          // maps: the C++ type of the value expressions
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

// `a::b::name` (or `name` alone) as namespaces and a name, or nothing when a
// part is not an identifier.
inline std::optional<CppOptions> cpp_name(std::string_view qualified) {
  CppOptions options;
  while (true) {
    const std::size_t colons = qualified.find("::");
    const std::string_view part = qualified.substr(0, colons);
    if (!is_identifier(part)) return std::nullopt;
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

// The header for `kind`: the arrays in `namespace zil_data_NAME` and the
// table itself, both inside the given namespaces. The hash state is the one
// the Rust text of the same file carries.
inline void write_cpp_header(TextSink& out, MacroKind kind, const Table& table,
                             const HashState& state, const CppOptions& options) {
  const bool ordered = kind == MacroKind::OrderedMap || kind == MacroKind::OrderedSet;
  const bool map = kind == MacroKind::Map || kind == MacroKind::OrderedMap;
  std::string guard = "ZIL_TABLE_";
  for (const std::string& part : options.scope) guard += part + "_";
  guard += options.name + "_H";
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  out.push("// Generated by zil-expand --data --cpp; edit the data file, not this header.\n");
  out.push("#ifndef " + guard + "\n#define " + guard + "\n\n");
  out.push("#include <cstdint>\n#include <string_view>\n\n#include \"zil/table.h\"\n\n");
  std::string scope;
  for (const std::string& part : options.scope) scope += scope.empty() ? part : "::" + part;
  if (!scope.empty()) out.push("namespace " + scope + " {\n\n");
  const std::string item = map ? "zil::table::Entry<std::string_view, " + options.value_type + ">"
                               : std::string("std::string_view");
  const std::string type = std::string("zil::table::") + (ordered ? "Ordered" : "") +
                           (map ? "Map<" : "Set<") + "std::string_view" +
                           (map ? ", " + options.value_type : std::string()) + ">";
  const std::string arrays = "zil_data_" + options.name;
  const std::size_t n = table.keys.size();
  if (n > 0) {
    out.push("namespace " + arrays + " {\n\n");
    out.push("inline constexpr zil::table::Disp disps[] = {");
    write_cpp_rows(out, state.disps.size(), kDispsPerLine, [&](std::size_t b) {
      out.push("{");
      out.number(state.disps[b].d1, "u, ");
      out.number(state.disps[b].d2, "u}");
    });
    out.push("};\n\n");
    if (ordered) {
      out.push("inline constexpr std::uint32_t idxs[] = {");
      write_cpp_rows(out, n, kIdxsPerLine, [&](std::size_t s) { out.number(state.map[s], "u"); });
      out.push("};\n\n");
    }
    out.push("inline constexpr " + item + " items[] = {");
    // An ordered table lists its items in input order, the other in slot order.
    SlotOrder slots(table, state);
    write_cpp_rows(out, n, 1, [&](std::size_t e) {
      std::string_view key = ordered ? table.keys[e] : std::string_view();
      std::string_view value = ordered && map ? table.values[e] : std::string_view();
      if (!ordered) {
        const SlotOrder::Entry& entry = slots.at(e);
        key = entry.key;
        value = entry.value;
      }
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
    });
    out.push("};\n\n}  // namespace " + arrays + "\n\n");
  }
  out.push("inline constexpr " + type + " " + options.name + "(");
  out.number(state.key, "u");
  if (n == 0) {
    out.push(ordered ? ", nullptr, 0, nullptr, nullptr, 0);\n" : ", nullptr, 0, nullptr, 0);\n");
  } else {
    out.push(", " + arrays + "::disps, ");
    if (ordered) out.push(arrays + "::idxs, ");
    out.push(arrays + "::items);\n");
  }
  if (!scope.empty()) out.push("\n}  // namespace " + scope + "\n");
  out.push("\n#endif  // " + guard + "\n");
}

}  // namespace zil::data_table

#endif  // ZIL_TOOLS_DATA_TABLE_H
