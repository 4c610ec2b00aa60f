// One table, two languages: for the fixtures in zil_codegen/tests/data, the
// C++ header of zil-expand --data --cpp carries exactly the hash key,
// displacements, slot indices and item order of the Rust text (the .expected
// files, which zil_codegen's builders and the macros are held to), both as
// text and as the tables zil_add_table compiled into this test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "data_table.h"
#include "text_reader.h"
#include "zil_tables/fixtures/escapes_ordered_set.h"
#include "zil_tables/fixtures/escapes_set.h"
#include "zil_tables/fixtures/words_ordered_set.h"
#include "zil_tables/fixtures/words_set.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
using zil::text_reader::State;

const fs::path kDataDir = ZIL_DATA_DIR;
const fs::path kWorkDir = ZIL_WORK_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard output of zil-expand with `args`, which must succeed.
std::string expand(const std::string& args) {
  fs::create_directories(kWorkDir);
  const fs::path out = kWorkDir / "cross_language.txt";
  const std::string command =
      "\"" + std::string(ZIL_EXPAND) + "\" " + args + " >\"" + out.string() + "\"";
  const int status = std::system(command.c_str());
#ifndef _WIN32
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
#else
  EXPECT_EQ(status, 0) << command;
#endif
  std::string text = read_file(out);
  fs::remove(out);
  return text;
}

void expect_same(const State& cpp, const State& rust) {
  EXPECT_EQ(cpp.key, rust.key);
  EXPECT_EQ(cpp.disps, rust.disps);
  EXPECT_EQ(cpp.idxs, rust.idxs);
  EXPECT_EQ(cpp.keys, rust.keys);
}

TEST(CrossLanguage, HeadersCarryTheHashStateOfTheRustTexts) {
  int fixtures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".expected") continue;
    const std::string kind = path.stem().extension().string().substr(1);
    const fs::path data = kDataDir / (path.stem().stem().string() + ".txt");
    SCOPED_TRACE(path.filename().string());
    const bool map = kind == "map" || kind == "ordered_map";
    const State rust = zil::text_reader::read_rust(read_file(path));
    ASSERT_FALSE(rust.keys.empty());
    ASSERT_FALSE(rust.disps.empty());
    ASSERT_EQ(rust.idxs.empty(), kind.rfind("ordered", 0) != 0);
    const std::string header =
        expand("--data --cpp fixtures::table " + std::string(map ? "--value-type int " : "") +
               kind + " \"" + data.string() + "\"");
    expect_same(zil::text_reader::read_cpp(header), rust);
    ++fixtures;
  }
  EXPECT_EQ(fixtures, 6);
}

// The state of a compiled table, keys as Rust literals in item order.
template <class Table>
State state_of(const Table& table) {
  State state;
  state.key = table.hash_key();
  for (std::size_t b = 0; b < table.disp_count(); ++b)
    state.disps.emplace_back(table.disps()[b].d1, table.disps()[b].d2);
  if (table.idxs() != nullptr) state.idxs.assign(table.idxs(), table.idxs() + table.size());
  for (const std::string_view key : table)
    state.keys.push_back(zil::data_table::string_literal(key));
  return state;
}

State rust_state(const char* expected) {
  return zil::text_reader::read_rust(read_file(kDataDir / expected));
}

TEST(CrossLanguage, CompiledTablesCarryTheHashStateOfTheRustTexts) {
  expect_same(state_of(fixtures::words_set), rust_state("words.set.expected"));
  expect_same(state_of(fixtures::words_ordered_set), rust_state("words.ordered_set.expected"));
  expect_same(state_of(fixtures::escapes_ordered_set), rust_state("escapes.ordered_set.expected"));
  // A set in slot order lists the ordered set's keys through its indices.
  State ordered = rust_state("escapes.ordered_set.expected");
  State slots = ordered;
  slots.idxs.clear();
  for (std::size_t s = 0; s < ordered.idxs.size(); ++s)
    slots.keys[s] = ordered.keys[ordered.idxs[s]];
  expect_same(state_of(fixtures::escapes_set), slots);
}

// Every key of the data file is found, through the C++ hashing of the probe.
TEST(CrossLanguage, CompiledTablesFindEveryKeyOfTheirFiles) {
  for (const char* file : {"words.txt", "escapes.txt"}) {
    SCOPED_TRACE(file);
    const std::string text = read_file(kDataDir / file);
    const zil::data_table::ParseResult parsed = zil::data_table::parse_table(text, false);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const bool words = std::string_view(file) == "words.txt";
    for (const std::string_view key : parsed->keys) {
      const std::string probe(key);  // not the table's own bytes
      EXPECT_TRUE(words ? fixtures::words_set.contains(probe)
                        : fixtures::escapes_set.contains(probe))
          << probe;
      EXPECT_EQ(
          words ? fixtures::words_ordered_set.at(probe) : fixtures::escapes_ordered_set.at(probe),
          key);
      const std::string miss = probe + "\x02";
      EXPECT_FALSE(words ? fixtures::words_set.contains(miss)
                         : fixtures::escapes_set.contains(miss));
    }
  }
}

// A lookup in a generated header runs at compile time.
static_assert(fixtures::words_set.contains("html"));
static_assert(!fixtures::words_set.contains("htmlx"));
static_assert(*fixtures::words_ordered_set.begin() == "html");
static_assert(fixtures::escapes_ordered_set.contains(std::string_view("nul\0byte", 8)));

}  // namespace
