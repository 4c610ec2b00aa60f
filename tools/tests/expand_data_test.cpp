// zil-expand --data, run as a program: on the data files in
// zil_codegen/tests/data it must print exactly the expected texts there
// (NAME.KIND.expected, and NAME.KIND.fast.expected with --fast), which
// zil_codegen's builders are checked against too (tests/fixtures.rs); on
// malformed files it must name the line and exit with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// NAME.KIND.expected is the text for data file NAME.txt under KIND, and
// NAME.KIND.fast.expected the fast table's text (--fast).
TEST(ExpandData, PrintsTheExpectedTextOfEveryFixture) {
  std::set<std::string> kinds_seen;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataDir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".expected") continue;
    fs::path stem_and_kind = path.stem();
    const bool fast = stem_and_kind.extension() == ".fast";
    if (fast) stem_and_kind = stem_and_kind.stem();
    const std::string kind = stem_and_kind.extension().string().substr(1);
    const fs::path data = kDataDir / (stem_and_kind.stem().string() + ".txt");
    SCOPED_TRACE(path.filename().string());
    const Outcome run =
        run_expand(std::string(fast ? "--data --fast " : "--data ") + kind, quoted(data));
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, read_file(path));
    kinds_seen.insert(kind + (fast ? " fast" : ""));
  }
  EXPECT_EQ(kinds_seen,
            (std::set<std::string>{"map", "ordered_map", "set", "ordered_set", "map fast",
                                   "ordered_map fast", "set fast", "ordered_set fast"}));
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
  const std::string empty_fast_set =
      "zil::FastSet {\n    map: zil::FastMap {\n        seed: 12913932095322966823u64,\n"
      "        pilots: &[],\n        entries: &[],\n    }\n}\n";
  const std::string empty_fast_ordered_map =
      "zil::FastOrderedMap {\n    seed: 12913932095322966823u64,\n    pilots: &[],\n"
      "    idxs: &[],\n    entries: &[],\n}\n";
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
      {"--fast set", "", empty_fast_set},
      {"--fast ordered_map", "\xEF\xBB\xBF\n\r\n", empty_fast_ordered_map},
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
      {"tab_in_set", "set", "a\nb\tc\n",
       "tab in a set key on line 2 (a set line is one key; write a tab as \\t in a quoted key)"},
      // A space before the tab would silently end the key.
      {"space_before_tab", "map", "red\t1\nred \t2\n",
       "space at the end of a key on line 2 (quote the key, \"key \", to keep the space, or "
       "remove it)"},
      {"quoted_and_plain_alike", "set", "abc\n\"abc\"\n",
       "duplicate key \"abc\" on line 2 (first on line 1)"},
      {"quoted_escapes_alike", "ordered_map", "\"a\\tb\"\t1\n\"\\u{61}\\u{9}b\"\t2\n",
       "duplicate key \"a\\tb\" on line 2 (first on line 1)"},
      {"unterminated", "set", "ok\n\"abc\n", "unterminated quoted key on line 2"},
      // A map line is split at its first tab, inside quotes too.
      {"raw_tab_in_quotes", "map", "\"a\tb\"\t1\n", "unterminated quoted key on line 1"},
      {"after_the_quote", "map", "\"a\" \t1\n", "text after the quoted key on line 1"},
      {"unknown_escape", "set", "\"a\\qb\"\n",
       "unknown escape in a quoted key on line 1 (\\t \\n \\r \\0 \\\\ \\\" \\u{...})"},
      {"surrogate_escape", "set", "\"\\u{D800}\"\n",
       "unknown escape in a quoted key on line 1 (\\t \\n \\r \\0 \\\\ \\\" \\u{...})"},
      {"long_escape", "set", "\"\\u{1000000}\"\n",
       "unknown escape in a quoted key on line 1 (\\t \\n \\r \\0 \\\\ \\\" \\u{...})"},
      {"invalid_byte", "set", "ok\n\xFF\n", "invalid UTF-8 on line 2"},
      {"surrogate", "set", "\xED\xA0\x80\n", "invalid UTF-8 on line 1"},
      {"overlong", "ordered_set", "a\n\n\xC0\xAF", "invalid UTF-8 on line 3"},
      {"truncated", "set", "a\nb\xE2\x82", "invalid UTF-8 on line 2"},
      {"in_value", "map", "k\t\"\xFF\"\n", "invalid UTF-8 on line 1"},
  };
  // The same errors for a fast table.
  for (const char* table : {"", "--fast "}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(table + std::string(test.name));
      const Outcome run = run_data(table + std::string(test.kind), test.text);
      EXPECT_EQ(run.exit, 1);
      EXPECT_EQ(run.err, "error: " + test.error + "\n");
      EXPECT_EQ(run.out, "");
    }
  }
}

