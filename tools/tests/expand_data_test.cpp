// zil-expand --data, run as a program: on the data files in
// zil_codegen/tests/data it must print exactly the expected texts there,
// which zil_codegen's builders are checked against too (tests/fixtures.rs);
// on malformed files it must name the line and exit with status 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDataDir = ZIL_DATA_DIR;
const fs::path kWorkDir = ZIL_WORK_DIR;

using zil::tool_run::exit_code;
using zil::tool_run::read_file;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

struct Outcome {
  int exit = -1;
  std::string out;
  std::string err;
};

// Runs zil-expand with `args`; `redirect` is appended to the command line
// (an input file name, or "<FILE" for standard input).
Outcome run_expand(const std::string& args, const std::string& redirect,
                   const std::string& stdout_target = "") {
  fs::create_directories(kWorkDir);
  const fs::path out = kWorkDir / "stdout.txt";
  const fs::path err = kWorkDir / "stderr.txt";
  const std::string target = stdout_target.empty() ? quoted(out) : stdout_target;
  const std::string command = "\"" + std::string(ZIL_EXPAND) + "\" " + args + " " + redirect +
                              " >" + target + " 2>" + quoted(err);
  Outcome run;
  run.exit = exit_code(std::system(command.c_str()));
  run.out = read_file(out);
  run.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Writes `text` to a data file of its own and runs `zil-expand --data KIND` on it.
Outcome run_data(const std::string& kind, const std::string& text) {
  fs::create_directories(kWorkDir);
  const fs::path input = kWorkDir / "input.txt";
  std::ofstream(input, std::ios::binary) << text;
  Outcome run = run_expand("--data " + kind, quoted(input));
  fs::remove(input);
  return run;
}

// NAME.KIND.expected is the text for data file NAME.txt under KIND.
TEST(ExpandData, PrintsTheExpectedTextOfEveryFixture) {
  std::set<std::string> kinds_seen;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".expected") continue;
    const fs::path stem_and_kind = path.stem();
    const std::string kind = stem_and_kind.extension().string().substr(1);
    const fs::path data = kDataDir / (stem_and_kind.stem().string() + ".txt");
    SCOPED_TRACE(path.filename().string());
    const Outcome run = run_expand("--data " + kind, quoted(data));
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, read_file(path));
    kinds_seen.insert(kind);
  }
  EXPECT_EQ(kinds_seen, (std::set<std::string>{"map", "ordered_map", "set", "ordered_set"}));
}

TEST(ExpandData, ReadsStandardInput) {
  const Outcome run = run_expand("--data set", "<" + quoted(kDataDir / "words.txt"));
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.out, read_file(kDataDir / "words.set.expected"));
}

// Nothing but blank lines, CRLF line ends and a byte order mark: no entries.
TEST(ExpandData, FilesWithoutEntriesGiveEmptyStructures) {
  const std::string empty_map =
      "zil::Map {\n    key: 12913932095322966823u64,\n    disps: &[],\n    entries: &[],\n}\n";
  const std::string empty_ordered_set =
      "zil::OrderedSet {\n    map: zil::OrderedMap {\n        key: 12913932095322966823u64,\n"
      "        disps: &[],\n        idxs: &[],\n        entries: &[],\n    }\n}\n";
  struct Case {
    const char* kind;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"map", "", empty_map},
      {"map", "\n\r\n\n", empty_map},
      {"ordered_set", "\xEF\xBB\xBF", empty_ordered_set},
      {"ordered_set", "\xEF\xBB\xBF\r\n\r\n", empty_ordered_set},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind + (": " + test.text));
    const Outcome run = run_data(test.kind, test.text);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, test.expected);
  }
}

TEST(ExpandData, RejectsMalformedFilesNamingTheLine) {
  struct Case {
    const char* name;
    const char* kind;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"duplicate", "map", "a\t1\nb\t2\n\na\t3\n",
       "duplicate key \"a\" on line 4 (first on line 1)"},
      // The first key, in input order, equal to an earlier one.
      {"first_duplicate", "set", "x\nq\ny\nz\ny\nq\n",
       "duplicate key \"y\" on line 5 (first on line 3)"},
      {"escaped_duplicate", "ordered_set", "a\"\\b\r\n\xE2\x80\xAE\r\na\"\\b\r\n",
       "duplicate key \"a\\\"\\\\b\" on line 3 (first on line 1)"},
      {"empty_key_twice", "ordered_map", "\t1\n\t2\n",
       "duplicate key \"\" on line 2 (first on line 1)"},
      {"no_tab", "map", "a\t1\nb\n", "no tab between key and value on line 2"},
      {"empty_value", "ordered_map", "a\t1\nb\t \r\n", "empty value on line 2"},
      {"tab_in_set", "set", "a\nb\tc\n", "tab in a set key on line 2 (a set line is one key)"},
      {"invalid_byte", "set", "ok\n\xFF\n", "invalid UTF-8 on line 2"},
      {"surrogate", "set", "\xED\xA0\x80\n", "invalid UTF-8 on line 1"},
      {"overlong", "ordered_set", "a\n\n\xC0\xAF", "invalid UTF-8 on line 3"},
      {"truncated", "set", "a\nb\xE2\x82", "invalid UTF-8 on line 2"},
      {"in_value", "map", "k\t\"\xFF\"\n", "invalid UTF-8 on line 1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome run = run_data(test.kind, test.text);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "error: " + test.error + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// The C++ output's options: a C++ name, a value type exactly for the maps,
// and only in data mode.
TEST(ExpandData, RejectsUnusableCppOptions) {
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"--data --cpp 1bad set", "error: --cpp takes a C++ name such as ns::table, not \"1bad\"\n"},
      {"--data --cpp a::::b set",
       "error: --cpp takes a C++ name such as ns::table, not \"a::::b\"\n"},
      {"--data --cpp t::m map", "error: a C++ map needs --value-type TYPE\n"},
      {"--data --cpp t::s --value-type int set",
       "error: a set has no values: --value-type is for maps\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args);
    const Outcome run = run_expand(test.args, quoted(kDataDir / "words.txt"));
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.err, test.error);
    EXPECT_EQ(run.out, "");
  }
  for (const char* args : {"--cpp t::s set", "--data --value-type int map"}) {
    SCOPED_TRACE(args);
    const Outcome run = run_expand(args, quoted(kDataDir / "words.txt"));
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.err.rfind("usage: zil-expand", 0), 0u);
  }
}

#ifdef __linux__
// A table that cannot be written is a failure, not a success.
TEST(ExpandData, ReportsAFailedWrite) {
  const Outcome run = run_expand("--data set", quoted(kDataDir / "words.txt"), "/dev/full");
  EXPECT_EQ(run.exit, 2);
  EXPECT_EQ(run.err, "error: cannot write standard output\n");
}
#endif

}  // namespace
