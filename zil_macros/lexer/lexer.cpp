#include "lexer.h"

#include <utility>

#include "literals.h"
#include "unicode_xid.h"
#include "zil/utf8.h"

namespace zil {
namespace {

// The test-only invisible delimiters ⟦ and ⟧, three UTF-8 bytes each.
constexpr char32_t kInvisibleOpen = 0x27E6;
constexpr char32_t kInvisibleClose = 0x27E7;

// Characters of text already known to be UTF-8; size 0 past the end.
using Char = utf8::Char;

// Rust's whitespace: the Pattern_White_Space characters.
bool is_whitespace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case 0x0B:
    case 0x0C:
    case '\r':
    case ' ':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

// The characters that make one punctuation token each: every mark but the
// quote, which starts a lifetime, a label or a character literal.
bool is_punct_char(char c) { return c != '\'' && is_punct_mark(c); }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ident_start(char32_t c) { return c == '_' || internal::is_xid_start(c); }
bool is_ident_continue(char32_t c) { return internal::is_xid_continue(c); }

// Keywords that cannot follow `r#`, neither in an identifier nor in a lifetime.
bool is_reserved_raw_name(std::string_view name) {
  return name == "_" || name == "crate" || name == "self" || name == "Self" || name == "super";
}

void append_hex(std::string& out, std::uint32_t value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The text of a doc comment as a string literal, escaped as rustc escapes it:
// quotes, backslashes and the named control characters get their short
// escapes, other control characters a \u{...} escape.
std::string quote_doc(std::string_view content) {
  std::string out = "\"";
  for (std::uint32_t pos = 0; pos < content.size();) {
    Char ch = utf8::decode(content, pos);
    switch (ch.value) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (ch.value < 0x20 || (ch.value >= 0x7F && ch.value <= 0x9F)) {
          out += "\\u{";
          append_hex(out, ch.value);
          out += '}';
        } else {
          out.append(content.substr(pos, ch.size));
        }
    }
    pos += ch.size;
  }
  out += '"';
  return out;
}

// How a message shows a delimiter; the invisible ones in the test notation.
std::string open_text(Delimiter d) {
  return d == Delimiter::None ? "\xE2\x9F\xA6" : std::string(1, open_char(d));
}

std::string close_text(Delimiter d) {
  return d == Delimiter::None ? "\xE2\x9F\xA7" : std::string(1, close_char(d));
}

// The character as a message shows it: printable ones as they are, control
// characters as \u{...}.
std::string show_char(std::string_view text, Char ch, std::uint32_t pos) {
  if (ch.value >= 0x20 && ch.value != 0x7F && !(ch.value >= 0x80 && ch.value <= 0x9F))
    return std::string(text.substr(pos, ch.size));
  std::string out = "\\u{";
  append_hex(out, ch.value);
  out += '}';
  return out;
}

// rustc reads a source file with every CRLF pair turned into LF, so that a
// literal or doc comment spanning a Windows line break holds "\n" alone; a CR
// on its own stays, and the literal reader and emit_doc refuse it there, as
// rustc does ("bare CR not allowed"). Token ranges keep the file's own offsets.
std::string without_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// The byte order mark rustc drops from the start of a source file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Turns source text into tokens one token at a time. Every lex_* routine starts
// at pos_, consumes its token and reports failure through fail().
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  LexResult run();

 private:
  struct OpenGroup {
    Delimiter delimiter;
    std::uint32_t offset;
  };

  std::uint32_t size() const { return static_cast<std::uint32_t>(text_.size()); }
  bool eof() const { return pos_ >= size(); }
  // The byte at `at`, or 0 past the end (NUL is no start of any token, so a
  // comparison with a wanted character never mistakes the end for it).
  char byte(std::uint32_t at) const { return at < size() ? text_[at] : '\0'; }
  Char char_at(std::uint32_t at) const { return utf8::decode(text_, at); }
  std::string_view slice(std::uint32_t begin, std::uint32_t end) const {
    return text_.substr(begin, end - begin);
  }

  bool fail(std::string message, std::uint32_t offset) {
    error_ = LexError{std::move(message), offset};
    return false;
  }
  void add_range(std::uint32_t begin, std::uint32_t end) {
    out_.ranges.push_back(SourceRange{begin, end});
  }

