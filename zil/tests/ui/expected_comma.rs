// Entries and keys are separated by commas, and by nothing else.
use zil::{zil_map, zil_ordered_set, zil_set};

static MISSING_COMMA: zil::Map<&str, u8> = zil_map! { "a" => 1 "b" => 2 };
static SEMICOLON: zil::Map<&str, u8> = zil_map! { "a" => 1; "b" => 2 };
static SET_WRITTEN_LIKE_A_MAP: zil::Set<&str> = zil_set! { "a" => 1 };
static SET_MISSING_COMMA: zil::OrderedSet<char> = zil_ordered_set! { 'a' 'b' };

fn main() {}
