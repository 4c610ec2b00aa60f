//! A macro table of every key kind with more than 16 entries, so that its
//! lookups hash (smaller tables compare the probe with each key instead):
//! the slots the engine placed each key in at compile time must be the ones
//! the runtime's hash finds for the same key, for every kind, at the
//! extremes of each integer type (`i128::MIN` is a negated literal the
//! engine evaluates itself) and for text and bytes of many lengths. `bool`
//! has two values only, so it has no such table.

use std::fmt::Debug;

use zil::{zil_set, Set, ZilBorrow, ZilHash};

/// Lookups hash above this many entries.
const SCAN_MAX: usize = 16;

/// What is wrong with `set`: it should hold `len` keys, more than a scan
/// covers, find each of them by its own hash, and find none of `absent`.
fn faults<K>(name: &str, set: &Set<K>, len: usize, absent: &[K]) -> Vec<String>
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + 'static,
{
    let mut faults = Vec::new();
    if len <= SCAN_MAX || set.len() != len {
        faults.push(format!(
            "{name}: {} keys, expected {len} (> {SCAN_MAX})",
            set.len()
        ));
    }
    for key in set.iter() {
        if set.get(key) != Some(key) {
            faults.push(format!("{name}: key {key:?} not found by its hash"));
        }
    }
    for key in absent {
        if set.contains(key) {
            faults.push(format!("{name}: absent key {key:?} found"));
        }
    }
    faults
}

static TEXT: Set<&str> = zil_set! {
    "", "a", "b", "ab", "ba", "abc", "abcdefg", "abcdefgh", "abcdefghi",
    "0123456789abcdef", "0123456789abcdefg", "é", "€uro", "日本語", "😀",
    "\0", "a\0", "tab\there", "a much longer key that crosses several blocks",
    "A",
};
static BYTE_SLICES: Set<&[u8]> = zil_set! {
    b"", b"\0", b"\xff", b"a", b"ab", b"\0\0", b"\xff\xff", b"abc", b"abcdefg",
    b"abcdefgh", b"abcdefghi", b"0123456789abcdef", b"0123456789abcdefg",
    br"\n", b"\n", b"\x80\x7f", b"a\0b", b"longer than one block of eight",
    b"A",
};
static BYTE_STRINGS: Set<&[u8; 3]> = zil_set! {
    b"abc", b"abd", b"bbc", b"\0\0\0", b"\xff\xff\xff", b"\0\0\x01", b"\x01\0\0",
    b"xyz", b"ABC", b"a\0c", b"123", b"321", b"\x80\x80\x80", b"zzz", b"aaa",
    b"\t\n\r", b"caf", b"end",
};
static BYTE_ARRAYS: Set<[u8; 4]> = zil_set! {
    [0, 0, 0, 0], [0, 0, 0, 1], [1, 0, 0, 0], [255, 255, 255, 255], [0xff, 0u8, 1, 2],
    *b"abcd", *b"dcba", *b"ABCD", [0b1, 0o7, 0x10, 100], [128, 0, 0, 0], [0, 0, 0, 128],
    *br"\0\0", [1, 2, 3, 4], [4, 3, 2, 1], [9, 9, 9, 9], [7, 0, 7, 0], [0, 7, 0, 7],
    [254, 253, 252, 251],
};
static CHARS: Set<char> = zil_set! {
    '\0', 'a', 'b', 'z', 'A', 'Z', '0', ' ', '\n', '\x7f', '\u{80}', 'é', 'ÿ', '€',
    '日', '\u{FFFF}', '\u{10000}', '😀', '\u{10FFFF}', '\'',
};
static U8: Set<u8> = zil_set! {
    0u8, 1u8, 2u8, 7u8, 8u8, 15u8, 16u8, 31u8, 32u8, b'a', b'z', 0x7fu8, 0x80u8,
    0b1010_1010u8, 0o253u8, 200u8, 0xfeu8, 255u8,
};
static U16: Set<u16> = zil_set! {
    0u16, 1u16, 2u16, 255u16, 256u16, 257u16, 0x1234u16, 0x3412u16, 0x7fffu16,
    0x8000u16, 0xff00u16, 0x0f0fu16, 1_000u16, 10_000u16, 0xfffeu16, 65535u16,
    0b11_0000u16, 4096u16,
};
static U32: Set<u32> = zil_set! {
    0u32, 1u32, 255u32, 256u32, 65535u32, 65536u32, 0x01020304u32, 0x04030201u32,
    0x7fff_ffffu32, 0x8000_0000u32, 0xdead_beefu32, 0xffff_0000u32, 0x00ff_00ffu32,
    1_000_000u32, 4294967294u32, 4294967295u32, 0o777u32, 0b1011u32,
};
static U64: Set<u64> = zil_set! {
    0u64, 1u64, 255u64, 0xffff_ffffu64, 0x1_0000_0000u64, 0x0102030405060708u64,
    0x0807060504030201u64, 0x7fff_ffff_ffff_ffffu64, 0x8000_0000_0000_0000u64,
    0xdead_beef_cafe_babeu64, 1_000_000_000_000u64, 18446744073709551614u64,
    18446744073709551615u64, 2u64, 3u64, 0xff00u64, 0o17u64, 0b110u64,
};
static U128: Set<u128> = zil_set! {
    0u128, 1u128, 255u128, 0xffff_ffff_ffff_ffffu128, 18446744073709551616u128,
    0x0102030405060708090a0b0c0d0e0f10u128, 0x100f0e0d0c0b0a090807060504030201u128,
    0x7fff_ffff_ffff_ffff_ffff_ffff_ffff_ffffu128, 0x8000_0000_0000_0000_0000_0000_0000_0000u128,
    340282366920938463463374607431768211454u128, 340282366920938463463374607431768211455u128,
    2u128, 3u128, 1_000_000u128, 0xdead_beefu128, 0o7u128, 0b1001u128,
};
static I8: Set<i8> = zil_set! {
    -128i8, -127i8, -100i8, -16i8, -2i8, -1i8, 0i8, 1i8, 2i8, 15i8, 16i8, 63i8, 64i8,
    100i8, 126i8, 127i8, -0x40i8, 0b101i8,
};
static I16: Set<i16> = zil_set! {
    -32768i16, -32767i16, -0x100i16, -255i16, -257i16, -2i16, -1i16, 0i16, 1i16, 2i16,
    255i16, 256i16, 0x1234i16, 0x3412i16, 1_000i16, -1_000i16, 32766i16, 32767i16,
};
static I32: Set<i32> = zil_set! {
    -2147483648i32, -2147483647i32, -65536i32, -65535i32, -256i32, -2i32, -1i32, 0i32,
    1i32, 2i32, 255i32, 256i32, 65536i32, 0x01020304i32, -0o17i32, 0b11i32,
    2147483646i32, 2147483647i32,
};
static I64: Set<i64> = zil_set! {
    -9223372036854775808i64, -9223372036854775807i64, -4294967296i64, -4294967295i64,
    -256i64, -2i64, -1i64, 0i64, 1i64, 2i64, 255i64, 4294967296i64,
    0x0102030405060708i64, -0x0102030405060708i64, 1_000_000_000_000i64,
    9223372036854775806i64, 9_223_372_036_854_775_807i64, 0o644i64,
};
static I128: Set<i128> = zil_set! {
    -170141183460469231731687303715884105728i128,
    -170141183460469231731687303715884105727i128,
    -18446744073709551616i128, -18446744073709551615i128, -256i128, -2i128, -1i128,
    0i128, 1i128, 2i128, 255i128, 18446744073709551616i128,
    0x0102030405060708090a0b0c0d0e0f10i128, -0x0102030405060708090a0b0c0d0e0f10i128,
    170141183460469231731687303715884105726i128,
    170141183460469231731687303715884105727i128, 0o7i128, 0b1001i128,
};

