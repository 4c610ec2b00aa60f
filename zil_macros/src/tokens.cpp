/*
 * Appends one token per builder call to a flat vector, while identifier and literal text is pooled
 * in one string that tokens refer to by offset.
 */
#include "tokens.h"

namespace zil {

void TokenBuffer::add_text(Token& t, std::string_view text) {
  t.text_begin = static_cast<std::uint32_t>(text_.size());
  t.text_size = static_cast<std::uint32_t>(text.size());
  text_.append(text);
}

void TokenBuffer::ident(std::string_view text) {
  Token t;
  t.kind = TokenKind::Ident;
  add_text(t, text);
  tokens_.push_back(t);
}

void TokenBuffer::literal(std::string_view text) {
  Token t;
  t.kind = TokenKind::Literal;
  add_text(t, text);
  tokens_.push_back(t);
}

void TokenBuffer::punct(char c, Spacing spacing) {
  Token t;
  t.kind = TokenKind::Punct;
  t.punct = c;
  t.spacing = spacing;
  tokens_.push_back(t);
}

void TokenBuffer::open(Delimiter d) {
  Token t;
  t.kind = TokenKind::Open;
  t.delimiter = d;
  open_stack_.push_back(size());
  tokens_.push_back(t);
}

// An open group must exist, since back() on an empty stack is undefined. For open, ident, close at
// 0, 1, 2 the Open gets partner 2 and the Close partner 0.
void TokenBuffer::close() {
  std::uint32_t open_index = open_stack_.back();
  open_stack_.pop_back();
  Token t;
  t.kind = TokenKind::Close;
  t.delimiter = tokens_[open_index].delimiter;
  t.partner = open_index;
  tokens_[open_index].partner = size();
  tokens_.push_back(t);
}

}  // namespace zil