  bool skip_trivia();
  bool lex_line_comment();
  bool lex_block_comment();
  bool emit_doc(std::uint32_t begin, std::uint32_t end, std::string_view content, bool inner);
  bool lex_token();
  bool lex_word();
  bool lex_raw_word(std::uint32_t start);
  bool lex_quoted(std::uint32_t start);
  bool lex_raw_string(std::uint32_t start);
  bool lex_single_quoted(std::uint32_t start, std::uint32_t quote);
  bool lex_quote();
  bool lex_number();
  std::uint32_t skip_digits(std::uint32_t at, bool hex) const;
  void lex_suffix();
  bool finish_literal(std::uint32_t start);
  void lex_punct();
  void open(Delimiter d, std::uint32_t width);
  bool close(Delimiter d, std::uint32_t width);

  std::string_view text_;
  std::uint32_t pos_ = 0;
  LexedSource out_;
  std::vector<OpenGroup> open_;
  LexError error_;
};

LexResult Lexer::run() {
  if (text_.size() >= kCallSite) return LexError{"source text too large", 0};
  const std::size_t valid = utf8::valid_prefix(text_);
  if (valid != text_.size()) {
    const auto bad = static_cast<std::uint32_t>(valid);
    return LexError{"invalid UTF-8 at byte " + std::to_string(bad), bad};
  }
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) pos_ = kByteOrderMark.size();
  for (;;) {
    if (!skip_trivia()) break;
    if (eof()) {
      if (!open_.empty()) {
        fail("unclosed delimiter `" + std::string(open_text(open_.back().delimiter)) + "`",
             open_.back().offset);
        break;
      }
      out_.text_size = size();
      return std::move(out_);
    }
    if (!lex_token()) break;
  }
  return std::move(error_);
}

// Trivia ::= ( WHITESPACE | COMMENT )*   (doc comments become attribute tokens)
bool Lexer::skip_trivia() {
  while (!eof()) {
    Char ch = char_at(pos_);
    if (is_whitespace(ch.value)) {
      pos_ += ch.size;
      continue;
    }
    if (ch.value != '/') return true;
    char next = byte(pos_ + 1);
    if (next == '/') {
      if (!lex_line_comment()) return false;
    } else if (next == '*') {
      if (!lex_block_comment()) return false;
    } else {
      return true;
    }
  }
  return true;
}

// LINE_COMMENT ::= '//' ~LF*   OUTER_LINE_DOC ::= '///' (not '////') ~LF*   INNER_LINE_DOC ::=
// '//!' ~LF*
bool Lexer::lex_line_comment() {
  std::uint32_t begin = pos_;
  std::uint32_t end = begin;
  while (end < size() && text_[end] != '\n') ++end;
  pos_ = end;
  bool outer = byte(begin + 2) == '/' && byte(begin + 3) != '/';
  bool inner = byte(begin + 2) == '!';
  if (!outer && !inner) return true;
  // A carriage return that ends a CRLF line belongs to the line break.
  if (end > begin + 3 && text_[end - 1] == '\r' && end < size()) --end;
  return emit_doc(begin, end, slice(begin + 3, end), inner);
}

// BLOCK_COMMENT ::= '/*' ( BLOCK_COMMENT | ~'*/' )* '*/'   (comments nest)
// OUTER_BLOCK_DOC starts with '/**' not followed by '*' or '/'; INNER_BLOCK_DOC with '/*!'.
bool Lexer::lex_block_comment() {
  std::uint32_t begin = pos_;
  std::uint32_t depth = 1;
  std::uint32_t at = begin + 2;
  while (depth > 0) {
    if (at + 1 >= size()) return fail("unterminated block comment", begin);
    if (text_[at] == '/' && text_[at + 1] == '*') {
      ++depth;
      at += 2;
    } else if (text_[at] == '*' && text_[at + 1] == '/') {
      --depth;
      at += 2;
    } else {
      ++at;
    }
  }
  pos_ = at;
  char third = byte(begin + 2);
  bool outer = third == '*' && byte(begin + 3) != '*' && byte(begin + 3) != '/';
  bool inner = third == '!';
  if (!outer && !inner) return true;
  return emit_doc(begin, at, slice(begin + 3, at - 2), inner);
}

