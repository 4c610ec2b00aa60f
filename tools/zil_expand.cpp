// zil-expand: runs the zil macro pipeline on a macro body read from a file or
// from standard input, outside rustc, and prints the expansion as Rust text or
// the body's diagnostic the way rustc shows it. With --data it reads a data
// file of keys instead and prints the table that zil_codegen writes for them
// (data_table.h), for build pipelines outside cargo.
//
//   zil-expand [--stats] [--data [--fast]] [map|set|ordered_map|ordered_set] [FILE]
//   zil-expand --data [--fast] --cpp NS::NAME [--value-type TYPE] [KIND] [FILE]
//
// --cpp writes a C++ header instead of the Rust text: the table as a
// constexpr zil::table view (zil/table.h) named NAME in namespace NS.
// --fast makes the data file's table a fast one (zil::FastMap and its
// kin, zil/fast_table.h for C++); a macro body asks for one with its own
// `#![fast]`.
//
// The kind defaults to map. Exit status: 0 expanded; 1 the body is rejected
// (a compile error, or text that does not lex) or the data file is (a line
// that is not an entry, a duplicate key); 2 the invocation failed, or the
// command line or the file is unusable. --stats prints the time of each phase
// to standard error.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_table.h"
#include "expand.h"
#include "lexer.h"
#include "output.h"
#include "render.h"
#include "tokens.h"
#include "zil/utf8.h"

namespace {

constexpr int kExitExpanded = 0;
constexpr int kExitRejected = 1;
constexpr int kExitFailed = 2;

constexpr const char* kUsage =
    "usage: zil-expand [--stats] [--data [--fast]] [map|set|ordered_map|ordered_set] [FILE]\n"
    "       zil-expand --data [--fast] --cpp NS::NAME [--value-type TYPE] [KIND] [FILE]\n";

constexpr const char* kHelp =
    "Expands a zil macro body read from FILE (or standard input, also for FILE \"-\")\n"
    "and prints the struct expression, or the body's diagnostic. The kind defaults to map.\n"
    "\n"
    "  --data   FILE is a data file, not a macro body: one entry per line, a map line\n"
    "           KEY<TAB>VALUE (split at the first tab; VALUE is a Rust expression,\n"
    "           copied as is), a set line KEY alone. Keys are string keys, taken\n"
    "           literally, except a key starting with '\"': \"...\" with the escapes\n"
    "           \\t \\n \\r \\0 \\\\ \\\" \\u{HEX}, for a tab, a line break, a leading quote\n"
    "           or a map key's trailing space (a plain map key may not end in one).\n"
    "           Empty lines are skipped, CRLF line ends and a leading byte\n"
    "           order mark are accepted. Prints the text zil_codegen writes for the\n"
    "           same keys in the same order: one entry per line.\n"
    "  --fast   with --data: a fast table (zil::FastMap, FastSet, FastOrderedMap,\n"
    "           FastOrderedSet; with --cpp zil::table::FastMap etc. of\n"
    "           zil/fast_table.h), the one zil_codegen's builders write after fast().\n"
    "           A macro body asks for a fast table with `#![fast]` at its start.\n"
    "  --cpp NS::NAME\n"
    "           with --data: prints a C++ header instead, defining the table as\n"
    "           `inline constexpr zil::table::Map<std::string_view, TYPE> NAME` (Set,\n"
    "           OrderedMap, OrderedSet by kind) in namespace NS (zil/table.h), with\n"
    "           the same hash state as the Rust text. Values are C++ expressions;\n"
    "           a map's items carry #line marks naming the data file's lines. NS and\n"
    "           NAME are identifiers, not C++ keywords.\n"
    "  --value-type TYPE\n"
    "           with --cpp, for maps: the C++ type of the values.\n"
    "  --stats  prints the time of each phase to standard error.\n"
    "\n"
    "Exit status: 0 printed; 1 the body or the data file is rejected (a compile\n"
    "error, a malformed data line, a duplicate key); 2 the invocation failed.\n";

struct Options {
  zil::MacroKind kind = zil::MacroKind::Map;
  std::optional<std::string> file;  // none: standard input
  bool stats = false;
  bool data = false;
  bool fast = false;
  bool help = false;
  std::optional<std::string> cpp;         // --cpp NS::NAME
  std::optional<std::string> value_type;  // --value-type TYPE
};

std::optional<zil::MacroKind> kind_named(std::string_view name) {
  if (name == "map") return zil::MacroKind::Map;
  if (name == "set") return zil::MacroKind::Set;
  if (name == "ordered_map") return zil::MacroKind::OrderedMap;
  if (name == "ordered_set") return zil::MacroKind::OrderedSet;
  return std::nullopt;
}

// The options, or what is wrong with the command line.
struct ParsedArgs {
  std::optional<Options> options;
  std::string error;
};

ParsedArgs wrong(std::string error) { return ParsedArgs{std::nullopt, std::move(error)}; }

bool looks_like_kind(std::string_view word) {
  return word.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos;
}

// args := option* [kind] [FILE] option*     (FILE "-" is standard input)
ParsedArgs parse_args(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--data") {
      options.data = true;
    } else if (arg == "--fast") {
      options.fast = true;
    } else if (arg == "--cpp" || arg == "--value-type") {
      if (i + 1 == argc) return wrong(std::string(arg) + " needs a value");
      std::optional<std::string>& slot = arg == "--cpp" ? options.cpp : options.value_type;
      if (slot) return wrong(std::string(arg) + " given twice");
      slot = std::string(argv[++i]);
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return wrong("unknown option " + std::string(arg));
    } else {
      positional.push_back(arg);
    }
  }
  std::size_t next = 0;
  if (next < positional.size()) {
    if (std::optional<zil::MacroKind> kind = kind_named(positional[next])) {
      options.kind = *kind;
      ++next;
    } else if (positional.size() > 1) {
      return wrong("unknown kind \"" + std::string(positional[next]) +
                   "\" (map, set, ordered_map or ordered_set)");
    } else if (looks_like_kind(positional[next]) && !std::filesystem::exists(positional[next])) {
      // One lowercase word that names no file: a kind misspelt, or a file missing.
      return wrong("unknown kind \"" + std::string(positional[next]) +
                   "\" (map, set, ordered_map or ordered_set), and no file of that name");
    }
  }
  if (next < positional.size() && positional[next] != "-")
    options.file = std::string(positional[next]);
  if (next < positional.size()) ++next;
  if (next != positional.size())
    return wrong("unexpected argument \"" + std::string(positional[next]) + "\"");
  // The C++ options belong to the data mode, and the value type to a C++ map.
  if ((options.cpp || options.value_type) && !options.data)
    return wrong("--cpp and --value-type are for --data");
  if (options.value_type && !options.cpp) return wrong("--value-type is for --cpp");
  if (options.fast && !options.data)
    return wrong("--fast is for --data (a macro body starts with #![fast] instead)");
  return ParsedArgs{options, std::string()};
}

