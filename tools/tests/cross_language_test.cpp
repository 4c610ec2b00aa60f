// One table, two languages: for the fixtures in zil_codegen/tests/data, the
// C++ header of zil-expand --data --cpp carries exactly the hash key,
// displacements, slot indices and item order of the Rust text (the .expected
// files, which zil_codegen's builders and the macros are held to), both as
// text and as the tables zil_add_table compiled into this test; and the fast
// header (--fast) the seed, pilots, slot indices and item order of the fast
// Rust text (the .fast.expected files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data_table.h"
#include "text_reader.h"
#include "zil/build.h"
#include "zil_tables/fixtures/escapes_fast_ordered_set.h"
#include "zil_tables/fixtures/escapes_fast_set.h"
#include "zil_tables/fixtures/escapes_ordered_set.h"
#include "zil_tables/fixtures/escapes_set.h"
#include "zil_tables/fixtures/words_fast_ordered_set.h"
#include "zil_tables/fixtures/words_fast_set.h"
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

// A file in the work folder of the running test's own (CTest runs the tests
// at the same time).
fs::path work_file(const std::string& suffix) {
  fs::create_directories(kWorkDir);
  return kWorkDir /
         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix);
}

// The standard output of zil-expand with `args`, which must succeed.
std::string expand(const std::string& args) {
  const fs::path out = work_file(".out.txt");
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
  EXPECT_EQ(cpp.pilots, rust.pilots);
  EXPECT_EQ(cpp.idxs, rust.idxs);
  EXPECT_EQ(cpp.keys, rust.keys);
}

TEST(CrossLanguage, HeadersCarryTheHashStateOfTheRustTexts) {
  int fixtures = 0;
  int fast_fixtures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".expected") continue;
    fs::path stem_and_kind = path.stem();
    const bool fast = stem_and_kind.extension() == ".fast";
    if (fast) stem_and_kind = stem_and_kind.stem();
    const std::string kind = stem_and_kind.extension().string().substr(1);
    const fs::path data = kDataDir / (stem_and_kind.stem().string() + ".txt");
    SCOPED_TRACE(path.filename().string());
    const bool map = kind == "map" || kind == "ordered_map";
    const State rust = zil::text_reader::read_rust(read_file(path));
    ASSERT_FALSE(rust.keys.empty());
    // A contract text has displacements and no pilots, a fast one pilots only
    // (none at all when seed-only: up to kFastSeedOnlyMax keys).
    ASSERT_EQ(rust.disps.empty(), fast);
    ASSERT_EQ(rust.pilots.empty(), !fast || rust.keys.size() <= zil::kFastSeedOnlyMax);
    ASSERT_EQ(rust.idxs.empty(), kind.rfind("ordered", 0) != 0);
    const std::string header =
        expand(std::string(fast ? "--data --fast" : "--data") + " --cpp fixtures::table " +
               (map ? "--value-type int " : "") + kind + " \"" + data.string() + "\"");
    EXPECT_NE(header.find(fast ? "zil::table::Fast" : "zil::table::Disp"), std::string::npos);
    expect_same(zil::text_reader::read_cpp(header), rust);
    ++(fast ? fast_fixtures : fixtures);
  }
  EXPECT_EQ(fixtures, 6);
  EXPECT_EQ(fast_fixtures, 6);
}

// `text` without its blanks: the renderer of a macro's expansion and the
// table writer lay out the same tokens differently.
std::string without_blanks(const std::string& text) {
  std::string tokens;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') tokens += c;
  }
  return tokens;
}

