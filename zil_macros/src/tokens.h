// The token model of the front end: the macro input as rustc hands it over,
// flattened into one vector. A delimited group is an Open token, its contents,
// and a Close token; `partner` links the two. Token i of the flattening is input
// token index i on both sides of the bridge; C++ never sees a span.
#ifndef ZIL_MACROS_TOKENS_H
#define ZIL_MACROS_TOKENS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

namespace zil {

// TokenKind, Delimiter, Spacing and kCallSite are numbered by the bridge's
// byte format (wire.h).

struct Token {
  TokenKind kind = TokenKind::Ident;
  Delimiter delimiter = Delimiter::None;  // Open and Close
  Spacing spacing = Spacing::Alone;       // Punct
  char punct = 0;                         // Punct: the ASCII character
  std::uint32_t partner = 0;              // Open: index of its Close; Close: index of its Open
  std::uint32_t text_begin = 0;           // Ident and Literal: text in TokenBuffer::text
  std::uint32_t text_size = 0;
};

class TokenBuffer {
 public:
  const std::vector<Token>& tokens() const { return tokens_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(tokens_.size()); }
  const Token& operator[](std::uint32_t i) const { return tokens_[i]; }
  std::string_view text(const Token& t) const {
    return std::string_view(text_).substr(t.text_begin, t.text_size);
  }
  std::string_view text(std::uint32_t i) const { return text(tokens_[i]); }

  // Builders; open/close must nest (close() matches the innermost open()).
  void ident(std::string_view text);
  void literal(std::string_view text);
  void punct(char c, Spacing spacing);
  void open(Delimiter d);
  void close();
  // True when every open() has been closed.
  bool balanced() const { return open_stack_.empty(); }

  // The index one past the token tree that starts at i (a group counts whole).
  std::uint32_t tree_end(std::uint32_t i) const {
    return tokens_[i].kind == TokenKind::Open ? tokens_[i].partner + 1 : i + 1;
  }

 private:
  void add_text(Token& t, std::string_view text);

  std::vector<Token> tokens_;
  std::string text_;
  std::vector<std::uint32_t> open_stack_;
};

}  // namespace zil

#endif  // ZIL_MACROS_TOKENS_H
