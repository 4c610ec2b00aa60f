// Reading the hash state back out of the two texts of one table: the Rust
// text that zil-expand --data and zil_codegen write, and the C++ header of
// zil-expand --data --cpp. The cross-language test compares the two.
#ifndef ZIL_TOOLS_TESTS_TABLE_TEXT_H
#define ZIL_TOOLS_TESTS_TABLE_TEXT_H

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data_table.h"

namespace zil::table_text {

// The hash state and the keys of one text, keys written as Rust literals in
// the order of the text's items (slot order, or input order when ordered).
struct State {
  std::uint64_t key = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> disps;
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
enum class Section { None, Disps, Idxs, Items };

inline State read_rust(const std::string& text) {
  State state;
  std::istringstream lines(text);
  std::string line;
  Section section = Section::None;
  const std::regex key(R"(key: (\d+)u64,)"), pair(R"(\((\d+)u32, (\d+)u32\))"),
      index(R"((\d+)usize)");
  while (std::getline(lines, line)) {
    std::smatch m;
    const std::string trimmed =
        line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                     : line.find_first_not_of(' '));
    if (std::regex_search(line, m, key)) state.key = std::stoull(m[1]);
    if (trimmed.rfind("disps: &[", 0) == 0) section = Section::Disps;
    if (trimmed.rfind("idxs: &[", 0) == 0) section = Section::Idxs;
    if (trimmed.rfind("entries: &[", 0) == 0) section = Section::Items;
    if (trimmed.rfind("]", 0) == 0) section = Section::None;
    if (section == Section::Disps) {
      for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
        state.disps.emplace_back(std::stoul((*it)[1]), std::stoul((*it)[2]));
    }
    if (section == Section::Idxs) {
      for (std::sregex_iterator it(line.begin(), line.end(), index), end; it != end; ++it)
        state.idxs.push_back(std::stoul((*it)[1]));
    }
    if (section == Section::Items && trimmed.rfind("(\"", 0) == 0)
      state.keys.push_back(leading_literal(trimmed.substr(1)));
  }
  return state;
}

inline State read_cpp(const std::string& text) {
  State state;
  std::istringstream lines(text);
  std::string line;
  Section section = Section::None;
  const std::regex key(R"(^inline constexpr zil::table::\w+<.*> \w+\((\d+)u)"),
      pair(R"(\{(\d+)u, (\d+)u\})"), index(R"((\d+)u)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, key)) state.key = std::stoull(m[1]);
    if (line.rfind("inline constexpr zil::table::Disp disps[]", 0) == 0) section = Section::Disps;
    if (line.rfind("inline constexpr std::uint32_t idxs[]", 0) == 0) section = Section::Idxs;
    if (line.find(" items[] = {") != std::string::npos) section = Section::Items;
    if (line == "};") section = Section::None;
    if (line.rfind("    ", 0) != 0) continue;
    if (section == Section::Disps) {
      for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
        state.disps.emplace_back(std::stoul((*it)[1]), std::stoul((*it)[2]));
    }
    if (section == Section::Idxs) {
      for (std::sregex_iterator it(line.begin(), line.end(), index), end; it != end; ++it)
        state.idxs.push_back(std::stoul((*it)[1]));
    }
    if (section == Section::Items) {
      const std::size_t quote = line.find('"');
      const std::string bytes = decode_cpp_literal(leading_literal(line.substr(quote)));
      state.keys.push_back(data_table::string_literal(bytes));
    }
  }
  return state;
}

}  // namespace zil::table_text

#endif  // ZIL_TOOLS_TESTS_TABLE_TEXT_H
