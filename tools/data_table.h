// The data mode of zil-expand: a file of keys (and, for maps, value
// expressions) in, the table out, written by zil_codegen's own table writer
// (zil_codegen/src/table_text.h): the Rust text its builders give for the
// same string keys in the same order, or with --cpp a C++ header, so that
// build pipelines outside cargo get the same tables; a contract table, or
// with --fast a fast one.
//
// The file: one entry per line; a map line is the key, a tab and the value's
// expression text (split at the first tab), a set line is the key alone.
// Keys are taken literally, as UTF-8 text, except a key that starts with `"`:
// that one is written quoted, `"…"` with the escapes \t \n \r \0 \\ \" and
// \u{…}, for keys that hold a tab, a line break or a leading quote, or that
// end in a space. A map key written plainly must not end in a space, which
// would hide before the tab (`red<space><TAB>1`): quote it (`"red "`) to keep
// the space. A set line is its key as is, spaces included. Values are copied
// as written. Empty lines are skipped, "\r\n" ends a line like "\n", and a
// byte order mark at the start of the file is dropped.
#ifndef ZIL_TOOLS_DATA_TABLE_H
#define ZIL_TOOLS_DATA_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "result.h"
#include "table_text.h"
#include "zil/fast_generator.h"
#include "zil/generator.h"
#include "zil/utf8.h"

namespace zil::data_table {

using table_text::cpp_name;
using table_text::CppOptions;
using table_text::fits;
using table_text::string_literal;
using table_text::TextSink;

// The entries of a data file in input order. Keys and values view the file,
// quoted keys their text in `unquoted`.
struct Table {
  std::vector<std::string_view> keys;
  std::vector<std::string_view> values;  // maps only
  std::vector<std::size_t> lines;        // 1-based line of each key
  std::vector<std::unique_ptr<std::string>> unquoted;
};

// The table, or the message of the first line that is unusable.
using ParseResult = Result<Table, std::string>;

inline std::string on_line(std::string_view what, std::size_t line) {
  return std::string(what) + " on line " + std::to_string(line);
}

// The character of `\u{HEX}` (1 to 6 digits, no surrogate) at the start
// of `text`, past the `\u`, with the length taken; nothing when malformed.
inline std::optional<char32_t> unicode_escape(std::string_view text, std::size_t& length) {
  const std::size_t close = text.find('}');
  if (text.empty() || text[0] != '{' || close == std::string_view::npos || close < 2 || close > 7)
    return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1, close - 1)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  length = close + 1;
  return static_cast<char32_t>(value);
}

// quoted key := '"' (char | escape)* '"'       (the whole key field)
// escape := \t | \n | \r | \0 | \\ | \" | \u{HEX}
// Decodes the key into `key`; the message of what is wrong, or "" when none.
inline std::string unquote_key(std::string_view field, std::size_t number, std::string& key) {
  for (std::size_t i = 1; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '"') {
      if (i + 1 == field.size()) return std::string();
      return on_line("text after the quoted key", number);
    }
    if (c != '\\') {
      key += c;
      continue;
    }
    const char e = i + 1 < field.size() ? field[i + 1] : '\0';
    const char simple = e == 't'    ? '\t'
                        : e == 'n'  ? '\n'
                        : e == 'r'  ? '\r'
                        : e == '0'  ? '\0'
                        : e == '\\' ? '\\'
                        : e == '"'  ? '"'
                                    : '\x01';
    if (simple != '\x01') {
      key += simple;
      ++i;
      continue;
    }
    std::size_t length = 0;
    const std::optional<char32_t> u =
        e == 'u' ? unicode_escape(field.substr(i + 2), length) : std::nullopt;
    if (!u)
      return on_line("unknown escape in a quoted key", number) +
             " (\\t \\n \\r \\0 \\\\ \\\" \\u{...})";
    utf8::append(key, *u);
    i += 1 + length;
  }
  return on_line("unterminated quoted key", number);
}

