// A position in a TokenBuffer, bounded by the end of one group's contents (or
// of the whole input): a cheap value that never moves by itself. Its accessors
// look at the token tree at the position and give back what they matched with
// the cursor after it, or nothing; a parse function keeps its position in a
// cursor variable and assigns it the rest of each match it accepts, so a trial
// parse is a copy of the cursor.
#ifndef ZIL_MACROS_CURSOR_H
#define ZIL_MACROS_CURSOR_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "tokens.h"

namespace zil {

struct Match;
struct ParseContext;

// The number of tokens that spell `op` from `pos` on, before `end`, or 0 when
// it does not start there: its characters are consecutive punctuation tokens,
// each but the last joint to the next.
inline std::uint32_t op_length(const TokenBuffer& buffer, std::uint32_t pos, std::uint32_t end,
                               Op op) {
  const std::string_view text = spelling(op);
  for (std::size_t i = 0; i < text.size(); ++i, ++pos) {
    if (pos >= end) return 0;
    const Token& t = buffer[pos];
    if (t.kind != TokenKind::Punct || t.punct != text[i]) return 0;
    if (i + 1 < text.size() && t.spacing != Spacing::Joint) return 0;
  }
  return static_cast<std::uint32_t>(text.size());
}

class Cursor {
 public:
  // The whole input.
  explicit Cursor(const TokenBuffer& buffer) : buffer_(&buffer), pos_(0), end_(buffer.size()) {}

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

  // The cursor past the current token tree (a whole group at an Open token);
  // requires !eof().
  Cursor next() const { return at(buffer_->tree_end(pos_)); }

  bool is_kind(TokenKind k) const { return !eof() && token().kind == k; }
  bool is_punct(char c) const { return is_kind(TokenKind::Punct) && token().punct == c; }
  bool is_ident(std::string_view s) const { return is_kind(TokenKind::Ident) && text() == s; }
  bool is_open(Delimiter d) const { return is_kind(TokenKind::Open) && token().delimiter == d; }
  // True when the operator starts here: its characters are consecutive
  // punctuation tokens, each but the last joint to the next.
  bool is_op(Op op) const { return op_size(op) != 0; }

  // The accessors: what matched here and the cursor after it, or nothing.
  inline std::optional<Match> punct(char c) const;
  inline std::optional<Match> op(Op op) const;
  inline std::optional<Match> ident(std::string_view word) const;
  inline std::optional<Match> literal() const;

 private:
  // Only ParseContext::parse_group enters a group, so that the tokens a parse
  // leaves unread inside one are always reported.
  friend struct ParseContext;

  Cursor(const TokenBuffer& buffer, std::uint32_t pos, std::uint32_t end)
      : buffer_(&buffer), pos_(pos), end_(end) {}
  Cursor at(std::uint32_t pos) const { return Cursor(*buffer_, pos, end_); }
  // A cursor over the contents of the group that opens at the current token.
  Cursor contents() const { return Cursor(*buffer_, pos_ + 1, token().partner); }

  // The number of tokens of `op` here, 0 when it does not start here.
  std::uint32_t op_size(Op op) const { return op_length(*buffer_, pos_, end_, op); }

  inline std::optional<Match> matched(std::uint32_t last, std::uint32_t rest) const;

  const TokenBuffer* buffer_;
  std::uint32_t pos_;
  std::uint32_t end_;
};

// What an accessor matched: its first and its last token (the Open token of a
// group, which stands for the whole group), and the cursor after it.
struct Match {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  Cursor rest;
};

std::optional<Match> Cursor::matched(std::uint32_t last, std::uint32_t rest) const {
  return Match{pos_, last, at(rest)};
}

std::optional<Match> Cursor::punct(char c) const {
  if (!is_punct(c)) return std::nullopt;
  return matched(pos_, pos_ + 1);
}

std::optional<Match> Cursor::op(Op op) const {
  const std::uint32_t size = op_size(op);
  if (size == 0) return std::nullopt;
  return matched(pos_ + size - 1, pos_ + size);
}

std::optional<Match> Cursor::ident(std::string_view word) const {
  if (!is_ident(word)) return std::nullopt;
  return matched(pos_, pos_ + 1);
}

std::optional<Match> Cursor::literal() const {
  if (!is_kind(TokenKind::Literal)) return std::nullopt;
  return matched(pos_, pos_ + 1);
}

// Moves `c` past `m` when something matched, and says whether it did:
// `if (advance(c, c.ident("mut")))`.
inline bool advance(Cursor& c, const std::optional<Match>& m) {
  if (!m) return false;
  c = m->rest;
  return true;
}

}  // namespace zil

#endif  // ZIL_MACROS_CURSOR_H
