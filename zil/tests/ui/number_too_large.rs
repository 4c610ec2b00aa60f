// Integer literals too large for their width, placed on the literal itself.
use zil::{zil_map, zil_set};

static BYTE: zil::Set<u8> = zil_set! { 255u8, 256u8 };
static SIGNED: zil::Set<i8> = zil_set! { 255i8, 256i8 };
static HEX: zil::Set<u16> = zil_set! { 0x1_0000u16 };
static ARRAY_ELEMENT: zil::Set<[u8; 3]> = zil_set! { [1, 256, 3] };
static FIFTY_DIGITS: zil::Map<u128, u8> = zil_map! {
    12345678901234567890123456789012345678901234567890u128 => 1,
};

fn main() {}
