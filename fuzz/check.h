// Checks shared by the fuzz targets: a failed check prints what broke and
// aborts, which libFuzzer reports as a crash and saves the input for.
#ifndef ZIL_FUZZ_CHECK_H
#define ZIL_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "literals.h"
#include "output.h"
#include "tokens.h"
#include "wire.h"
#include "zil/utf8.h"

namespace zil::fuzz {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline bool is_word(std::string_view text) {
  if (text.substr(0, 2) == "r#") text.remove_prefix(2);
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    const bool ok =
        c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// A span reference is the call site or an input token.
inline bool valid_span(std::uint32_t span, const TokenBuffer& input) {
  return span == kCallSite || span < input.size();
}

// Walks an expansion buffer exactly as the Rust bridge rebuilds it, with every
// bound checked: anything the bridge would refuse as malformed (and turn into
// a failed invocation) is a fault of the engine. Returns the String text of a
// compile error when the expansion is one, else an empty view.
inline std::string_view check_expansion(const std::uint8_t* bytes, std::size_t size,
                                        const TokenBuffer& input) {
  std::size_t pos = 0;
  std::size_t depth = 0;
  std::size_t ops = 0;
  std::string_view string;
  std::vector<bool> copied(input.size());
  while (pos < size) {
    require(size - pos >= kOpHeaderSize, "truncated operation header");
    const std::uint8_t op = bytes[pos];
    const std::uint8_t aux = bytes[pos + 1];
    const std::uint32_t span = wire::read_u32(bytes + pos + 2);
    const std::uint32_t text_size = wire::read_u32(bytes + pos + 6);
    pos += kOpHeaderSize;
    require(size - pos >= text_size, "truncated operation text");
    const std::string_view text(reinterpret_cast<const char*>(bytes + pos), text_size);
    pos += text_size;
    ++ops;
    switch (static_cast<OutputOp>(op)) {
      case OutputOp::Ident:
        require(is_word(text), "identifier text is not an identifier");
        require(valid_span(span, input), "identifier span out of range");
        break;
      case OutputOp::Punct:
        require(aux <= 1, "punctuation spacing out of range");
        require(text.size() == 1 && is_punct_mark(text[0]), "punctuation text is not one mark");
        require(valid_span(span, input), "punctuation span out of range");
        break;
      case OutputOp::Literal:
        require(read_literal(text).has_value(), "literal text is not a Rust literal");
        require(valid_span(span, input), "literal span out of range");
        break;
      case OutputOp::String:
        require(utf8::is_valid(text), "string text is not UTF-8");
        require(valid_span(span, input), "string span out of range");
        string = text;
        break;
      case OutputOp::Open:
        require(aux <= 3, "group delimiter out of range");
        require(valid_span(span, input), "group span out of range");
        ++depth;
        break;
      case OutputOp::Close:
        require(depth > 0, "close without an open group");
        --depth;
        break;
      case OutputOp::Copy:
        require(span < input.size(), "copy of a token that does not exist");
        require(input[span].kind != TokenKind::Close, "copy of a closing delimiter");
        require(!copied[span], "a token copied twice");
        copied[span] = true;
        break;
      default:
        require(false, "unknown operation");
    }
  }
  require(depth == 0, "a group of the expansion is not closed");
  // Only a compile error holds a string: `::core::compile_error!{"..."}`, ten
  // operations. A structure is never empty.
  if (!string.empty()) {
    require(ops == 10, "a compile error is ten operations");
    return string;
  }
  require(ops > 0, "empty expansion");
  return {};
}

inline std::string_view check_expansion(const OutputWriter& out, const TokenBuffer& input) {
  return check_expansion(out.bytes().data(), out.bytes().size(), input);
}

}  // namespace zil::fuzz

#endif  // ZIL_FUZZ_CHECK_H
