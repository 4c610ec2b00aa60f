// The bodies of the four macros: a map body is `key => value, ...`, a set body
// `key, ...`. Each key is given its value while it is read; once the whole
// body is read, no two keys may be equal.
#ifndef ZIL_MACROS_ENTRIES_H
#define ZIL_MACROS_ENTRIES_H

#include <vector>

#include "cursor.h"
#include "expr.h"
#include "keys.h"
#include "parser.h"
#include "result.h"
#include "tokens.h"

namespace zil {

// One key: its value, and where the expression lies exactly as written
// (attributes included), which the expansion re-emits and key diagnostics
// point at.
struct Key {
  ParsedKey parsed;
  ExprRange source;

  static Result<Key> parse(ParseContext& ctx, Cursor& c);
};

// One entry of a map or set, referred to by its position in the body.
struct Entry {
  Key key;
  // The value expression as written; empty for a set entry, whose value is the
  // unit expression `()`, which has no input tokens and is emitted afresh.
  ExprRange value;

  static Result<Entry> parse(ParseContext& ctx, Cursor& c);
};

// The body of `zil_map!` and `zil_ordered_map!`, entries in source order.
struct Map {
  std::vector<Entry> entries;

  static Result<Map> parse(ParseContext& ctx, Cursor& c);
};

// The body of `zil_set!` and `zil_ordered_set!`: one entry per key, each with
// the unit value.
struct Set {
  std::vector<Entry> entries;

  static Result<Set> parse(ParseContext& ctx, Cursor& c);
};

// The options a body may begin with, before its entries: `#![fast]` asks for
// a fast table instead of the SipHash one. Without them the body starts with
// its first entry, as every body did before options existed (the grammar
// rejects `#!` there: no such body changes meaning).
struct Options {
  bool fast = false;

  // Reads `#![fast]` when the body starts with `#` `!`, and leaves `c` past
  // it; reads nothing otherwise. A malformed marker fails on the token at
  // fault.
  static Result<Options> parse(Cursor& c);
};

// Fails with "duplicate key" on the first entry, in source order, whose key
// equals an earlier one; expected time linear in the number of entries. Takes
// fewer than 2^32 - 1 entries, as every body has: each entry takes an input
// token, and token indices are 32-bit.
Status check_duplicates(const std::vector<Entry>& entries, const TokenBuffer& buffer);

// A key and an entry hash as their key's value; the expressions never do.
template <class H>
void zil_hash(const Key& key, H& hasher) {
  zil_hash(key.parsed, hasher);
}
template <class H>
void zil_hash(const Entry& entry, H& hasher) {
  zil_hash(entry.key, hasher);
}

}  // namespace zil

#endif  // ZIL_MACROS_ENTRIES_H
