#include "emitter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zil {
namespace {

// An unsigned decimal integer literal with its type suffix, e.g. `0u32`.
template <class T>
void number(OutputWriter& out, T value, std::string_view suffix) {
  std::string text = std::to_string(value);
  text.append(suffix);
  out.literal(text);
}

void comma(OutputWriter& out) { out.punct(',', Spacing::Alone); }

// `::` is a joint colon followed by an alone one.
void path_separator(OutputWriter& out) {
  out.punct(':', Spacing::Joint);
  out.punct(':', Spacing::Alone);
}

// `name:`, the start of one field.
void field(OutputWriter& out, std::string_view name) {
  out.ident(name);
  out.punct(':', Spacing::Alone);
}

// `zil::Name {`; the caller writes the fields and closes the brace.
void open_structure(OutputWriter& out, std::string_view name) {
  out.ident("zil");
  path_separator(out);
  out.ident(name);
  out.open(Delimiter::Brace);
}

// `key: K,`
void key_field(OutputWriter& out, std::uint64_t key) {
  field(out, "key");
  number(out, key, "u64");
  comma(out);
}

// `disps: &[(d1, d2), ...],` in bucket-number order, no comma after the last pair.
void disps_field(OutputWriter& out, const std::vector<Displacement>& disps) {
  field(out, "disps");
  out.punct('&', Spacing::Alone);
  out.open(Delimiter::Bracket);
  for (std::size_t b = 0; b < disps.size(); ++b) {
    if (b > 0) comma(out);
    out.open(Delimiter::Paren);
    number(out, disps[b].d1, "u32");
    comma(out);
    number(out, disps[b].d2, "u32");
    out.close();
  }
  out.close();
  comma(out);
}

// `seed: S,`
void seed_field(OutputWriter& out, std::uint64_t seed) {
  field(out, "seed");
  number(out, seed, "u64");
  comma(out);
}

// `pilots: &[p, ...],` by bucket number, u32 literals.
void pilots_field(OutputWriter& out, const std::vector<std::uint32_t>& pilots) {
  field(out, "pilots");
  out.punct('&', Spacing::Alone);
  out.open(Delimiter::Bracket);
  for (std::size_t b = 0; b < pilots.size(); ++b) {
    if (b > 0) comma(out);
    number(out, pilots[b], "u32");
  }
  out.close();
  comma(out);
}

// `(key, value)` with both expressions copied from the input; a set entry's
// unit value is a new, empty parenthesis group.
void entry_pair(OutputWriter& out, const Entry& entry, const TokenBuffer& input) {
  out.open(Delimiter::Paren);
  out.copy_range(input, entry.key.source.begin, entry.key.source.end);
  comma(out);
  if (entry.value.empty()) {
    out.open(Delimiter::Paren);
    out.close();
  } else {
    out.copy_range(input, entry.value.begin, entry.value.end);
  }
  out.close();
}

// `entries: &[(k, v), ...],` taking entries[order(i)] for i = 0 .. n-1.
template <class Order>
void entries_field(OutputWriter& out, const std::vector<Entry>& entries, const TokenBuffer& input,
                   Order order) {
  field(out, "entries");
  out.punct('&', Spacing::Alone);
  out.open(Delimiter::Bracket);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) comma(out);
    entry_pair(out, entries[order(i)], input);
  }
  out.close();
  comma(out);
}

// `idxs: &[i, ...],` the slot map as usize literals.
void idxs_field(OutputWriter& out, const std::vector<std::size_t>& map) {
  field(out, "idxs");
  out.punct('&', Spacing::Alone);
  out.open(Delimiter::Bracket);
  for (std::size_t s = 0; s < map.size(); ++s) {
    if (s > 0) comma(out);
    number(out, map[s], "usize");
  }
  out.close();
  comma(out);
}

// Bytes of one operation without its text.
constexpr std::size_t kOpBytes = kOpHeaderSize;
// The fixed rows of either structure, and the `zil::OrderedSet { map: … }`
// that the entry point writes around a set's structure in the same buffer.
constexpr std::size_t kFixedBytes = 512;
// `(d1, d2),`: two delimiters, two commas and two u32 literals of at most ten
// digits and the suffix.
constexpr std::size_t kPairBytes = 2 * kOpBytes + 2 * (kOpBytes + 1) + 2 * (kOpBytes + 13);

