#include "entries.h"

#include <cstddef>
#include <utility>

namespace zil {
namespace {

// The whole expression, first to last token tree.
Error on_expression(const Expr& expr, const TokenBuffer& buffer, std::string message) {
  return Error::between(expr.begin, expr.last_tree(buffer), std::move(message));
}

// list: (item (`,` item)* `,`?)?
// Exactly one comma between items, at most one after the last. A second comma
// in a row is where the next item's expression is expected, so the item
// parser reports it.
template <class Item, class ParseItem>
Result<std::vector<Item>> parse_separated(ParseContext& ctx, Cursor& c, ParseItem parse_item) {
  std::vector<Item> items;
  while (!c.eof()) {
    Result<Item> item = parse_item(ctx, c);
    if (!item) return item.take_error();
    items.push_back(std::move(item).value());
    if (c.eof()) break;
    if (!c.is_punct(',')) return Error::at(c.here(), "expected `,`");
    c.bump();
  }
  return items;
}

// A set of entries' key values for the duplicate check: open addressing with
// linear probing over positions in the entry list, so the table refers to the
// values where they are and copies none. The capacity, a power of two at
// least twice the entry count, keeps probe runs short.
class KeySet {
 public:
  explicit KeySet(const std::vector<Entry>& entries) : entries_(entries) {
    std::size_t capacity = 8;
    while (capacity < 2 * entries.size()) capacity *= 2;
    cells_.resize(capacity);
    mask_ = capacity - 1;
  }

  // Adds the key of entry `position`; false when an equal key is already in.
  bool insert(std::size_t position) {
    const ParsedKey& key = entries_[position].key.parsed;
    const std::size_t hash = duplicate_check_hash(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Cell& cell = cells_[i];
      if (cell.position == kEmpty) {
        cell = Cell{hash, position};
        return true;
      }
      if (cell.hash == hash && entries_[cell.position].key.parsed == key) return false;
    }
  }

 private:
  static constexpr std::size_t kEmpty = ~std::size_t{0};

  struct Cell {
    std::size_t hash = 0;
    std::size_t position = kEmpty;
  };

  const std::vector<Entry>& entries_;
  std::vector<Cell> cells_;
  std::size_t mask_ = 0;
};

}  // namespace

// key: expr, which must have a key value
Result<Key> Key::parse(ParseContext& ctx, Cursor& c) {
  Result<Expr> expr = parse_expr(ctx, c);
  if (!expr) return expr.take_error();
  Result<std::optional<ParsedKey>> parsed = from_expr(*expr, ctx.buffer);
  if (!parsed) return parsed.take_error();
  if (!parsed.value()) return on_expression(*expr, ctx.buffer, "unsupported key expression");
  return Key{std::move(*parsed.value()), std::move(expr).value()};
}

// entry: key `=>` expr
Result<Entry> Entry::parse(ParseContext& ctx, Cursor& c) {
  Result<Key> key = Key::parse(ctx, c);
  if (!key) return key.take_error();
  if (!c.is_op("=>")) return Error::at(c.here(), "expected `=>`");
  c.skip(2);
  Result<Expr> value = parse_expr(ctx, c);
  if (!value) return value.take_error();
  return Entry{std::move(key).value(), std::move(value).value()};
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
Result<Set> Set::parse(ParseContext& ctx, Cursor& c) {
  Result<std::vector<Key>> keys = parse_separated<Key>(ctx, c, Key::parse);
  if (!keys) return keys.take_error();
  std::vector<Entry> entries;
  entries.reserve(keys->size());
  for (Key& key : *keys) entries.push_back(Entry{std::move(key), std::nullopt});
  Status unique = check_duplicates(entries, ctx.buffer);
  if (!unique) return unique.take_error();
  return Set{std::move(entries)};
}

Status check_duplicates(const std::vector<Entry>& entries, const TokenBuffer& buffer) {
  KeySet seen(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!seen.insert(i)) return on_expression(entries[i].key.source, buffer, "duplicate key");
  }
  return success();
}

}  // namespace zil
