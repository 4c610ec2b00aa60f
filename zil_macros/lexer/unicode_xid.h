// The Unicode identifier classes that Rust identifiers are made of:
// XID_Start and XID_Continue of Unicode 18.0.
#ifndef ZIL_MACROS_LEXER_UNICODE_XID_H
#define ZIL_MACROS_LEXER_UNICODE_XID_H

namespace zil::internal {

// True when `c` (any code point, ASCII included) may start an identifier; `_`
// is not XID_Start and is checked by the lexer itself.
bool is_xid_start(char32_t c);

// True when `c` may continue an identifier.
bool is_xid_continue(char32_t c);

}  // namespace zil::internal

#endif  // ZIL_MACROS_LEXER_UNICODE_XID_H
