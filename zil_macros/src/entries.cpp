#include "entries.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zil {
namespace {

// The whole expression, first to last token tree.
Error on_expression(ExprRange expr, const TokenBuffer& buffer, std::string message) {
  return Error::between(expr.begin, expr.last_tree(buffer), std::move(message));
}

// `#[cfg(...)]` or `#[cfg_attr(...)]` in front of a key or a value would let
// rustc drop the entry's key or value from the expansion after the entry has
// been counted and hashed, which ends in type errors far from the cause. The
// attribute itself is refused instead (from its `#` to its brackets); every
// other attribute stays on the expression. A table whose entries depend on the
// configuration is built by zil_codegen in a build script.
Status refuse_cfg_attributes(Cursor c) {
  while (const std::optional<Match> hash = c.punct('#')) {
    c = hash->rest;
    if (!c.is_open(Delimiter::Bracket)) return success();
    // The attribute's name is the first token inside its brackets.
    const TokenBuffer& buffer = c.buffer();
    const std::uint32_t open = c.pos();
    const std::uint32_t name = open + 1;
    if (name < buffer[open].partner && buffer[name].kind == TokenKind::Ident &&
        (buffer.text(name) == "cfg" || buffer.text(name) == "cfg_attr")) {
      return Error::between(hash->first, open,
                            "`cfg` and `cfg_attr` cannot select a table's entries; build "
                            "conditional tables with zil_codegen in a build script");
    }
    c = c.next();
  }
  return success();
}

// The most items a list at the cursor's level can hold: one more than its
// commas outside groups, since a comma separates every two items. A closure's
// parameters or generic arguments in a value add commas of their own, so this
// can overshoot, never fall short. One hop per token tree.
std::size_t most_items(Cursor c) {
  if (c.eof()) return 0;
  std::size_t items = 1;
  for (; !c.eof(); c = c.next()) {
    if (c.is_punct(',')) ++items;
  }
  return items;
}

// list: (item (`,` item)* `,`?)?
// The list is sized once: growing it by doubling would hold the old and the
// new storage at once, up to three times the list itself.
template <class Item, class ParseItem>
Result<std::vector<Item>> parse_separated(ParseContext& ctx, Cursor& c, ParseItem parse_item) {
  std::vector<Item> items;
  items.reserve(most_items(c));
  Status list = parse_comma_list(c, kToEnd, [&](Cursor& at) {
    Result<Item> item = parse_item(ctx, at);
    if (!item) return Status(item.take_error());
    items.push_back(std::move(item).value());
    return success();
  });
  if (!list) return list.take_error();
  return items;
}

// set_entry: key, given the unit value
Result<Entry> parse_set_entry(ParseContext& ctx, Cursor& c) {
  Result<Key> key = Key::parse(ctx, c);
  if (!key) return key.take_error();
  return Entry{std::move(key).value(), ExprRange{}};
}

// A set of entries' key values for the duplicate check: open addressing with
// linear probing over positions in the entry list, so the table refers to the
// values where they are and copies none. The capacity, a power of two at
// least twice the entry count, keeps probe runs short. A cell, eight bytes,
// holds a 32-bit position (the largest value marks an empty cell) and 32 bits
// of the key's hash, which spare most key comparisons.
class KeySet {
 public:
  explicit KeySet(const std::vector<Entry>& entries) : entries_(entries) {
    std::size_t capacity = 8;
    while (capacity < 2 * entries.size()) capacity *= 2;
    cells_.resize(capacity);
    mask_ = capacity - 1;
  }

