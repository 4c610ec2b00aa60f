// The data mode of zil-expand: a file of keys (and, for maps, value
// expressions) in, the table out, written by zil_codegen's own table writer
// (zil_codegen/src/table_text.h): the Rust text its builders give for the
// same string keys in the same order, or with --cpp a C++ header, so that
// build pipelines outside cargo get the same tables.
//
// The file: one entry per line; a map line is the key, a tab and the value's
// expression text (split at the first tab), a set line is the key alone.
// Keys are taken literally, as UTF-8 text; values are copied as written.
// Empty lines are skipped, "\r\n" ends a line like "\n", and a byte order mark
// at the start of the file is dropped.
#ifndef ZIL_TOOLS_DATA_TABLE_H
#define ZIL_TOOLS_DATA_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "result.h"
#include "table_text.h"
#include "zil/generator.h"
#include "zil/utf8.h"

namespace zil::data_table {

using table_text::cpp_name;
using table_text::CppOptions;
using table_text::fits;
using table_text::string_literal;
using table_text::TextSink;

// The entries of a data file in input order.
struct Table {
  std::vector<std::string_view> keys;
  std::vector<std::string_view> values;  // maps only
  std::vector<std::size_t> lines;        // 1-based line of each key
};

// The table, or the message of the first line that is unusable.
using ParseResult = Result<Table, std::string>;

inline std::string on_line(std::string_view what, std::size_t line) {
  return std::string(what) + " on line " + std::to_string(line);
}

// map line := KEY TAB VALUE      (split at the first tab; VALUE not blank)
// set line := KEY                (no tab)
inline StatusOf<std::string> add_line(std::string_view line, std::size_t number, bool map,
                                      Table& table) {
  if (!utf8::is_valid(line)) return on_line("invalid UTF-8", number);
  const std::size_t tab = line.find('\t');
  if (!map) {
    if (tab != std::string_view::npos)
      return on_line("tab in a set key", number) + " (a set line is one key)";
    table.keys.push_back(line);
    table.lines.push_back(number);
    return Unit{};
  }
  if (tab == std::string_view::npos) return on_line("no tab between key and value", number);
  const std::string_view value = line.substr(tab + 1);
  if (value.find_first_not_of(" \t\r") == std::string_view::npos)
    return on_line("empty value", number);
  table.keys.push_back(line.substr(0, tab));
  table.values.push_back(value);
  table.lines.push_back(number);
  return Unit{};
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

// The struct expression for `kind`, without a trailing newline.
inline void write_table(TextSink& out, MacroKind kind, const Table& table, const HashState& state) {
  table_text::write_table(out, shape_of(kind), entries_of(table), state);
}

// The C++ header for `kind`.
inline void write_cpp_header(TextSink& out, MacroKind kind, const Table& table,
                             const HashState& state, const CppOptions& options) {
  table_text::write_cpp_header(out, shape_of(kind), entries_of(table), state, options);
}

}  // namespace zil::data_table

#endif  // ZIL_TOOLS_DATA_TABLE_H