// A key written quoted is its text: tabs, line breaks, quotes, trailing spaces
// and \u{…} characters, as the Rust literal of the entry shows; a set key may
// be empty.
TEST(ExpandData, QuotedKeysReadAsTheirText) {
  struct Case {
    const char* kind;
    std::string text;
    std::string entry;
  };
  const Case cases[] = {
      {"map", "\"a\\tb\"\t1\n", "(\"a\\tb\", 1)"},
      {"map", "\"red \"\t1\n", "(\"red \", 1)"},
      {"ordered_map", "\"\\\"q\\\\\"\t(2)\r\n", "(\"\\\"q\\\\\", (2))"},
      {"set", "\"line\\nbreak\\r\"\n", "(\"line\\nbreak\\r\", ())"},
      {"set", "\"\"\n", "(\"\", ())"},
      {"ordered_set", "\"\\0\\u{1F600}\\u{e9}\"", "(\"\\0\xF0\x9F\x98\x80\xC3\xA9\", ())"},
      // Only a key starting with a quote is quoted.
      {"map", "a\"b\\t\"\t3\n", "(\"a\\\"b\\\\t\\\"\", 3)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    const Outcome run = run_data(test.kind, test.text);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("        " + test.entry + "\n"), std::string::npos) << run.out;
  }
}

// The data line each item of a C++ map header stands for, by its #line marks,
// holds the item's key; a set's header has no marks.
TEST(ExpandData, CppMapItemsNameTheirDataLines) {
  const std::string text = "one\t1\r\n\ntwo\t2\nthree\t3\n\n\nfour\t4\nfive\t5\nsix\t6\n";
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  fs::create_directories(kWorkDir);
  const fs::path input = kWorkDir / "lines.tsv";
  std::ofstream(input, std::ios::binary) << text;
  for (const char* kind : {"map", "ordered_map", "--fast map", "--fast ordered_map"}) {
    SCOPED_TRACE(kind);
    const Outcome run =
        run_expand(std::string("--data --cpp t::m --value-type int ") + kind, quoted(input));
    ASSERT_EQ(run.exit, 0) << run.err;
    std::istringstream header(run.out);
    std::string line;
    std::size_t data_line = 0;  // the data line the header's next line stands for
    std::size_t items = 0;
    bool named = false;
    while (std::getline(header, line)) {
      if (line.rfind("#line ", 0) == 0) {
        data_line = std::stoul(line.substr(6));
        const std::size_t quote = line.find('"');
        if (quote != std::string::npos) {
          EXPECT_EQ(line.substr(quote), quoted(input));
          named = true;
        }
        continue;
      }
      if (line.rfind("    {{\"", 0) == 0) {
        ASSERT_TRUE(named) << "an item before the first mark: " << line;
        ASSERT_GE(data_line, 1u);
        ASSERT_LE(data_line, lines.size());
        const std::string key = line.substr(7, line.find('"', 7) - 7);
        EXPECT_EQ(lines[data_line - 1].substr(0, key.size() + 1), key + "\t") << line;
        ++items;
      }
      if (data_line != 0) ++data_line;
    }
    EXPECT_EQ(items, 6u);
  }
  for (const char* kind : {"set", "--fast ordered_set"}) {
    const Outcome set =
        run_expand(std::string("--data --cpp t::s ") + kind, quoted(kDataDir / "words.txt"));
    EXPECT_EQ(set.exit, 0);
    EXPECT_EQ(set.out.find("#line"), std::string::npos);
  }
  fs::remove(input);
}

// Headers of different names have different include guards, so that one
// translation unit can include any two of them.
TEST(ExpandData, CppHeadersOfDifferentNamesHaveDifferentGuards) {
  const std::vector<std::string> names = {"a_b::c",  "a::b_c", "app::time", "app::Time",
                                          "x::y::z", "x_y::z", "x::y_z"};
  std::vector<std::string> guards;
  for (const std::string& name : names) {
    const Outcome run = run_expand("--data --cpp " + name + " set", quoted(kDataDir / "words.txt"));
    ASSERT_EQ(run.exit, 0) << name << ": " << run.err;
    const std::size_t start = run.out.find("#ifndef ");
    ASSERT_NE(start, std::string::npos) << name;
    const std::size_t end = run.out.find('\n', start);
    guards.push_back(run.out.substr(start + 8, end - start - 8));
    EXPECT_NE(run.out.find("#define " + guards.back() + "\n"), std::string::npos) << name;
  }
  for (std::size_t i = 0; i < guards.size(); ++i) {
    for (std::size_t j = i + 1; j < guards.size(); ++j) {
      EXPECT_NE(guards[i], guards[j]) << names[i] << " and " << names[j];
    }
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
      {"--data --cpp app::int --value-type int map",
       "error: --cpp takes a C++ name such as ns::table, not \"app::int\": int is a C++ "
       "keyword\n"},
      {"--data --cpp co_await::x set",
       "error: --cpp takes a C++ name such as ns::table, not \"co_await::x\": co_await is a C++ "
       "keyword\n"},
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
}

// A command line that cannot be used says what is wrong, then shows the usage.
TEST(ExpandData, SaysWhatIsWrongWithTheCommandLine) {
  struct Case {
    std::string args;
    std::string error;
  };
  const std::string words = quoted(kDataDir / "words.txt");
  const Case cases[] = {
      {"--cpp t::s set " + words, "--cpp and --value-type are for --data"},
      {"--fast set " + words, "--fast is for --data (a macro body starts with #![fast] instead)"},
      {"--fast --cpp t::s set " + words, "--cpp and --value-type are for --data"},
      {"--data --value-type int map " + words, "--value-type is for --cpp"},
      {"--data mapp " + words, "unknown kind \"mapp\" (map, set, ordered_map or ordered_set)"},
      {"--data --cpp t::m --value-type int ordered-map " + words,
       "unknown kind \"ordered-map\" (map, set, ordered_map or ordered_set)"},
      {"--data sett <" + words,
       "unknown kind \"sett\" (map, set, ordered_map or ordered_set), and no file of that name"},
      {"--data --cpp t::m --value-type int --value-type long map " + words,
       "--value-type given twice"},
      {"--data --cpp t::m --cpp t::n set " + words, "--cpp given twice"},
      {"--data --cpp", "--cpp needs a value"},
      {"--data --kind set " + words, "unknown option --kind"},
      {"--data set " + words + " " + words, "unexpected argument " + words},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args);
    const Outcome run = run_expand(test.args, "");
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "error: " + test.error);
    EXPECT_NE(run.err.find("\nusage: zil-expand"), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
}

// The usage and the help name --fast.
TEST(ExpandData, HelpShowsTheFastOption) {
  const Outcome run = run_expand("--help", "");
  EXPECT_EQ(run.exit, 0);
  EXPECT_NE(run.out.find("usage: zil-expand [--stats] [--data [--fast]] "), std::string::npos);
  EXPECT_NE(run.out.find("\n  --fast   with --data: a fast table"), std::string::npos) << run.out;
}

#ifdef __linux__
// A table that cannot be written is a failure, not a success.
TEST(ExpandData, ReportsAFailedWrite) {
  for (const char* args : {"--data set", "--data --fast --cpp t::s set"}) {
    SCOPED_TRACE(args);
    const Outcome run = run_expand(args, quoted(kDataDir / "words.txt"), "/dev/full");
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.err, "error: cannot write standard output\n");
  }
}
#endif

}  // namespace
