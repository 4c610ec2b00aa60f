#include "expand.h"

#include <utility>
#include <vector>

#include "cursor.h"
#include "emitter.h"
#include "entries.h"
#include "parser.h"
#include "result.h"
#include "zil/fast_generator.h"
#include "zil/generator.h"

namespace zil {
namespace {

constexpr const char* kFailedToSolve = "failed to solve ZIL";

bool is_set(MacroKind kind) { return kind == MacroKind::Set || kind == MacroKind::OrderedSet; }
bool is_ordered(MacroKind kind) {
  return kind == MacroKind::OrderedMap || kind == MacroKind::OrderedSet;
}

// A parsed body: its options and its entries in source order.
struct Body {
  Options options;
  std::vector<Entry> entries;
};

// The body's options, then its entries with the macro's grammar, then the
// check that no token was left unread inside a group an expression entered,
// then the bounds on nesting and chains over all of the input, the groups the
// parser stepped over included (the expansion re-emits them).
Result<Body> parse_body(MacroKind kind, const TokenBuffer& input) {
  ParseContext ctx(input);
  Cursor c(input);
  Body body;
  Result<Options> options = Options::parse(c);
  if (!options) return options.take_error();
  body.options = *options;
  if (is_set(kind)) {
    Result<Set> set = Set::parse(ctx, c);
    if (!set) return reported_parse_error(input, set.take_error());
    body.entries = std::move(set->entries);
  } else {
    Result<Map> map = Map::parse(ctx, c);
    if (!map) return reported_parse_error(input, map.take_error());
    body.entries = std::move(map->entries);
  }
  if (ctx.leftover != kCallSite) return Error::at(ctx.leftover, "unexpected token");
  Status bounds = check_bounds(input);
  if (!bounds) return bounds.take_error();
  return body;
}

// `zil::Set { map: inner }`, `zil::OrderedSet { map: inner }` or their fast
// forms, no trailing comma. Written around the structure in its own buffer,
// which the emitter sized with room for it, so the expansion is never held
// twice.
OutputWriter wrap_set(MacroKind kind, bool fast, OutputWriter inner) {
  OutputWriter head;
  head.ident("zil");
  head.punct(':', Spacing::Joint);
  head.punct(':', Spacing::Alone);
  if (fast) {
    head.ident(kind == MacroKind::OrderedSet ? "FastOrderedSet" : "FastSet");
  } else {
    head.ident(kind == MacroKind::OrderedSet ? "OrderedSet" : "Set");
  }
  head.open(Delimiter::Brace);
  head.ident("map");
  head.punct(':', Spacing::Alone);
  std::vector<std::uint8_t>& bytes = inner.bytes();
  bytes.insert(bytes.begin(), head.bytes().begin(), head.bytes().end());
  inner.close();
  return inner;
}

Result<OutputWriter, Failure> emit(MacroKind kind, const std::vector<Entry>& entries,
                                   HashState state, const TokenBuffer& input) {
  if (is_ordered(kind)) return build_ordered_map(entries, std::move(state), input);
  return build_map(entries, std::move(state), input);
}

Result<OutputWriter, Failure> emit(MacroKind kind, const std::vector<Entry>& entries,
                                   FastHashState state, const TokenBuffer& input) {
  if (is_ordered(kind)) return build_fast_ordered_map(entries, std::move(state), input);
  return build_fast_map(entries, std::move(state), input);
}

// What a search that found no hash state expands to. Two distinct keys that
// feed the same bytes to the hash (say "a" and b"a") can never be given slots
// of their own. Rather than stop the invocation with no position, the failure
// becomes a compile error on the later key, where the user can fix it.
Expansion unsolved(const GenerateError& error, const std::vector<Entry>& entries,
                   const TokenBuffer& input) {
  if (error.failure == GenerateFailure::IdenticalHashInput && error.second < entries.size()) {
    const ExprRange source = entries[error.second].key.source;
    return Error::between(source.begin, source.last_tree(input), kFailedToSolve);
  }
  return Failure{kFailedToSolve};
}

void reach(StageHook* hook, Stage stage) {
  if (hook != nullptr) hook->at(stage);
}

// The hash state of `entries` (the contract's search, or the fast one for a
// fast table), then the structure, a set's wrapped in its set type.
template <class Generated>
Expansion build(MacroKind kind, bool fast, const std::vector<Entry>& entries, Generated generated,
                const TokenBuffer& input, StageHook* hook) {
  reach(hook, Stage::Generated);
  if (!generated.ok()) return unsolved(generated.error, entries, input);
  Result<OutputWriter, Failure> structure = emit(kind, entries, std::move(*generated.state), input);
  reach(hook, Stage::Emitted);
  if (!structure) return structure.take_error();
  if (!is_set(kind)) return std::move(structure).value();
  return wrap_set(kind, fast, std::move(structure).value());
}

}  // namespace

Expansion expand(MacroKind kind, const TokenBuffer& input, StageHook* hook) {
  Result<Body> body = parse_body(kind, input);
  reach(hook, Stage::Parsed);
  if (!body) return body.take_error();
  const std::vector<Entry>& entries = body->entries;
  if (body->options.fast) {
    return build(kind, true, entries, generate_fast_hash(entries), input, hook);
  }
  return build(kind, false, entries, generate_hash(entries), input, hook);
}

}  // namespace zil