// A doc comment reaches a macro as `#[doc = "..."]` (`#![doc = "..."]` for an
// inner one), every token spanning the whole comment.
bool Lexer::emit_doc(std::uint32_t begin, std::uint32_t end, std::string_view content, bool inner) {
  for (std::size_t cr = content.find('\r'); cr != std::string_view::npos;
       cr = content.find('\r', cr + 1)) {
    if (cr + 1 < content.size() && content[cr + 1] == '\n') continue;
    return fail("bare CR not allowed in doc comment",
                static_cast<std::uint32_t>(content.data() - text_.data() + cr));
  }
  TokenBuffer& t = out_.tokens;
  t.punct('#', Spacing::Alone);
  if (inner) t.punct('!', Spacing::Alone);
  t.open(Delimiter::Bracket);
  t.ident("doc");
  t.punct('=', Spacing::Alone);
  t.literal(quote_doc(without_crlf(content)));
  t.close();
  for (int i = inner ? 7 : 6; i > 0; --i) add_range(begin, end);
  return true;
}

// Token ::= IDENT | RAW_IDENT | LITERAL | LIFETIME | PUNCT | OPEN | CLOSE
bool Lexer::lex_token() {
  Char ch = char_at(pos_);
  switch (ch.value) {
    case '(':
      open(Delimiter::Paren, 1);
      return true;
    case '[':
      open(Delimiter::Bracket, 1);
      return true;
    case '{':
      open(Delimiter::Brace, 1);
      return true;
    case kInvisibleOpen:
      open(Delimiter::None, ch.size);
      return true;
    case ')':
      return close(Delimiter::Paren, 1);
    case ']':
      return close(Delimiter::Bracket, 1);
    case '}':
      return close(Delimiter::Brace, 1);
    case kInvisibleClose:
      return close(Delimiter::None, ch.size);
    case '"':
      return lex_quoted(pos_);
    case '\'':
      return lex_quote();
    default:
      break;
  }
  if (is_digit(ch.value)) return lex_number();
  if (is_ident_start(ch.value)) return lex_word();
  if (ch.size == 1 && is_punct_char(static_cast<char>(ch.value))) {
    lex_punct();
    return true;
  }
  return fail("unknown start of token: " + show_char(text_, ch, pos_), pos_);
}

// IDENT ::= ( XID_START | '_' ) XID_CONTINUE*
// A word directly followed by a quote or `#` is a literal prefix (b, c, r, br,
// cr), a raw identifier (r#), or a reserved prefix, which is an error.
bool Lexer::lex_word() {
  std::uint32_t start = pos_;
  pos_ += char_at(pos_).size;
  for (Char ch = char_at(pos_); ch.size != 0 && is_ident_continue(ch.value); ch = char_at(pos_))
    pos_ += ch.size;
  std::string_view word = slice(start, pos_);
  char next = byte(pos_);
  bool raw_prefix = word == "r" || word == "br" || word == "cr";
  if (next == '"' && (raw_prefix || word == "b" || word == "c")) {
    return raw_prefix ? lex_raw_string(start) : lex_quoted(start);
  }
  if (next == '\'' && word == "b") return lex_single_quoted(start, pos_);
  if (next == '#' && word == "r") return lex_raw_word(start);
  if (next == '#' && raw_prefix) return lex_raw_string(start);
  if (next == '"' || next == '\'' || next == '#')
    return fail("prefix `" + std::string(word) + "` is unknown", start);
  out_.tokens.ident(word);
  add_range(start, pos_);
  return true;
}

// RAW_IDENT ::= 'r#' IDENT, or a raw string 'r#'+ '"' ...   (pos_ is at the `#`)
bool Lexer::lex_raw_word(std::uint32_t start) {
  Char after = char_at(pos_ + 1);
  if (after.value == '#' || after.value == '"') return lex_raw_string(start);
  if (after.size == 0 || !is_ident_start(after.value)) {
    return fail("found invalid character; only `#` is allowed in raw string delimitation",
                pos_ + 1);
  }
  pos_ += 1 + after.size;
  for (Char ch = char_at(pos_); ch.size != 0 && is_ident_continue(ch.value); ch = char_at(pos_))
    pos_ += ch.size;
  std::string_view name = slice(start + 2, pos_);
  if (is_reserved_raw_name(name))
    return fail("`" + std::string(name) + "` cannot be a raw identifier", start);
  out_.tokens.ident(slice(start, pos_));
  add_range(start, pos_);
  return true;
}

// STRING ::= PREFIX? '"' ( ~["\\] | '\\' CHAR )* '"' SUFFIX?   (pos_ is at the quote)
bool Lexer::lex_quoted(std::uint32_t start) {
  std::uint32_t at = pos_ + 1;
  for (;;) {
    if (at >= size()) return fail("unterminated double quote string", start);
    char c = text_[at];
    if (c == '"') break;
    at += c == '\\' ? 2 : 1;
  }
  pos_ = at + 1;
  lex_suffix();
  return finish_literal(start);
}

