#include "expand.h"

#include <utility>
#include <vector>

#include "cursor.h"
#include "emitter.h"
#include "entries.h"
#include "parser.h"
#include "result.h"
#include "zil/generator.h"

namespace zil {
namespace {

constexpr const char* kFailedToSolve = "failed to solve ZIL";

bool is_set(MacroKind kind) { return kind == MacroKind::Set || kind == MacroKind::OrderedSet; }
bool is_ordered(MacroKind kind) {
  return kind == MacroKind::OrderedMap || kind == MacroKind::OrderedSet;
}

// The body with the macro's grammar, then the check that no token was left
// unread inside a group an expression entered, then the bounds on nesting and
// chains over all of the input, the groups the parser stepped over included
// (the expansion re-emits them).
Result<std::vector<Entry>> parse_body(MacroKind kind, const TokenBuffer& input) {
  ParseContext ctx(input);
  Cursor c(input);
  std::vector<Entry> entries;
  if (is_set(kind)) {
    Result<Set> set = Set::parse(ctx, c);
    if (!set) return reported_parse_error(input, set.take_error());
    entries = std::move(set->entries);
  } else {
    Result<Map> map = Map::parse(ctx, c);
    if (!map) return reported_parse_error(input, map.take_error());
    entries = std::move(map->entries);
  }
  if (ctx.leftover != kCallSite) return Error::at(ctx.leftover, "unexpected token");
  Status bounds = check_bounds(input);
  if (!bounds) return bounds.take_error();
  return entries;
}

// `zil::Set { map: inner }` or `zil::OrderedSet { map: inner }`, no trailing
// comma. Written around the structure in its own buffer, which the emitter
// sized with room for it, so the expansion is never held twice.
OutputWriter wrap_set(MacroKind kind, OutputWriter inner) {
  OutputWriter head;
  head.ident("zil");
  head.punct(':', Spacing::Joint);
  head.punct(':', Spacing::Alone);
  head.ident(kind == MacroKind::OrderedSet ? "OrderedSet" : "Set");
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

void reach(StageHook* hook, Stage stage) {
  if (hook != nullptr) hook->at(stage);
}

}  // namespace

Expansion expand(MacroKind kind, const TokenBuffer& input, StageHook* hook) {
  Result<std::vector<Entry>> entries = parse_body(kind, input);
  reach(hook, Stage::Parsed);
  if (!entries) return entries.take_error();

  GenerateResult generated = generate_hash(*entries);
  reach(hook, Stage::Generated);
  if (!generated.ok()) {
    // Two distinct keys that feed the same bytes to the hash (say "a" and
    // b"a") can never be given slots of their own. Rather than stop the
    // invocation with no position, the failure becomes a compile error on the
    // later key, where the user can fix it.
    if (generated.error.failure == GenerateFailure::IdenticalHashInput &&
        generated.error.second < entries->size()) {
      const ExprRange source = (*entries)[generated.error.second].key.source;
      return Error::between(source.begin, source.last_tree(input), kFailedToSolve);
    }
    return Failure{kFailedToSolve};
  }

  Result<OutputWriter, Failure> structure =
      emit(kind, *entries, std::move(*generated.state), input);
  reach(hook, Stage::Emitted);
  if (!structure) return structure.take_error();
  if (!is_set(kind)) return std::move(structure).value();
  return wrap_set(kind, std::move(structure).value());
}

}  // namespace zil
