// Reading the hash state back out of the two texts of one table: the Rust
// text that zil-expand --data and zil_codegen write, and the C++ header of
// zil-expand --data --cpp, of a contract table or a fast one (--fast). The
// cross-language test compares the two.
#ifndef ZIL_TOOLS_TESTS_TEXT_READER_H
#define ZIL_TOOLS_TESTS_TEXT_READER_H

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table_text.h"

namespace zil::text_reader {

// The hash state and the keys of one text, keys written as Rust literals in
// the order of the text's items (slot order, or input order when ordered).
// A contract table has a hash key and displacements, a fast one a seed (in
// `key`) and pilots.
struct State {
  std::uint64_t key = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> disps;
  std::vector<std::uint32_t> pilots;
  std::vector<std::size_t> idxs;
  std::vector<std::string> keys;
};

// The string literal at the start of `text` ('"' first), up to its closing quote.
inline std::string leading_literal(const std::string& text) {
  std::size_t i = 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return text.substr(0, i + 1);
}

// The bytes of a C++ string literal as zil-expand --cpp writes them.
inline std::string decode_cpp_literal(const std::string& literal) {
  std::string bytes;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '\\') {
      bytes += literal[i];
      continue;
    }
    const char c = literal[++i];
    if (c >= '0' && c <= '7') {
      bytes +=
          static_cast<char>((c - '0') * 64 + (literal[i + 1] - '0') * 8 + (literal[i + 2] - '0'));
      i += 2;
    } else {
      bytes += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
  }
  return bytes;
}

// Which array a line of the text belongs to.
enum class Section { None, Disps, Pilots, Idxs, Items };

// Every run of decimal digits in `line` that `suffix` follows directly (and
// no letter or digit after it), in order.
inline std::vector<std::uint64_t> numbers(const std::string& line, const std::string& suffix) {
  std::vector<std::uint64_t> found;
  for (std::size_t i = 0; i < line.size();) {
    if (!std::isdigit(static_cast<unsigned char>(line[i])) ||
        (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1])))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    const std::size_t after = end + suffix.size();
    if (line.compare(end, suffix.size(), suffix) == 0 &&
        (after == line.size() || !std::isalnum(static_cast<unsigned char>(line[after]))))
      found.push_back(std::stoull(line.substr(i, end - i)));
    i = end;
  }
  return found;
}

inline void add_pairs(State& state, const std::vector<std::uint64_t>& words) {
  for (std::size_t i = 0; i + 1 < words.size(); i += 2)
    state.disps.emplace_back(static_cast<std::uint32_t>(words[i]),
                             static_cast<std::uint32_t>(words[i + 1]));
}

inline void add_pilots(State& state, const std::vector<std::uint64_t>& words) {
  for (const std::uint64_t word : words) state.pilots.push_back(static_cast<std::uint32_t>(word));
}

inline bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

inline State read_rust(const std::string& text) {
  State state;
  std::istringstream lines(text);
  std::string line;
  Section section = Section::None;
  while (std::getline(lines, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    const std::string trimmed = indent == std::string::npos ? "" : line.substr(indent);
    if (starts_with(trimmed, "key: ") || starts_with(trimmed, "seed: "))
      state.key = numbers(trimmed, "u64").at(0);
    if (starts_with(trimmed, "disps: &[")) section = Section::Disps;
    if (starts_with(trimmed, "pilots: &[")) section = Section::Pilots;
    if (starts_with(trimmed, "idxs: &[")) section = Section::Idxs;
    if (starts_with(trimmed, "entries: &[")) section = Section::Items;
    if (starts_with(trimmed, "]")) section = Section::None;
    if (section == Section::Disps) add_pairs(state, numbers(line, "u32"));
    if (section == Section::Pilots) add_pilots(state, numbers(line, "u32"));
    if (section == Section::Idxs) {
      for (const std::uint64_t i : numbers(line, "usize")) state.idxs.push_back(i);
    }
    if (section == Section::Items && starts_with(trimmed, "(\""))
      state.keys.push_back(leading_literal(trimmed.substr(1)));
  }
  return state;
}

inline State read_cpp(const std::string& text) {
  State state;
  std::istringstream lines(text);
  std::string line;
  Section section = Section::None;
  while (std::getline(lines, line)) {
    if (starts_with(line, "inline constexpr zil::table::") && line.find('(') != std::string::npos)
      state.key = numbers(line.substr(line.find('(')), "u").at(0);
    if (starts_with(line, "inline constexpr zil::table::Disp disps[]")) section = Section::Disps;
    if (starts_with(line, "inline constexpr std::uint32_t pilots[]")) section = Section::Pilots;
    if (starts_with(line, "inline constexpr std::uint32_t idxs[]")) section = Section::Idxs;
    if (line.find(" items[] = {") != std::string::npos) section = Section::Items;
    if (line == "};") section = Section::None;
    if (!starts_with(line, "    ")) continue;
    if (section == Section::Disps) add_pairs(state, numbers(line, "u"));
    if (section == Section::Pilots) add_pilots(state, numbers(line, "u"));
    if (section == Section::Idxs) {
      for (const std::uint64_t i : numbers(line, "u")) state.idxs.push_back(i);
    }
    if (section == Section::Items) {
      const std::string bytes = decode_cpp_literal(leading_literal(line.substr(line.find('"'))));
      state.keys.push_back(table_text::string_literal(bytes));
    }
  }
  return state;
}

}  // namespace zil::text_reader

#endif  // ZIL_TOOLS_TESTS_TEXT_READER_H