// For every fixture, a macro body of the same entries (keys as string
// literals, values as written), expanded by zil-expand, gives the tokens of
// the Rust text: the contract's text for the body as it is, the fast text
// for the body opening with #![fast].
TEST(CrossLanguage, MacroBodiesExpandToTheTextsOfTheirDataFiles) {
  int fixtures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".expected") continue;
    fs::path stem_and_kind = path.stem();
    const bool fast = stem_and_kind.extension() == ".fast";
    if (fast) stem_and_kind = stem_and_kind.stem();
    const std::string kind = stem_and_kind.extension().string().substr(1);
    SCOPED_TRACE(path.filename().string());
    const std::string text = read_file(kDataDir / (stem_and_kind.stem().string() + ".txt"));
    const bool map = kind == "map" || kind == "ordered_map";
    const zil::data_table::ParseResult parsed = zil::data_table::parse_table(text, map);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    std::string body = fast ? "#![fast]\n" : "";
    for (std::size_t i = 0; i < parsed->keys.size(); ++i) {
      body += zil::data_table::string_literal(parsed->keys[i]);
      if (map) body += " => " + std::string(parsed->values[i]);
      body += ",\n";
    }
    const fs::path body_file = work_file(".body.rs");
    std::ofstream(body_file, std::ios::binary) << body;
    EXPECT_EQ(without_blanks(expand(kind + " \"" + body_file.string() + "\"")),
              without_blanks(read_file(path)));
    fs::remove(body_file);
    ++fixtures;
  }
  EXPECT_EQ(fixtures, 12);
}

// The key of a set's item or of a map's entry.
inline std::string_view key_of(std::string_view key) { return key; }
template <class V>
std::string_view key_of(const zil::table::Entry<std::string_view, V>& entry) {
  return entry.key;
}

// The keys of a compiled table as Rust literals in item order.
template <class Table>
void add_keys(State& state, const Table& table) {
  for (const auto& item : table)
    state.keys.push_back(zil::data_table::string_literal(key_of(item)));
}

// The state of a compiled table.
template <class Table>
State state_of(const Table& table) {
  State state;
  state.key = table.hash_key();
  for (std::size_t b = 0; b < table.disp_count(); ++b)
    state.disps.emplace_back(table.disps()[b].d1, table.disps()[b].d2);
  if (table.idxs() != nullptr) state.idxs.assign(table.idxs(), table.idxs() + table.size());
  add_keys(state, table);
  return state;
}

