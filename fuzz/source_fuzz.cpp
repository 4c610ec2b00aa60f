// Fuzz target: source text -> lexer -> each of the four macro pipelines ->
// renderer. Every text that lexes must end, for every macro kind, in a valid
// expansion (a structure or one compile error) that the Rust bridge can
// rebuild, the same bytes every time; text that does not lex gets an error
// inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge.h"
#include "check.h"
#include "expand.h"
#include "lexer.h"
#include "render.h"

namespace {

using zil::fuzz::require;

// The tokens the bridge hands to rustc: the structure, or the compile error
// that reports a rejected body.
zil::OutputWriter bridged(const zil::Expansion& expansion) {
  if (const zil::OutputWriter* structure = expansion.structure()) return *structure;
  return zil::compile_error_tokens(*expansion.rejection());
}

void expand_as(zil::MacroKind kind, const zil::LexedSource& source, std::string_view text) {
  const zil::Expansion expansion = zil::expand(kind, source.tokens);
  // The search ends without a state only when its attempts run out, which no
  // body a fuzzer can write (a few hundred keys at most) may reach.
  require(expansion.failure() == nullptr, "the invocation failed instead of expanding");
  const zil::OutputWriter tokens = bridged(expansion);
  const std::string_view error = zil::fuzz::check_expansion(tokens, source.tokens);
  require(expansion.rejection() == nullptr || error == expansion.rejection()->message,
          "a rejection whose compile error says something else");

  const zil::Expansion again = zil::expand(kind, source.tokens);
  require(again.failure() == nullptr && bridged(again).bytes() == tokens.bytes(),
          "the same input expanded differently");

  const std::string plain = zil::render(tokens, source.tokens);
  require(!plain.empty(), "an expansion rendered as nothing");
  const std::string quoted =
      zil::render(tokens, source.tokens, [&](std::uint32_t first, std::uint32_t last) {
        const zil::SourceRange range = source.span(first, last);
        require(range.begin <= range.end && range.end <= text.size(),
                "a copied run lies outside the text");
        return std::string(text.substr(range.begin, range.end - range.begin));
      });
  if (!error.empty())
    require(quoted.find("compile_error") != std::string::npos,
            "a compile error rendered without it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zil::LexResult lexed = zil::lex(text);
  if (!lexed.ok()) {
    require(!lexed.error().message.empty(), "a lexer error without a message");
    require(lexed.error().offset <= size, "a lexer error outside the text");
    return 0;
  }
  require(lexed->ranges.size() == lexed->tokens.size(), "a token without a source range");
  for (zil::MacroKind kind : {zil::MacroKind::Map, zil::MacroKind::Set, zil::MacroKind::OrderedMap,
                              zil::MacroKind::OrderedSet}) {
    expand_as(kind, *lexed, text);
  }
  return 0;
}