// RAW_STRING ::= PREFIX '#'{n} '"' ( !('"' '#'{n}) CHAR )* '"' '#'{n} SUFFIX?   (n <= 255)
// pos_ is just after the prefix (r, br or cr).
bool Lexer::lex_raw_string(std::uint32_t start) {
  std::uint32_t hashes = 0;
  while (byte(pos_) == '#') ++pos_, ++hashes;
  if (hashes > 255)
    return fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols",
                start);
  if (byte(pos_) != '"') {
    return fail("found invalid character; only `#` is allowed in raw string delimitation", pos_);
  }
  for (std::uint32_t at = pos_ + 1; at < size(); ++at) {
    if (text_[at] != '"') continue;
    std::uint32_t run = 0;
    while (run < hashes && byte(at + 1 + run) == '#') ++run;
    if (run == hashes) {
      pos_ = at + 1 + hashes;
      lex_suffix();
      return finish_literal(start);
    }
  }
  return fail("unterminated raw string", start);
}

// CHAR ::= 'b'? '\'' ( ~['\\] | '\\' CHAR ) '\'' SUFFIX?   (quote: the opening quote)
// As rustc does, the search for the closing quote gives up at a line break or
// a `/`, so that an unclosed quote does not swallow the rest of the line.
bool Lexer::lex_single_quoted(std::uint32_t start, std::uint32_t quote) {
  std::uint32_t at = quote + 1;
  Char first = char_at(at);
  bool closed = false;
  if (first.size != 0 && first.value != '\\' && byte(at + first.size) == '\'') {
    at += first.size + 1;
    closed = true;
  }
  while (!closed && at < size()) {
    char c = text_[at];
    if (c == '\'') {
      ++at;
      closed = true;
    } else if (c == '/' || (c == '\n' && byte(at + 1) != '\'')) {
      break;
    } else if (c == '\\') {
      at += 1 + (at + 1 < size() ? char_at(at + 1).size : 0);
    } else {
      at += char_at(at).size;
    }
  }
  if (!closed)
    return fail(start == quote ? "unterminated character literal" : "unterminated byte constant",
                start);
  pos_ = at;
  lex_suffix();
  return finish_literal(start);
}

// LIFETIME ::= '\'' ( IDENT | 'r#' IDENT ), not followed by '\''; otherwise a character literal.
// A lifetime reaches a macro as a joint `'` and an identifier, both spanning it.
bool Lexer::lex_quote() {
  std::uint32_t start = pos_;
  Char first = char_at(start + 1);
  bool can_be_lifetime = byte(start + 1 + first.size) != '\'' && first.size != 0 &&
                         (is_ident_start(first.value) || is_digit(first.value));
  if (!can_be_lifetime) return lex_single_quoted(start, start);
  std::uint32_t name = start + 1;
  bool raw = first.value == 'r' && byte(name + 1) == '#' && is_ident_start(char_at(name + 2).value);
  std::uint32_t at = raw ? name + 2 : name;
  for (Char ch = char_at(at); ch.size != 0 && is_ident_continue(ch.value); ch = char_at(at))
    at += ch.size;
  if (byte(at) == '\'') {
    // A quoted word such as 'ab': a (malformed) character literal.
    pos_ = at + 1;
    lex_suffix();
    return finish_literal(start);
  }
  if (is_digit(first.value)) return fail("lifetimes cannot start with a number", start);
  if (raw && is_reserved_raw_name(slice(name + 2, at))) {
    return fail("`" + std::string(slice(name + 2, at)) + "` cannot be a raw lifetime", start);
  }
  if (!raw && byte(at) == '#')
    return fail("prefix `" + std::string(slice(start, at)) + "` is unknown", start);
  out_.tokens.punct('\'', Spacing::Joint);
  add_range(start, at);
  out_.tokens.ident(slice(name, at));
  add_range(start, at);
  pos_ = at;
  return true;
}

