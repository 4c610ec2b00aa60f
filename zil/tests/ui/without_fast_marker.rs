// The body errors of after_fast_marker.rs without the marker: the same
// messages on the same lines and columns (where the marker stands there, a
// comment stands here).
use zil::{zil_map, zil_ordered_set, zil_set};

static MISSING_COMMA: zil::Map<&str, u8> = zil_map! {
    // marker
    "a" => 1 "b" => 2
};
static UNSUPPORTED: zil::Set<&str> = zil_set! {
    // marker
    "a", x, "b"
};
static DUPLICATE: zil::OrderedSet<u8> = zil_ordered_set! {
    // marker
    1u8, 2u8, 0x01u8
};
static SAME_HASH_INPUT: zil::Set<&str> = zil_set! {
    // marker
    "a", b"a"
};

fn main() {}
