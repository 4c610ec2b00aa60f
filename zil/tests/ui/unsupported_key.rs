// Keys whose value the macro cannot compute. The diagnostic covers the whole
// key expression, not only the part at fault.
use zil::{zil_map, zil_ordered_set, zil_set};

static PATH: zil::Map<u8, u8> = zil_map! { 1u8 => 1, x => 2 };
static UNSUFFIXED: zil::Set<u32> = zil_set! { 1 };
static POINTER_SIZED: zil::Set<usize> = zil_set! { 1usize };
static NEGATIVE_UNSIGNED: zil::Set<u8> = zil_set! { -1u8 };
static MIXED_ARRAY: zil::Set<[u8; 2]> = zil_set! { [1, "a"] };
static BYTE_ARRAY: zil::Set<[u8; 1]> = zil_set! { [b'a'] };
static PARENTHESIZED: zil::Set<&str> = zil_set! { ("a") };
static DEREF_TEXT: zil::Set<&str> = zil_set! { *"ab" };
static REFERENCE: zil::Set<&[u8; 2]> = zil_set! { &b"ab" };
static NOT: zil::Set<bool> = zil_set! { !true };
static SUM: zil::Set<u8> = zil_set! { 1u8 + 1u8 };
static FLOAT: zil::Set<f64> = zil_set! { 1.5 };
static CALL: zil::OrderedSet<u8> = zil_ordered_set! { 2u8, u8::max(1, 2) };

// Found while reading, before the duplicate check sees the repeated "a".
static BEFORE_DUPLICATES: zil::Map<&str, u8> = zil_map! { "a" => 1, "a" => 2, x => 3 };

// An array element that arrives as an `expr` fragment is not a literal.
macro_rules! array_of {
    ($e:expr) => {
        zil_set! { [$e, 2] }
    };
}
static FRAGMENT_ELEMENT: zil::Set<[u8; 2]> = array_of!(1);

fn main() {}