// DIGITS ::= ( [0-9] | '_' | [a-fA-F] if hex )*   (returns the offset after them)
std::uint32_t Lexer::skip_digits(std::uint32_t at, bool hex) const {
  for (;; ++at) {
    char c = byte(at);
    bool digit = is_digit(static_cast<unsigned char>(c)) || c == '_' ||
                 (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return at;
  }
}

// NUMBER ::= ( '0b' | '0o' | '0x' )? DIGITS ( '.' !('.' | IDENT_START) DIGITS? )? EXPONENT? SUFFIX?
// The shape is taken as rustc's lexer takes it (`1.foo` and `1..2` keep the
// dot out, `0b102` and `1e` are one token each); the literal reader then
// decides whether the token is well-formed.
bool Lexer::lex_number() {
  std::uint32_t start = pos_;
  std::uint32_t at = start;
  char base = byte(start) == '0' ? byte(start + 1) : 0;
  if (base == 'b' || base == 'o' || base == 'x') {
    at = skip_digits(start + 2, base == 'x');
  } else {
    at = skip_digits(start, false);
  }
  char c = byte(at);
  if (c == '.' && byte(at + 1) != '.' && !is_ident_start(char_at(at + 1).value)) {
    ++at;
    if (is_digit(static_cast<unsigned char>(byte(at)))) at = skip_digits(at, false);
    c = byte(at);
  }
  if (c == 'e' || c == 'E') {
    ++at;
    if (byte(at) == '+' || byte(at) == '-') ++at;
    at = skip_digits(at, false);
  }
  pos_ = at;
  lex_suffix();
  return finish_literal(start);
}

// SUFFIX ::= IDENT, directly after a literal.
void Lexer::lex_suffix() {
  Char ch = char_at(pos_);
  if (ch.size == 0 || !is_ident_start(ch.value)) return;
  for (; ch.size != 0 && is_ident_continue(ch.value); ch = char_at(pos_)) pos_ += ch.size;
}

// A literal token is kept only when the literal reader accepts it: rustc
// rejects bad escapes, digits and exponents while lexing, so such text never
// reaches a macro.
bool Lexer::finish_literal(std::uint32_t start) {
  std::string_view source = slice(start, pos_);
  std::string normalized;
  if (source.find('\r') != std::string_view::npos) normalized = without_crlf(source);
  std::string_view text = normalized.empty() ? source : std::string_view(normalized);
  if (!read_literal(text)) return fail("invalid literal `" + std::string(source) + "`", start);
  out_.tokens.literal(text);
  add_range(start, pos_);
  return true;
}

// PUNCT ::= one of ! # $ % & * + , - . / : ; < = > ? @ ^ | ~
// Joint when the next character is punctuation too. A comment start is not,
// and neither is the quote of a lifetime: rustc gives `&` in `&'a` alone.
void Lexer::lex_punct() {
  std::uint32_t at = pos_;
  pos_ = at + 1;
  char next = byte(pos_);
  bool comment = next == '/' && (byte(pos_ + 1) == '/' || byte(pos_ + 1) == '*');
  Spacing spacing = is_punct_char(next) && !comment ? Spacing::Joint : Spacing::Alone;
  out_.tokens.punct(text_[at], spacing);
  add_range(at, pos_);
}

// An invisible delimiter has no bytes of its own: its range is empty, at the
// inside edge, so a group spans exactly its contents.
void Lexer::open(Delimiter d, std::uint32_t width) {
  open_.push_back(OpenGroup{d, pos_});
  out_.tokens.open(d);
  std::uint32_t begin = d == Delimiter::None ? pos_ + width : pos_;
  add_range(begin, pos_ + width);
  pos_ += width;
}

bool Lexer::close(Delimiter d, std::uint32_t width) {
  if (open_.empty())
    return fail("unexpected closing delimiter `" + std::string(close_text(d)) + "`", pos_);
  if (open_.back().delimiter != d) {
    return fail("mismatched closing delimiter `" + std::string(close_text(d)) + "` for `" +
                    std::string(open_text(open_.back().delimiter)) + "`",
                pos_);
  }
  open_.pop_back();
  out_.tokens.close();
  std::uint32_t end = d == Delimiter::None ? pos_ : pos_ + width;
  add_range(pos_, end);
  pos_ += width;
  return true;
}

}  // namespace

SourceRange LexedSource::span(std::uint32_t start, std::uint32_t end) const {
  SourceRange whole{0, text_size};
  std::uint32_t count = tokens.size();
  if (start == kCallSite || end == kCallSite || start >= count || end >= count ||
      ranges.size() != count) {
    return whole;
  }
  std::uint32_t last = tokens[end].kind == TokenKind::Open ? tokens[end].partner : end;
  SourceRange r{ranges[start].begin, ranges[last].end};
  // A span given backwards still covers its first token.
  if (r.end < ranges[start].end) r.end = ranges[start].end;
  return r;
}

LexResult lex(std::string_view text) { return Lexer(text).run(); }

}  // namespace zil