bool read_stream(std::FILE* stream, std::string& text) {
  char chunk[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, n);
  return std::ferror(stream) == 0;
}

// The whole input, or nothing (with a message printed) when it cannot be read.
std::optional<std::string> read_input(const Options& options) {
  std::string text;
  if (!options.file) {
    if (read_stream(stdin, text)) return text;
    std::fprintf(stderr, "error: cannot read standard input: %s\n", std::strerror(errno));
    return std::nullopt;
  }
  std::FILE* stream = std::fopen(options.file->c_str(), "rb");
  if (stream == nullptr) {
    std::fprintf(stderr, "error: cannot open %s: %s\n", options.file->c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  const bool ok = read_stream(stream, text);
  std::fclose(stream);
  if (ok) return text;
  std::fprintf(stderr, "error: cannot read %s\n", options.file->c_str());
  return std::nullopt;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence(std::string_view text) { return zil::utf8::decode(text).size; }

// One character of a source line as a diagnostic shows it: a tab as four
// spaces, a byte that is not UTF-8 as U+FFFD. Returns the bytes it took.
std::size_t show_char(std::string_view text, std::string& shown, std::size_t& width) {
  if (text[0] == '\t') {
    shown += "    ";
    width = 4;
    return 1;
  }
  width = 1;
  const std::size_t length = utf8_sequence(text);
  if (length == 0) {
    shown += "\xEF\xBF\xBD";
    return 1;
  }
  shown.append(text.substr(0, length));
  return length;
}

// Where a byte offset lies: its line (1-based, with the line's bytes) and its
// column (1-based, in characters).
struct Location {
  std::size_t line_number = 1;
  std::size_t column = 1;
  std::size_t line_begin = 0;
  std::size_t line_end = 0;
};

Location locate(std::string_view text, std::size_t offset) {
  Location at;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++at.line_number;
    at.line_begin = i + 1;
  }
  at.line_end = text.find('\n', at.line_begin);
  if (at.line_end == std::string_view::npos) at.line_end = text.size();
  if (at.line_end > at.line_begin && text[at.line_end - 1] == '\r') --at.line_end;
  for (std::size_t i = at.line_begin; i < offset && i < text.size();) {
    std::size_t length = utf8_sequence(text.substr(i));
    i += length == 0 ? 1 : length;
    ++at.column;
  }
  return at;
}

// rustc's layout:
//   error: MESSAGE
//    --> FILE:LINE:COL
//     |
//   LINE | source line
//     |      ^^^^
// The carets run under [begin, end), cut at the end of the first line.
void print_diagnostic(std::string_view message, std::string_view file, std::string_view text,
                      std::size_t begin, std::size_t end) {
  const Location at = locate(text, begin);
  const std::string number = std::to_string(at.line_number);
  const std::string gutter(number.size(), ' ');
  std::string source;
  std::string carets;
  const std::size_t line_end = at.line_end;
  for (std::size_t i = at.line_begin; i < line_end;) {
    std::size_t width = 0;
    const std::size_t taken = show_char(text.substr(i, line_end - i), source, width);
    if (i < begin) carets.append(width, ' ');
    if (i >= begin && i < end) carets.append(width, '^');
    i += taken;
  }
  // An empty span, or one at the end of a line, still gets a caret.
  if (carets.find('^') == std::string::npos) carets += '^';
  std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fprintf(stderr, "%s--> %.*s:%zu:%zu\n", gutter.c_str(), static_cast<int>(file.size()),
               file.data(), at.line_number, at.column);
  std::fprintf(stderr, "%s |\n", gutter.c_str());
  std::fprintf(stderr, "%s | %s\n", number.c_str(), source.c_str());
  std::fprintf(stderr, "%s | %s\n", gutter.c_str(), carets.c_str());
}

class Stopwatch {
 public:
  // Milliseconds since the last lap (or since construction).
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// What --stats reports.
struct Stats {
  std::size_t bytes = 0;
  std::size_t tokens = 0;
  double read = 0;
  double lex = 0;
  double expand = 0;
  double render = 0;
};

void print_stats(const Stats& s) {
  std::fprintf(stderr, "input:  %zu bytes, %zu tokens\n", s.bytes, s.tokens);
  std::fprintf(stderr, "read:   %10.3f ms\n", s.read);
  std::fprintf(stderr, "lex:    %10.3f ms\n", s.lex);
  std::fprintf(stderr, "expand: %10.3f ms (parse, generate, emit)\n", s.expand);
  std::fprintf(stderr, "render: %10.3f ms (render and print)\n", s.render);
}

// Prints the expansion of `text` as Rust text, or its diagnostic.
int expand_text(const Options& options, const std::string& text, Stats& stats) {
  Stopwatch clock;
  const std::string file = options.file ? *options.file : "<stdin>";
  zil::LexResult lexed = zil::lex(text);
  stats.lex = clock.lap();
  if (!lexed.ok()) {
    const std::size_t at = lexed.error().offset;
    print_diagnostic(lexed.error().message, file, text, at, at + 1);
    return kExitRejected;
  }
  const zil::LexedSource& source = *lexed;
  stats.tokens = source.tokens.size();

  zil::Expansion expansion = zil::expand(options.kind, source.tokens);
  stats.expand = clock.lap();
  if (const zil::Failure* failure = expansion.failure()) {
    std::fprintf(stderr, "error: %s\n", failure->text.c_str());
    return kExitFailed;
  }
  if (const zil::Error* error = expansion.rejection()) {
    const zil::SourceRange range = source.span(error->start, error->end);
    print_diagnostic(error->message, file, text, range.begin, range.end);
    return kExitRejected;
  }

  // Copied keys and values print as they are written in the file.
  const std::string_view all = text;
  std::string rendered = zil::render(
      *expansion.structure(), source.tokens, [&](std::uint32_t first, std::uint32_t last) {
        const zil::SourceRange range = source.span(first, last);
        return std::string(all.substr(range.begin, range.end - range.begin));
      });
  rendered += '\n';
  std::fwrite(rendered.data(), 1, rendered.size(), stdout);
  std::fflush(stdout);
  stats.render = clock.lap();
  return kExitExpanded;
}

int run(const Options& options) {
  Stats stats;
  Stopwatch clock;
  std::optional<std::string> text = read_input(options);
  if (!text) return kExitFailed;
  stats.read = clock.lap();
  stats.bytes = text->size();
  const int status = expand_text(options, *text, stats);
  if (options.stats) print_stats(stats);
  return status;
}

// What --stats reports in data mode.
struct DataStats {
  std::size_t bytes = 0;
  std::size_t entries = 0;
  double read = 0;
  double parse = 0;
  double generate = 0;
  double write = 0;
};

void print_data_stats(const DataStats& s) {
  std::fprintf(stderr, "input:    %zu bytes, %zu entries\n", s.bytes, s.entries);
  std::fprintf(stderr, "read:     %10.3f ms\n", s.read);
  std::fprintf(stderr, "parse:    %10.3f ms\n", s.parse);
  std::fprintf(stderr, "generate: %10.3f ms\n", s.generate);
  std::fprintf(stderr, "write:    %10.3f ms\n", s.write);
}

// The generator's failure as the data file's error.
int report_generate_failure(const zil::GenerateError& error, const zil::data_table::Table& table) {
  if (error.failure != zil::GenerateFailure::IdenticalHashInput) {
    std::fprintf(stderr, "error: failed to solve ZIL for %zu entries\n", table.keys.size());
    return kExitFailed;
  }
  // A string key feeds the hash its bytes alone, so identical input means
  // equal keys, and the pair is the first repeated key with its first copy.
  const std::string key = zil::data_table::string_literal(table.keys[error.second]);
  std::fprintf(stderr, "error: duplicate key %s on line %zu (first on line %zu)\n", key.c_str(),
               table.lines[error.second], table.lines[error.first]);
  return kExitRejected;
}

bool is_map_kind(zil::MacroKind kind) {
  return kind == zil::MacroKind::Map || kind == zil::MacroKind::OrderedMap;
}

// The C++ options, or nothing (with a message printed) when they are unusable.
std::optional<zil::data_table::CppOptions> cpp_options(const Options& options) {
  std::optional<zil::data_table::CppOptions> cpp = zil::data_table::cpp_name(*options.cpp);
  if (!cpp) {
    std::fprintf(stderr, "error: --cpp takes a C++ name such as ns::table, not \"%s\"",
                 options.cpp->c_str());
    if (const std::optional<std::string_view> keyword = zil::table_text::keyword_part(*options.cpp))
      std::fprintf(stderr, ": %.*s is a C++ keyword", static_cast<int>(keyword->size()),
                   keyword->data());
    std::fputs("\n", stderr);
    return std::nullopt;
  }
  const bool map = is_map_kind(options.kind);
  if (map != options.value_type.has_value()) {
    std::fputs(map ? "error: a C++ map needs --value-type TYPE\n"
                   : "error: a set has no values: --value-type is for maps\n",
               stderr);
    return std::nullopt;
  }
  if (map) cpp->value_type = *options.value_type;
  return cpp;
}

// Prints the table of `table` with the hash state the generator found (a
// GenerateResult or a FastGenerateResult), or why there is none.
template <class Result>
int write_data_table(const Options& options, std::optional<zil::data_table::CppOptions>& cpp,
                     const zil::data_table::Table& table, const Result& result, Stopwatch& clock,
                     DataStats& stats) {
  stats.generate = clock.lap();
  if (!result.ok()) return report_generate_failure(result.error, table);
  if (!zil::data_table::fits(*result.state, table.keys.size())) {
    std::fprintf(stderr, "error: the generator gave a hash state that does not fit the entries\n");
    return kExitFailed;
  }
  zil::data_table::TextSink out(stdout);
  if (cpp) {
    // A map's items name their lines in the data file, for the compiler's errors.
    cpp->line_file = options.file ? *options.file : "<stdin>";
    cpp->lines = table.lines.data();
    zil::data_table::write_cpp_header(out, options.kind, table, *result.state, *cpp);
  } else {
    zil::data_table::write_table(out, options.kind, table, *result.state);
    out.push("\n");
  }
  const bool written = out.flush() && std::fflush(stdout) == 0;
  stats.write = clock.lap();
  if (written) return kExitExpanded;
  std::fprintf(stderr, "error: cannot write standard output\n");
  return kExitFailed;
}

// Prints the table of the data file `text`, or why there is none.
int expand_data(const Options& options, std::string_view text, DataStats& stats) {
  std::optional<zil::data_table::CppOptions> cpp;
  if (options.cpp) {
    cpp = cpp_options(options);
    if (!cpp) return kExitFailed;
  }
  Stopwatch clock;
  const zil::data_table::ParseResult parsed =
      zil::data_table::parse_table(text, is_map_kind(options.kind));
  stats.parse = clock.lap();
  if (!parsed) {
    std::fprintf(stderr, "error: %s\n", parsed.error().c_str());
    return kExitRejected;
  }
  const zil::data_table::Table& table = *parsed;
  stats.entries = table.keys.size();
  if (options.fast) {
    return write_data_table(options, cpp, table, zil::generate_fast_hash(table.keys), clock, stats);
  }
  return write_data_table(options, cpp, table, zil::generate_hash(table.keys), clock, stats);
}

int run_data(const Options& options) {
  DataStats stats;
  Stopwatch clock;
  std::optional<std::string> text = read_input(options);
  if (!text) return kExitFailed;
  stats.read = clock.lap();
  stats.bytes = text->size();
  const int status = expand_data(options, *text, stats);
  if (options.stats) print_data_stats(stats);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedArgs parsed = parse_args(argc, argv);
  if (!parsed.options) {
    std::fprintf(stderr, "error: %s\n", parsed.error.c_str());
    std::fputs(kUsage, stderr);
    return kExitFailed;
  }
  std::optional<Options>& options = parsed.options;
  if (options->help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return kExitExpanded;
  }
  return options->data ? run_data(*options) : run(*options);
}
