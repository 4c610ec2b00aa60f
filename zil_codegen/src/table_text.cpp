// The entry points through which zil_codegen's Rust writes its tables and
// literals with the one table writer (table_text.h). Rust lays out the hash
// inputs and value texts back to back and passes the hash state it got from
// the generator (the contract's or the fast tables'); the text comes back in pieces through the
// caller's `write`. It also exports the kinds of key literal by name, which the Rust side's test
// compares with its own list.
#include "table_text.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zil::table_text::Entries;
using zil::table_text::KeyLiteral;
using zil::table_text::Shape;
using zil::table_text::TextSink;

// Status codes, shared with src/table_text.rs.
constexpr std::uint32_t kWritten = 0;
constexpr std::uint32_t kWriteFailed = 1;
constexpr std::uint32_t kInvalid = 2;

// One kind of key literal: its name in key_literals.def and its code.
struct KeyLiteralCode {
  const char* name;
  std::uint32_t code;
};

constexpr KeyLiteralCode kKeyLiteralCodes[] = {
#define ZIL_KEY_LITERAL(name) {#name, static_cast<std::uint32_t>(KeyLiteral::name)},
#include "key_literals.def"
};

static_assert(std::size(kKeyLiteralCodes) == zil::table_text::kKeyLiterals,
              "one code per kind of key literal");

// The pieces of a buffer cut at `ends` (each end within `size`, none going
// backwards), or nothing.
bool cut(const std::uint8_t* bytes, std::size_t size, const std::size_t* ends, std::size_t n,
         std::vector<std::string_view>& pieces) {
  const char* text = reinterpret_cast<const char*>(bytes);
  std::size_t begin = 0;
  pieces.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (ends[i] < begin || ends[i] > size) return false;
    pieces.emplace_back(text + begin, ends[i] - begin);
    begin = ends[i];
  }
  return true;
}

// The entries whose hash inputs and value texts lie back to back (see
// zil_codegen_write_table), written with `state` for `shape`.
template <class State>
std::uint32_t write_entries(std::uint32_t shape, std::uint32_t kind, const std::uint8_t* keys,
                            std::size_t keys_size, const std::size_t* key_ends,
                            const std::uint8_t* values, std::size_t values_size,
                            const std::size_t* value_ends, std::size_t n, const State& state,
                            TextSink::Write write, void* context) {
  if (shape > 3 || !zil::table_text::is_key_literal(kind)) return kInvalid;
  std::vector<std::string_view> key_pieces;
  std::vector<std::string_view> value_pieces;
  if (!cut(keys, keys_size, key_ends, n, key_pieces)) return kInvalid;
  if (value_ends != nullptr && !cut(values, values_size, value_ends, n, value_pieces))
    return kInvalid;
  if (!zil::table_text::fits(state, n)) return kInvalid;
  Entries entries;
  entries.kind = static_cast<KeyLiteral>(kind);
  entries.keys = key_pieces.data();
  entries.values = value_ends == nullptr ? nullptr : value_pieces.data();
  entries.size = n;
  TextSink out(write, context);
  zil::table_text::write_table(out, static_cast<Shape>(shape), entries, state);
  return out.flush() ? kWritten : kWriteFailed;
}

}  // namespace

// Writes the struct expression of a table (shape: 0 map, 1 set, 2 ordered
// map, 3 ordered set; kind: table_text.h's KeyLiteral) through `write`. Key i's
// hash input is keys[key_ends[i-1], key_ends[i]) and its value's text
// values[value_ends[i-1], value_ends[i]) (ends[-1] taken as 0; value_ends
// null for a set); `disps` holds d1, d2 of each of the `buckets` buckets
// and `map` the entry of each of the n slots.
extern "C" std::uint32_t zil_codegen_write_table(
    std::uint32_t shape, std::uint32_t kind, const std::uint8_t* keys, std::size_t keys_size,
    const std::size_t* key_ends, const std::uint8_t* values, std::size_t values_size,
    const std::size_t* value_ends, std::size_t n, std::uint64_t key, const std::uint32_t* disps,
    std::size_t buckets, const std::size_t* map, TextSink::Write write, void* context) {
  // Nothing may unwind into the Rust caller: every exception becomes kInvalid.
  try {
    zil::HashState state;
    state.key = key;
    state.disps.reserve(buckets);
    for (std::size_t b = 0; b < buckets; ++b)
      state.disps.push_back(zil::Displacement{disps[2 * b], disps[2 * b + 1]});
    state.map.assign(map, map + n);
    return write_entries(shape, kind, keys, keys_size, key_ends, values, values_size, value_ends, n,
                         state, write, context);
  } catch (...) {
    return kInvalid;
  }
}

// The same for a fast table (zil::FastMap and its kin): `seed`, and the
// pilot of each of the `buckets` buckets in place of the displacements.
extern "C" std::uint32_t zil_codegen_write_fast_table(
    std::uint32_t shape, std::uint32_t kind, const std::uint8_t* keys, std::size_t keys_size,
    const std::size_t* key_ends, const std::uint8_t* values, std::size_t values_size,
    const std::size_t* value_ends, std::size_t n, std::uint64_t seed, const std::uint32_t* pilots,
    std::size_t buckets, const std::size_t* map, TextSink::Write write, void* context) {
  try {
    zil::FastHashState state;
    state.seed = seed;
    state.pilots.assign(pilots, pilots + buckets);
    state.map.assign(map, map + n);
    return write_entries(shape, kind, keys, keys_size, key_ends, values, values_size, value_ends, n,
                         state, write, context);
  } catch (...) {
    return kInvalid;
  }
}

// Writes the literal of one key of `kind` whose hash input is the `size`
// bytes at `input` through `write`.
extern "C" std::uint32_t zil_codegen_write_literal(std::uint32_t kind, const std::uint8_t* input,
                                                   std::size_t size, TextSink::Write write,
                                                   void* context) {
  try {
    if (!zil::table_text::is_key_literal(kind)) return kInvalid;
    std::string text;
    zil::table_text::append_key_literal(
        text, static_cast<KeyLiteral>(kind),
        std::string_view(reinterpret_cast<const char*>(input), size));
    return write(context, text.data(), text.size()) ? kWritten : kWriteFailed;
  } catch (...) {
    return kInvalid;
  }
}

// Every kind of key literal with its name; `*count` receives their number.
extern "C" const KeyLiteralCode* zil_codegen_key_literals(std::size_t* count) {
  if (count != nullptr) *count = std::size(kKeyLiteralCodes);
  return kKeyLiteralCodes;
}
