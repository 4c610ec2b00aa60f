// Prints an expansion as Rust source text, for tests and tools (rustc never
// sees this text; it rebuilds the tokens themselves). The layout is fixed:
//
//   zil::Map { key: 12913932095322966823u64, disps: &[(0u32, 0u32)], entries: &[("a", 1)], }
//
// no space around `::`, after `&` or `#`, inside `()` and `[]`, or between a
// word and a following `(`, `[` or `!`; none before `,` and `:`, one after;
// one inside `{ }`; one between other tokens.
#ifndef ZIL_MACROS_RENDER_H
#define ZIL_MACROS_RENDER_H

#include <cstdint>
#include <functional>
#include <string>

#include "output.h"
#include "tokens.h"

namespace zil {

// The source text from the start of input token tree `first` to the end of
// tree `last` (an Open token standing for its whole group).
using SourceText = std::function<std::string(std::uint32_t first, std::uint32_t last)>;

// Renders `output`. Copies of consecutive input trees are printed as one run:
// with `source`, its text as written; without, token by token in the layout
// above (invisible delimiters print as nothing).
std::string render(const OutputWriter& output, const TokenBuffer& input,
                   const SourceText& source = SourceText());

}  // namespace zil

#endif  // ZIL_MACROS_RENDER_H