  // Adds the key of entry `position`; false when an equal key is already in.
  bool insert(std::uint32_t position) {
    const ParsedKey& key = entries_[position].key.parsed;
    const std::uint64_t hash = duplicate_check_hash(key);
    // The low bits pick the home cell; the high bits tell apart keys that share it.
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask_;; i = (i + 1) & mask_) {
      Cell& cell = cells_[i];
      if (cell.position == kEmpty) {
        cell = Cell{tag, position};
        return true;
      }
      if (cell.tag == tag && entries_[cell.position].key.parsed == key) return false;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

  struct Cell {
    std::uint32_t tag = 0;
    std::uint32_t position = kEmpty;
  };

  const std::vector<Entry>& entries_;
  std::vector<Cell> cells_;
  std::size_t mask_ = 0;
};

}  // namespace

// key: expr, which must have a key value
Result<Key> Key::parse(ParseContext& ctx, Cursor& c) {
  Status attributes = refuse_cfg_attributes(c);
  if (!attributes) return attributes.take_error();
  Result<Expr> expr = parse_expr(ctx, c);
  if (!expr) return expr.take_error();
  Result<std::optional<ParsedKey>> parsed = from_expr(*expr, ctx.buffer);
  if (!parsed) return parsed.take_error();
  const ExprRange source = expr->range();
  if (!parsed.value()) return on_expression(source, ctx.buffer, "unsupported key expression");
  return Key{std::move(*parsed.value()), source};
}

// entry: key `=>` expr
Result<Entry> Entry::parse(ParseContext& ctx, Cursor& c) {
  Result<Key> key = Key::parse(ctx, c);
  if (!key) return key.take_error();
  if (!advance(c, c.op(Op::FatArrow))) return Error::at(c.here(), "expected `=>`");
  Status attributes = refuse_cfg_attributes(c);
  if (!attributes) return attributes.take_error();
  Result<Expr> value = parse_expr(ctx, c);
  if (!value) return value.take_error();
  return Entry{std::move(key).value(), value->range()};
}

// map: (entry (`,` entry)* `,`?)?
Result<Map> Map::parse(ParseContext& ctx, Cursor& c) {
  Result<std::vector<Entry>> entries = parse_separated<Entry>(ctx, c, Entry::parse);
  if (!entries) return entries.take_error();
  Status unique = check_duplicates(*entries, ctx.buffer);
  if (!unique) return unique.take_error();
  return Map{std::move(entries).value()};
}

// set: (key (`,` key)* `,`?)?
// Each key becomes an entry as it is read, so no separate list of keys is held.
Result<Set> Set::parse(ParseContext& ctx, Cursor& c) {
  Result<std::vector<Entry>> entries = parse_separated<Entry>(ctx, c, parse_set_entry);
  if (!entries) return entries.take_error();
  Status unique = check_duplicates(*entries, ctx.buffer);
  if (!unique) return unique.take_error();
  return Set{std::move(entries).value()};
}

// options: (`#` `!` `[` `fast` `]`)?
// The bracket group's contents are read by index, not entered, so they leave
// nothing for the end check: every token in them is checked here.
Result<Options> Options::parse(Cursor& c) {
  Options options;
  const std::optional<Match> hash = c.punct('#');
  if (!hash) return options;
  const std::optional<Match> bang = hash->rest.punct('!');
  if (!bang) return options;
  const Cursor group = bang->rest;
  if (!group.is_open(Delimiter::Bracket)) return Error::at(group.here(), "expected `[`");
  const TokenBuffer& buffer = c.buffer();
  const std::uint32_t name = group.pos() + 1;
  const std::uint32_t close = buffer[group.pos()].partner;
  if (name == close) return Error::at(close, "unexpected end of input, expected `fast`");
  if (buffer[name].kind != TokenKind::Ident || buffer.text(name) != "fast") {
    return Error::at(name, "unknown zil option, expected `fast`");
  }
  if (name + 1 != close) return Error::at(name + 1, "unexpected token");
  options.fast = true;
  c = group.next();
  return options;
}

Status check_duplicates(const std::vector<Entry>& entries, const TokenBuffer& buffer) {
  KeySet seen(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!seen.insert(static_cast<std::uint32_t>(i))) {
      return on_expression(entries[i].key.source, buffer, "duplicate key");
    }
  }
  return success();
}

}  // namespace zil