#[test]
fn every_key_kind_is_found_by_its_hash() {
    let faults = [
        faults("&str", &TEXT, 20, &["c", "abcd", "é ", "\0\0", "B"]),
        faults(
            "&[u8]",
            &BYTE_SLICES,
            19,
            &[b"c", b"\x00\x01", b"\xfe", b"abcd"],
        ),
        faults(
            "&[u8; 3]",
            &BYTE_STRINGS,
            18,
            &[b"abe", b"\0\x01\0", b"ZZZ"],
        ),
        faults(
            "[u8; 4]",
            &BYTE_ARRAYS,
            18,
            &[[0, 0, 1, 0], [2, 2, 2, 2], *b"abce"],
        ),
        faults("char", &CHARS, 20, &['c', '\u{7e}', '\u{10FFFE}', 'ü']),
        faults("u8", &U8, 18, &[3, 100, 253]),
        faults("u16", &U16, 18, &[3, 258, 0x2143, 65533]),
        faults("u32", &U32, 18, &[3, 65537, 0x04030202, 4294967293]),
        faults("u64", &U64, 18, &[4, 1 << 40, u64::MAX - 2]),
        faults("u128", &U128, 17, &[4, 1 << 100, u128::MAX - 2]),
        faults("i8", &I8, 18, &[-3, 3, -126]),
        faults("i16", &I16, 18, &[-3, 3, -32766, 0x2143]),
        faults("i32", &I32, 18, &[-3, 5, i32::MIN + 2, 65535]),
        faults("i64", &I64, 18, &[-3, 3, i64::MIN + 2, i64::MAX - 2]),
        faults("i128", &I128, 18, &[-3, 3, i128::MIN + 2, i128::MAX - 2]),
    ]
    .concat();
    assert!(faults.is_empty(), "{}", faults.join("\n"));
}
