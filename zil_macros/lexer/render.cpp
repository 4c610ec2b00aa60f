/*
 * Turns a finished expansion into Rust source text by reading its output records in order and
 * feeding them to a printer as words, punctuation marks and delimiters. The printer holds back one
 * fact, the piece it printed last, and picks the space before the next piece from that pair alone.
 * Copy records stand for input trees: consecutive ones are joined into a run, then printed from
 * the caller's source text or token by token. Open delimiters are kept on a stack because a close
 * record reaches the printer without saying which delimiter it closes.
 */
#include "render.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "zil/rust_literal.h"

namespace zil {
namespace {

// One printed token, with what the layout needs to know about it.
struct Piece {
  enum class Kind : std::uint8_t { Word, Punct, Open, Close };

  Kind kind = Kind::Word;
  char punct = 0;
  Spacing spacing = Spacing::Alone;
  Delimiter delimiter = Delimiter::None;
  // The alone colon that completes `::`.
  bool ends_path = false;
};

class Printer {
 public:
  void word(std::string_view text) { add(Piece(), text); }
  void punct(char c, Spacing spacing) {
    Piece p;
    p.kind = Piece::Kind::Punct;
    p.punct = c;
    p.spacing = spacing;
    // Has to be worked out before add() replaces last_. In `zil::Map` the first colon is Joint and
    // the second Alone, so the second ends the path and `Map` follows without a space, while the
    // single colon in `key: 1` gets one after it.
    p.ends_path = c == ':' && spacing == Spacing::Alone && after_joint_colon();
    add(p);
  }
  // Invisible delimiters print as nothing.
  void open(Delimiter d) {
    // Invisible groups are pushed too, so that each close pops its own group. They leave last_
    // alone, so the tokens on either side of the delimiter are spaced as if it were not there.
    open_stack_.push_back(d);
    if (d == Delimiter::None) return;
    Piece p;
    p.kind = Piece::Kind::Open;
    p.delimiter = d;
    add(p);
  }
  void close() {
    Delimiter d = open_stack_.empty() ? Delimiter::None : open_stack_.back();
    if (!open_stack_.empty()) open_stack_.pop_back();
    if (d == Delimiter::None) return;
    Piece p;
    p.kind = Piece::Kind::Close;
    p.delimiter = d;
    add(p);
  }

  std::string take_text() { return std::move(out_); }

 private:
  bool after_joint_colon() const {
    return has_last_ && last_.kind == Piece::Kind::Punct && last_.punct == ':' &&
           last_.spacing == Spacing::Joint;
  }

  static bool tight_open(const Piece& p) {
    return p.kind == Piece::Kind::Open && p.delimiter != Delimiter::Brace;
  }
  static bool tight_close(const Piece& p) {
    return p.kind == Piece::Kind::Close && p.delimiter != Delimiter::Brace;
  }

  static bool space_between(const Piece& prev, const Piece& next) {
    if (tight_open(prev) || tight_close(next)) return false;
    // Parentheses and brackets were settled above, so this keeps an empty brace pair as `{}`,
    // where the next rule would give `{ }`.
    if (prev.kind == Piece::Kind::Open && next.kind == Piece::Kind::Close) return false;
    if (prev.kind == Piece::Kind::Open || next.kind == Piece::Kind::Close) return true;
    if (prev.kind == Piece::Kind::Punct && (prev.spacing == Spacing::Joint || prev.punct == '&' ||
                                            prev.punct == '#' || prev.ends_path)) {
      return false;
    }
    if (next.kind == Piece::Kind::Punct && (next.punct == ',' || next.punct == ':')) return false;
    // A call, an index or a macro invocation: `f(1)`, `x[0]`, `m!`.
    if (prev.kind == Piece::Kind::Word && tight_open(next)) return false;
    // Only an Alone `!` sticks to the word. In `a != b` the `!` is Joint, so the space after `a`
    // stays.
    if (prev.kind == Piece::Kind::Word && next.kind == Piece::Kind::Punct && next.punct == '!' &&
        next.spacing == Spacing::Alone) {
      return false;
    }
    return true;
  }

  // `word` is the text of a Word piece.
  void add(const Piece& p, std::string_view word = {}) {
    if (has_last_ && space_between(last_, p)) out_ += ' ';
    switch (p.kind) {
      case Piece::Kind::Word:
        out_ += word;
        break;
      case Piece::Kind::Punct:
        out_ += p.punct;
        break;
      case Piece::Kind::Open:
        out_ += open_char(p.delimiter);
        break;
      case Piece::Kind::Close:
        out_ += close_char(p.delimiter);
        break;
    }
    last_ = p;
    has_last_ = true;
  }

  std::string out_;
  Piece last_;
  bool has_last_ = false;
  std::vector<Delimiter> open_stack_;
};

// The input tokens [begin, end) one by one.
void print_input(Printer& printer, const TokenBuffer& input, std::uint32_t begin,
                 std::uint32_t end) {
  for (std::uint32_t i = begin; i < end; ++i) {
    const Token& t = input[i];
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        printer.word(input.text(t));
        break;
      case TokenKind::Punct:
        printer.punct(t.punct, t.spacing);
        break;
      case TokenKind::Open:
        printer.open(t.delimiter);
        break;
      case TokenKind::Close:
        printer.close();
        break;
    }
  }
}

}  // namespace

std::string render(const OutputWriter& output, const TokenBuffer& input, const SourceText& source) {
  OutputReader reader(output.bytes());
  Printer printer;
  OutputToken op;
  while (reader.next(op)) {
    switch (op.op) {
      case OutputOp::Ident:
      case OutputOp::Literal:
        printer.word(op.text);
        break;
      case OutputOp::String:
        printer.word(rust_literal::string_literal(op.text));
        break;
      case OutputOp::Punct:
        printer.punct(op.text.empty() ? '?' : op.text[0], static_cast<Spacing>(op.aux));
        break;
      case OutputOp::Open:
        printer.open(static_cast<Delimiter>(op.aux));
        break;
      case OutputOp::Close:
        printer.close();
        break;
      case OutputOp::Copy: {
        // A run of copies of input trees that follow each other in the input.
        std::uint32_t first = op.span;
        // Follows the run while the next copy starts exactly where the last tree ends. With a
        // single token at 4 and a group from 5 to 8, copies of 4, 5 and 9 join up, since tree_end
        // gives 5 and then 9. peek leaves a record that does not fit for the outer loop.
        std::uint32_t last = first;
        OutputToken more;
        while (reader.peek(more) && more.op == OutputOp::Copy &&
               more.span == input.tree_end(last)) {
          last = more.span;
          reader.next(more);
        }
        if (source) {
          // The whole run counts as one word for spacing, whatever characters it begins or ends
          // with.
          printer.word(source(first, last));
        } else {
          print_input(printer, input, first, input.tree_end(last));
        }
        break;
      }
    }
  }
  return printer.take_text();
}

}  // namespace zil
