// Errors of the body after the marker: the messages and positions of
// without_fast_marker.rs, where a comment stands in place of the marker
// (both files keep the same lines, so that their .stderr files show it).
use zil::{zil_map, zil_ordered_set, zil_set};

static MISSING_COMMA: zil::FastMap<&str, u8> = zil_map! {
    #![fast]
    "a" => 1 "b" => 2
};
static UNSUPPORTED: zil::FastSet<&str> = zil_set! {
    #![fast]
    "a", x, "b"
};
static DUPLICATE: zil::FastOrderedSet<u8> = zil_ordered_set! {
    #![fast]
    1u8, 2u8, 0x01u8
};
static SAME_HASH_INPUT: zil::FastSet<&str> = zil_set! {
    #![fast]
    "a", b"a"
};

fn main() {}
