// A cheap, copyable position in a TokenBuffer, bounded by the end of one group
// (or of the whole input). Nothing moves until a parse succeeds: a trial parse
// is a copy of the cursor.
#ifndef ZIL_MACROS_CURSOR_H
#define ZIL_MACROS_CURSOR_H

#include <cstdint>
#include <string_view>

#include "tokens.h"

namespace zil {

class Cursor {
 public:
  // The whole input.
  explicit Cursor(const TokenBuffer& buffer) : buffer_(&buffer), pos_(0), end_(buffer.size()) {}
  Cursor(const TokenBuffer& buffer, std::uint32_t pos, std::uint32_t end)
      : buffer_(&buffer), pos_(pos), end_(end) {}

  const TokenBuffer& buffer() const { return *buffer_; }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t end() const { return end_; }
  bool eof() const { return pos_ >= end_; }

  // The current token; requires !eof().
  const Token& token() const { return (*buffer_)[pos_]; }
  std::string_view text() const { return buffer_->text(pos_); }

  // Where an error "at the next token" goes: the current token, or at the end
  // the closing delimiter of the group, or the call site at the end of the input.
  std::uint32_t here() const {
    if (!eof()) return pos_;
    return end_ < buffer_->size() ? end_ : kCallSite;
  }

  // Moves past the current token tree (a whole group if it is an Open token).
  void bump() { pos_ = buffer_->tree_end(pos_); }
  Cursor advanced() const {
    Cursor c = *this;
    c.bump();
    return c;
  }

  // A cursor over the contents of the group that opens at the current token.
  Cursor enter() const { return Cursor(*buffer_, pos_ + 1, token().partner); }

  bool is_kind(TokenKind k) const { return !eof() && token().kind == k; }
  bool is_punct(char c) const { return is_kind(TokenKind::Punct) && token().punct == c; }
  bool is_ident(std::string_view s) const { return is_kind(TokenKind::Ident) && text() == s; }
  bool is_open(Delimiter d) const { return is_kind(TokenKind::Open) && token().delimiter == d; }

  // True when the multi-character operator `op` starts here: its characters are
  // consecutive punctuation tokens, each but the last joint to the next.
  bool is_op(std::string_view op) const {
    std::uint32_t p = pos_;
    for (std::size_t i = 0; i < op.size(); ++i, ++p) {
      if (p >= end_) return false;
      const Token& t = (*buffer_)[p];
      if (t.kind != TokenKind::Punct || t.punct != op[i]) return false;
      if (i + 1 < op.size() && t.spacing != Spacing::Joint) return false;
    }
    return true;
  }
  // Moves past `count` single tokens (punctuation of an operator).
  void skip(std::uint32_t count) { pos_ += count; }

 private:
  const TokenBuffer* buffer_;
  std::uint32_t pos_;
  std::uint32_t end_;
};

}  // namespace zil

#endif  // ZIL_MACROS_CURSOR_H
