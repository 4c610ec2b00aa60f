/*
 * Exports a table of named numbers through a C function, so that the Rust side can compare its own
 * copies with those the C++ code is compiled with.
 */
#include "wire.h"

#include <iterator>

namespace {

template <class Enum>
constexpr std::uint32_t code(Enum value) {
  return static_cast<std::uint32_t>(value);
}

using zil::Delimiter;
using zil::MacroKind;
using zil::OutputOp;
using zil::Spacing;
using zil::TokenKind;

// The values come from the enums and constants themselves, so a renumbering reaches the table on
// its own. A new enumerator needs its own row, or the comparison cannot see it.
constexpr zil::wire::Constant kConstants[] = {
    {"macro_map", code(MacroKind::Map)},
    {"macro_set", code(MacroKind::Set)},
    {"macro_ordered_map", code(MacroKind::OrderedMap)},
    {"macro_ordered_set", code(MacroKind::OrderedSet)},
    {"input_ident", code(TokenKind::Ident)},
    {"input_punct", code(TokenKind::Punct)},
    {"input_literal", code(TokenKind::Literal)},
    {"input_open", code(TokenKind::Open)},
    {"input_close", code(TokenKind::Close)},
    {"delimiter_paren", code(Delimiter::Paren)},
    {"delimiter_bracket", code(Delimiter::Bracket)},
    {"delimiter_brace", code(Delimiter::Brace)},
    {"delimiter_none", code(Delimiter::None)},
    {"spacing_alone", code(Spacing::Alone)},
    {"spacing_joint", code(Spacing::Joint)},
    {"op_ident", code(OutputOp::Ident)},
    {"op_punct", code(OutputOp::Punct)},
    {"op_literal", code(OutputOp::Literal)},
    {"op_string", code(OutputOp::String)},
    {"op_open", code(OutputOp::Open)},
    {"op_close", code(OutputOp::Close)},
    {"op_copy", code(OutputOp::Copy)},
    {"call_site", zil::kCallSite},
    {"record_header_size", static_cast<std::uint32_t>(zil::kRecordHeaderSize)},
    {"op_header_size", static_cast<std::uint32_t>(zil::kOpHeaderSize)},
    {"status_expanded", zil::kExpanded},
    {"status_failed", zil::kFailed},
};

}  // namespace

// The table has static storage: the pointer stays valid and must not be freed. A null `count` is
// skipped, and the table has no end marker.
extern "C" const zil::wire::Constant* zil_macros_wire_constants(std::size_t* count) {
  if (count != nullptr) *count = std::size(kConstants);
  return kConstants;
}