// The key field of a line as its key: quoted, or taken literally.
inline StatusOf<std::string> add_key(std::string_view field, std::size_t number, Table& table) {
  if (field.empty() || field[0] != '"') {
    table.keys.push_back(field);
  } else {
    auto key = std::make_unique<std::string>();
    std::string problem = unquote_key(field, number, *key);
    if (!problem.empty()) return problem;
    table.keys.push_back(*key);
    table.unquoted.push_back(std::move(key));
  }
  table.lines.push_back(number);
  return Unit{};
}

// map line := KEY TAB VALUE      (split at the first tab; VALUE not blank)
// set line := KEY                (no tab)
inline StatusOf<std::string> add_line(std::string_view line, std::size_t number, bool map,
                                      Table& table) {
  if (!utf8::is_valid(line)) return on_line("invalid UTF-8", number);
  const std::size_t tab = line.find('\t');
  if (!map) {
    if (tab != std::string_view::npos)
      return on_line("tab in a set key", number) +
             " (a set line is one key; write a tab as \\t in a quoted key)";
    return add_key(line, number, table);
  }
  if (tab == std::string_view::npos) return on_line("no tab between key and value", number);
  const std::string_view key = line.substr(0, tab);
  const std::string_view value = line.substr(tab + 1);
  if (value.find_first_not_of(" \t\r") == std::string_view::npos)
    return on_line("empty value", number);
  if (!key.empty() && key[0] != '"' && key.back() == ' ')
    return on_line("space at the end of a key", number) +
           " (quote the key, \"key \", to keep the space, or remove it)";
  StatusOf<std::string> added = add_key(key, number, table);
  if (!added) return added;
  table.values.push_back(value);
  return Unit{};
}

// Whether `key` reads back as itself when written plainly as the key field.
inline bool is_plain_key(std::string_view key, bool map) {
  if (!key.empty() && (key[0] == '"' || (map && key.back() == ' '))) return false;
  if (!key.empty() && key.back() == '\r') return false;
  return key.find_first_of("\t\n") == std::string_view::npos && (map || !key.empty());
}

// Appends `key` as a data file's key field: plainly when it reads back the
// same, else quoted.
inline void append_key_field(std::string& out, std::string_view key, bool map) {
  if (is_plain_key(key, map)) {
    out.append(key);
    return;
  }
  out += '"';
  for (const char c : key) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

// file := BOM? (line ("\r\n" | "\n"))* line?     (empty lines are skipped)
inline ParseResult parse_table(std::string_view text, bool map) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  Table table;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (newline != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty()) continue;
    StatusOf<std::string> added = add_line(line, number, map, table);
    if (!added) return added.take_error();
  }
  return table;
}

inline table_text::Shape shape_of(MacroKind kind) {
  switch (kind) {
    case MacroKind::Map:
      return table_text::Shape::Map;
    case MacroKind::Set:
      return table_text::Shape::Set;
    case MacroKind::OrderedMap:
      return table_text::Shape::OrderedMap;
    case MacroKind::OrderedSet:
      return table_text::Shape::OrderedSet;
  }
  return table_text::Shape::Map;
}

inline table_text::Entries entries_of(const Table& table) {
  table_text::Entries entries;
  entries.kind = table_text::KeyLiteral::Text;
  entries.keys = table.keys.data();
  entries.values = table.values.empty() ? nullptr : table.values.data();
  entries.size = table.keys.size();
  return entries;
}

// The struct expression for `kind`, without a trailing newline: a contract
// table for a HashState, a fast one for a FastHashState.
template <class State>
void write_table(TextSink& out, MacroKind kind, const Table& table, const State& state) {
  table_text::write_table(out, shape_of(kind), entries_of(table), state);
}

// The C++ header for `kind`, of either kind of table.
template <class State>
void write_cpp_header(TextSink& out, MacroKind kind, const Table& table, const State& state,
                      const CppOptions& options) {
  table_text::write_cpp_header(out, shape_of(kind), entries_of(table), state, options);
}

}  // namespace zil::data_table

#endif  // ZIL_TOOLS_DATA_TABLE_H
