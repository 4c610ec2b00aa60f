// A Rust lexer for the C++ tests and the tools: turns source text into the
// token model exactly as rustc would hand it to a macro, and remembers the byte
// range of every token so diagnostics can point into the text.
//
// Test-only notation: the characters U+27E6 and U+27E7 ("⟦" and "⟧") open and
// close an invisible (Delimiter::None) group, which real source cannot write
// but which a macro substitution of an expression fragment produces.
#ifndef ZIL_MACROS_LEXER_H
#define ZIL_MACROS_LEXER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "tokens.h"

namespace zil {

// Byte offsets [begin, end) into the source text.
struct SourceRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

struct LexedSource {
  TokenBuffer tokens;
  // One range per token: the token's own bytes; for Open and Close tokens the
  // delimiter character (empty for invisible delimiters).
  std::vector<SourceRange> ranges;
  // The length of the source text: the call-site span covers all of it.
  std::uint32_t text_size = 0;

  // The bytes an error span covers, from token `start` to token `end`
  // (kCallSite: the whole text). An Open token covers its whole group.
  SourceRange span(std::uint32_t start, std::uint32_t end) const;
};

struct LexError {
  std::string message;
  std::uint32_t offset = 0;
};

// The tokens of the text, or the first reason it does not lex.
using LexResult = Result<LexedSource, LexError>;

// Lexes `text` as rustc reads a source file: a leading byte order mark is
// skipped, and a CRLF pair inside a literal or doc comment reads as LF.
// Comments are skipped; doc comments become `#[doc = "..."]` (`#![doc = "..."]`
// for inner ones) as rustc produces them. Fails on text that is not valid
// UTF-8, unbalanced delimiters or a malformed token (a lone CR in a literal or
// doc comment among them).
LexResult lex(std::string_view text);

}  // namespace zil

#endif  // ZIL_MACROS_LEXER_H
