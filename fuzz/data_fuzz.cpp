// Fuzz target: a data file for `zil-expand --data` -> the data reader, as a
// map file and as a set file. The reader gives the table or the first
// unusable line, and the table is what the file says: each entry is the line
// its number names, read by a splitter of this target's own (a quoted key is
// checked through the round trip); an error names a
// line that is really there, with every line before it readable; a file
// written back from the table reads as the same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../tools/data_table.h"
#include "check.h"
#include "zil/utf8.h"

namespace {

using zil::fuzz::require;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's lines, numbered from 1: split at "\n", one "\r" before it
// dropped, the byte order mark at the start left out.
struct Lines {
  std::vector<std::string_view> text;
  std::vector<std::size_t> begin;  // offset of each line in the file
};

Lines split_lines(std::string_view file) {
  Lines lines;
  std::size_t pos = file.substr(0, kByteOrderMark.size()) == kByteOrderMark ? 3 : 0;
  while (pos < file.size()) {
    std::size_t end = file.find('\n', pos);
    const bool broken = end != std::string_view::npos;
    if (!broken) end = file.size();
    std::string_view line = file.substr(pos, end - pos);
    if (broken && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.text.push_back(line);
    lines.begin.push_back(pos);
    pos = broken ? end + 1 : end;
  }
  return lines;
}

bool inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// The line number at the end of "... on line N", or 0.
std::size_t line_of_error(const std::string& message) {
  const std::size_t at = message.rfind(" on line ");
  if (at == std::string::npos) return 0;
  std::size_t number = 0;
  for (std::size_t i = at + 9; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i)
    number = number * 10 + static_cast<std::size_t>(message[i] - '0');
  return number;
}

void check_table(std::string_view file, bool map, const zil::data_table::Table& table,
                 const Lines& lines) {
  require(table.keys.size() == table.lines.size(), "a key without its line number");
  require(table.values.size() == (map ? table.keys.size() : 0), "values do not match the keys");
  std::size_t previous = 0;
  for (std::size_t i = 0; i < table.keys.size(); ++i) {
    const std::size_t number = table.lines[i];
    require(number > previous && number <= lines.text.size(), "a line number out of order");
    previous = number;
    const std::string_view key = table.keys[i];
    require(zil::utf8::is_valid(key), "a key that is not UTF-8");
    const std::string_view line = lines.text[number - 1];
    // The key field: the line, or a map line up to its first tab. One that
    // starts with a quote is a quoted key, the others are their key.
    const std::string_view field = map ? line.substr(0, line.find('\t')) : line;
    const bool quoted = !field.empty() && field[0] == '"';
    if (quoted) {
      require(field.size() >= 2 && field.back() == '"', "a quoted key without its closing quote");
    } else {
      require(inside(key, file), "a key that is not a view into the file");
      require(key == field, "a key that is not its key field");
    }
    if (!map) continue;
    const std::string_view value = table.values[i];
    require(inside(value, file), "a value that is not a view into the file");
    require(quoted || key.empty() || key.back() != ' ', "a plain map key ending in a space");
    require(line.size() == field.size() + 1 + value.size() && line[field.size()] == '\t' &&
                line.substr(field.size() + 1) == value,
            "a map entry that is not its line split at the first tab");
    require(value.find_first_not_of(" \t\r") != std::string_view::npos, "a blank value");
  }
  // Every line not in the table is empty.
  std::size_t entry = 0;
  for (std::size_t n = 1; n <= lines.text.size(); ++n) {
    if (entry < table.lines.size() && table.lines[entry] == n) {
      ++entry;
      continue;
    }
    require(lines.text[n - 1].empty(), "a line left out of the table");
  }
}

// The table written back as a file of its own, each key written plainly or
// quoted as append_key_field chooses, reads as the same table. A value
// ending in "\r" (from "\r\r\n" or a last line) would lose it, so such
// tables are not written back.
void check_round_trip(bool map, const zil::data_table::Table& table) {
  std::string file(kByteOrderMark);
  for (std::size_t i = 0; i < table.keys.size(); ++i) {
    std::string line;
    zil::data_table::append_key_field(line, table.keys[i], map);
    if (map) line.append("\t").append(table.values[i]);
    if (!line.empty() && line.back() == '\r') return;
    file.append(line).append("\n");
  }
  const zil::data_table::ParseResult again = zil::data_table::parse_table(file, map);
  require(again.ok(), "a table written back does not read");
  require(again->keys == table.keys && again->values == table.values,
          "a table written back reads differently");
}

void check(std::string_view file, bool map) {
  const zil::data_table::ParseResult parsed = zil::data_table::parse_table(file, map);
  const Lines lines = split_lines(file);
  if (parsed.ok()) {
    check_table(file, map, *parsed, lines);
    check_round_trip(map, *parsed);
    return;
  }
  const std::size_t number = line_of_error(parsed.error());
  require(number >= 1 && number <= lines.text.size(), "an error that names no line of the file");
  const std::string_view line = lines.text[number - 1];
  require(!line.empty(), "an error on an empty line");
  if (parsed.error().rfind("invalid UTF-8", 0) == 0) {
    require(!zil::utf8::is_valid(line), "invalid UTF-8 reported on a UTF-8 line");
  }
  // The lines before the one at fault read without an error.
  const zil::data_table::ParseResult before =
      zil::data_table::parse_table(file.substr(0, lines.begin[number - 1]), map);
  require(before.ok(), "an error on a later line than the first bad one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  check(file, /*map=*/true);
  check(file, /*map=*/false);
  return 0;
}