// The state of a compiled fast table (which shows no slot indices).
template <class Table>
State fast_state_of(const Table& table) {
  State state;
  state.key = table.seed();
  state.pilots.assign(table.pilots(), table.pilots() + table.pilot_count());
  add_keys(state, table);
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

TEST(CrossLanguage, CompiledFastTablesCarryTheStateOfTheFastRustTexts) {
  expect_same(fast_state_of(fixtures::words_fast_set), rust_state("words.set.fast.expected"));
  for (const char* name :
       {"words.ordered_set.fast.expected", "escapes.ordered_set.fast.expected"}) {
    SCOPED_TRACE(name);
    const State rust = rust_state(name);
    const bool words = std::string_view(name).rfind("words", 0) == 0;
    const State cpp = words ? fast_state_of(fixtures::words_fast_ordered_set)
                            : fast_state_of(fixtures::escapes_fast_ordered_set);
    State without_idxs = rust;
    without_idxs.idxs.clear();
    expect_same(cpp, without_idxs);
    // The fast set in slot order lists the ordered one's keys through the
    // Rust text's indices, and the ordered table finds each key at its place.
    State slots = without_idxs;
    for (std::size_t s = 0; s < rust.idxs.size(); ++s) slots.keys[s] = rust.keys[rust.idxs[s]];
    expect_same(
        words ? fast_state_of(fixtures::words_fast_set) : fast_state_of(fixtures::escapes_fast_set),
        slots);
    for (std::size_t i = 0; i < rust.keys.size(); ++i) {
      const auto& table =
          words ? fixtures::words_fast_ordered_set : fixtures::escapes_fast_ordered_set;
      EXPECT_EQ(table.find(table.begin()[i]), table.begin() + i);
    }
  }
}

// The state of a table built at run time (zil/build.h), a contract one or
// a fast one, with the slot indices of an ordered table.
template <class View, class Item>
State built_state_of(const zil::table::Owned<View, Item, zil::table::Disp>& table) {
  return state_of(table);
}
template <class View, class Item>
State built_state_of(const zil::table::Owned<View, Item, std::uint32_t>& table) {
  State state = fast_state_of(table);
  if (table.idxs() != nullptr) state.idxs.assign(table.idxs(), table.idxs() + table.size());
  return state;
}

// The state of the table of `kind` that zil/build.h builds from a data
// file's entries; `tag...` is zil::fast or nothing.
template <class... Tag>
State built_state(const std::string& kind, const zil::data_table::Table& data, Tag... tag) {
  const auto& keys = data.keys;
  const auto& values = data.values;
  if (kind == "set") return built_state_of(*zil::table::build_set(keys, tag...));
  if (kind == "ordered_set") return built_state_of(*zil::table::build_ordered_set(keys, tag...));
  if (kind == "map") return built_state_of(*zil::table::build_map(keys, values, tag...));
  return built_state_of(*zil::table::build_ordered_map(keys, values, tag...));
}

// The run-time builders give the state of zil-expand --data --cpp's header
// for the same data (and with zil::fast, of the --fast header): the same
// hash key or seed, displacements or pilots, slot indices and item order.
TEST(CrossLanguage, BuiltTablesCarryTheStateOfTheHeaders) {
  const char* const cases[][2] = {
      {"words", "set"}, {"words", "ordered_set"}, {"escapes", "set"},    {"escapes", "ordered_set"},
      {"ports", "map"}, {"ports", "ordered_map"}, {"ports_crlf", "map"},
  };
  for (const auto& [name, kind] : cases) {
    const fs::path data = kDataDir / (std::string(name) + ".txt");
    const bool map = std::string_view(kind).find("map") != std::string_view::npos;
    const std::string text = read_file(data);
    const zil::data_table::ParseResult parsed = zil::data_table::parse_table(text, map);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(name) + " " + kind + (fast ? " fast" : ""));
      const State header = zil::text_reader::read_cpp(
          expand(std::string(fast ? "--data --fast" : "--data") + " --cpp fixtures::table " +
                 (map ? "--value-type int " : "") + kind + " \"" + data.string() + "\""));
      ASSERT_EQ(header.keys.size(), parsed->keys.size());
      ASSERT_EQ(header.pilots.empty(), !fast || header.keys.size() <= zil::kFastSeedOnlyMax);
      expect_same(fast ? built_state(kind, *parsed, zil::fast) : built_state(kind, *parsed),
                  header);
    }
  }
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
      EXPECT_TRUE(words ? fixtures::words_fast_set.contains(probe)
                        : fixtures::escapes_fast_set.contains(probe))
          << probe;
      EXPECT_EQ(words ? fixtures::words_fast_ordered_set.at(probe)
                      : fixtures::escapes_fast_ordered_set.at(probe),
                key);
      const std::string miss = probe + "\x02";
      EXPECT_FALSE(words ? fixtures::words_set.contains(miss)
                         : fixtures::escapes_set.contains(miss));
      EXPECT_FALSE(words ? fixtures::words_fast_set.contains(miss)
                         : fixtures::escapes_fast_set.contains(miss));
    }
  }
}

// A lookup in a generated header runs at compile time.
static_assert(fixtures::words_set.contains("html"));
static_assert(!fixtures::words_set.contains("htmlx"));
static_assert(*fixtures::words_ordered_set.begin() == "html");
static_assert(fixtures::escapes_ordered_set.contains(std::string_view("nul\0byte", 8)));
static_assert(fixtures::words_fast_set.contains("html"));
static_assert(!fixtures::words_fast_set.contains("htmlx"));
static_assert(*fixtures::words_fast_ordered_set.begin() == "html");
static_assert(fixtures::escapes_fast_ordered_set.contains(std::string_view("nul\0byte", 8)));

}  // namespace