std::size_t decimal_digits(std::size_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The number of token trees of an expression: one copy operation each.
std::size_t trees(const TokenBuffer& input, ExprRange range) {
  std::size_t count = 0;
  for (std::uint32_t i = range.begin; i < range.end; i = input.tree_end(i)) ++count;
  return count;
}

// The bytes of the entries' array: `(key, value),` for each entry.
std::size_t entries_bytes(const std::vector<Entry>& entries, const TokenBuffer& input) {
  std::size_t bytes = 0;
  for (const Entry& entry : entries) {
    // A set's unit value is a new, empty group.
    const std::size_t value_ops = entry.value.empty() ? 2 : trees(input, entry.value);
    bytes +=
        2 * kOpBytes + 2 * (kOpBytes + 1) + kOpBytes * (trees(input, entry.key.source) + value_ops);
  }
  return bytes;
}

// The bytes of `idxs`: `i usize,` with i below the slot count.
std::size_t idxs_bytes(std::size_t slots) {
  return slots * (2 * kOpBytes + 1 + decimal_digits(slots) + 5);
}

// At least the size of the whole structure, so that its buffer is allocated
// once: growing it by doubling would hold the old and the new buffer at once.
// `bucket_bytes` is the size of the structure's per-bucket array.
std::size_t most_bytes(const std::vector<Entry>& entries, std::size_t bucket_bytes,
                       std::size_t slots, bool ordered, const TokenBuffer& input) {
  std::size_t bytes = kFixedBytes + bucket_bytes + entries_bytes(entries, input);
  if (ordered) bytes += idxs_bytes(slots);
  return bytes;
}

// `p u32,`: a u32 literal of at most ten digits and the suffix, and a comma.
constexpr std::size_t kPilotBytes = (kOpBytes + 13) + (kOpBytes + 1);

// True when `map` gives each of the n slots an entry index below n.
bool is_slot_map(const std::vector<std::size_t>& map, std::size_t n) {
  if (map.size() != n) return false;
  for (std::size_t index : map) {
    if (index >= n) return false;
  }
  return true;
}

// The rows after the hash state's own and the closing brace: for an ordered
// structure the slot map as `idxs` and the entries in input order, otherwise
// the entries in slot order.
void finish_structure(OutputWriter& out, const std::vector<Entry>& entries,
                      const std::vector<std::size_t>& map, bool ordered, const TokenBuffer& input) {
  if (ordered) {
    idxs_field(out, map);
    entries_field(out, entries, input, [](std::size_t i) { return i; });
  } else {
    entries_field(out, entries, input, [&map](std::size_t slot) { return map[slot]; });
  }
  out.close();
}

// The failure of a hash state that does not fit the entries.
constexpr const char* kStateDoesNotFit = "failed to solve ZIL";

}  // namespace

Result<OutputWriter, Failure> build_map(const std::vector<Entry>& entries, HashState state,
                                        const TokenBuffer& input) {
  if (!is_slot_map(state.map, entries.size())) return Failure{kStateDoesNotFit};
  OutputWriter out;
  out.bytes().reserve(
      most_bytes(entries, state.disps.size() * kPairBytes, state.map.size(), false, input));
  open_structure(out, "Map");
  key_field(out, state.key);
  disps_field(out, state.disps);
  finish_structure(out, entries, state.map, false, input);
  return out;
}

Result<OutputWriter, Failure> build_ordered_map(const std::vector<Entry>& entries, HashState state,
                                                const TokenBuffer& input) {
  if (!is_slot_map(state.map, entries.size())) return Failure{kStateDoesNotFit};
  OutputWriter out;
  out.bytes().reserve(
      most_bytes(entries, state.disps.size() * kPairBytes, state.map.size(), true, input));
  open_structure(out, "OrderedMap");
  key_field(out, state.key);
  disps_field(out, state.disps);
  finish_structure(out, entries, state.map, true, input);
  return out;
}

Result<OutputWriter, Failure> build_fast_map(const std::vector<Entry>& entries, FastHashState state,
                                             const TokenBuffer& input) {
  if (!is_slot_map(state.map, entries.size())) return Failure{kStateDoesNotFit};
  OutputWriter out;
  out.bytes().reserve(
      most_bytes(entries, state.pilots.size() * kPilotBytes, state.map.size(), false, input));
  open_structure(out, "FastMap");
  seed_field(out, state.seed);
  pilots_field(out, state.pilots);
  finish_structure(out, entries, state.map, false, input);
  return out;
}

Result<OutputWriter, Failure> build_fast_ordered_map(const std::vector<Entry>& entries,
                                                     FastHashState state,
                                                     const TokenBuffer& input) {
  if (!is_slot_map(state.map, entries.size())) return Failure{kStateDoesNotFit};
  OutputWriter out;
  out.bytes().reserve(
      most_bytes(entries, state.pilots.size() * kPilotBytes, state.map.size(), true, input));
  open_structure(out, "FastOrderedMap");
  seed_field(out, state.seed);
  pilots_field(out, state.pilots);
  finish_structure(out, entries, state.map, true, input);
  return out;
}

}  // namespace zil
