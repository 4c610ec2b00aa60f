// A key or value is required where the next token cannot begin one.
use zil::{zil_map, zil_set};

static DOUBLE_COMMA: zil::Map<&str, u8> = zil_map! { "a" => 1,, };
static NO_KEY: zil::Map<&str, u8> = zil_map! { => 1 };
static NO_VALUE: zil::Map<&str, u8> = zil_map! { "a" => => 1 };
static LEADING_COMMA: zil::Set<&str> = zil_set! { , "a" };
// `= >` is not `=>`: the key reads as an assignment whose right side is missing.
static SPLIT_ARROW: zil::Map<&str, u8> = zil_map! { "a" = > 1 };

fn main() {}
