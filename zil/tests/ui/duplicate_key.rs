// Repeated keys: reported on the first key equal to an earlier one, covering
// that whole key; the earlier key is not mentioned.
use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};

static THIRD: zil::Map<&str, u8> = zil_map! { "a" => 1, "b" => 2, "a" => 3 };
static BYTES: zil::Set<&[u8; 2]> = zil_set! { b"ab", [97, 98] };
static DEREF: zil::Set<[u8; 2]> = zil_set! { *b"ab", [97u8, 98u8] };
static BYTE_LITERAL: zil::OrderedSet<u8> = zil_ordered_set! { b'a', 97u8 };
static HEX: zil::OrderedMap<u8, u8> = zil_ordered_map! { 0xffu8 => 1, 255u8 => 2 };
static MINIMUM: zil::Set<i8> = zil_set! { 1i8, -128i8, -2i8, 128i8 };
static ATTRIBUTE: zil::Map<&str, u8> = zil_map! {
    "a" => 1,
    #[allow(unused)] "a" => 2,
};

fn main() {}
