//! Structures built by the four macros: every kind of key, every way of
//! writing a body, and the exact layout of a few expansions.

use std::fmt::Debug;

use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};
use zil::{Map, OrderedMap, OrderedSet, Set, ZilBorrow, ZilHash};

/// Checks that `map` holds exactly `expected` (in any order): every lookup
/// finds each key with its value, and none finds a key of `absent`.
fn assert_map<K, V>(map: &Map<K, V>, expected: &[(K, V)], absent: &[K])
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
{
    assert_eq!(map.len(), expected.len());
    assert_eq!(map.is_empty(), expected.is_empty());
    for (k, v) in expected {
        assert_eq!(map.get_key_value(k), Some((k, v)), "get_key_value({:?})", k);
        assert_eq!(map.get(k), Some(v), "get({:?})", k);
        assert_eq!(map.get_key(k), Some(k), "get_key({:?})", k);
        assert!(map.contains_key(k), "contains_key({:?})", k);
        assert_eq!(&map[k], v, "index {:?}", k);
    }
    for k in absent {
        assert_eq!(map.get_key_value(k), None, "absent key {:?}", k);
        assert!(!map.contains_key(k), "absent key {:?}", k);
    }
    // Distinct keys and equal lengths: iteration is a permutation of `expected`.
    let seen: Vec<(&K, &V)> = map.iter().collect();
    assert_eq!(seen.len(), expected.len());
    for (k, v) in expected {
        assert!(seen.contains(&(k, v)), "iter() misses {:?}", k);
    }
    assert!(map.keys().eq(seen.iter().map(|(k, _)| *k)));
    assert!(map.values().eq(seen.iter().map(|(_, v)| *v)));
}

/// Checks that `map` holds `expected` in this order, and answers every lookup
/// by key and by position accordingly.
fn assert_ordered_map<K, V>(map: &OrderedMap<K, V>, expected: &[(K, V)], absent: &[K])
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
{
    assert_eq!(map.len(), expected.len());
    assert!(
        map.iter().eq(expected.iter().map(|(k, v)| (k, v))),
        "iteration order"
    );
    assert!(map.keys().eq(expected.iter().map(|(k, _)| k)));
    assert!(map.values().eq(expected.iter().map(|(_, v)| v)));
    for (i, (k, v)) in expected.iter().enumerate() {
        assert_eq!(map.get_index_of(k), Some(i), "get_index_of({:?})", k);
        assert_eq!(map.get_index(i), Some((k, v)));
        assert_eq!(map.get_key_value(k), Some((k, v)), "get_key_value({:?})", k);
        assert_eq!(map.get(k), Some(v));
        assert_eq!(map.get_key(k), Some(k));
        assert!(map.contains_key(k));
        assert_eq!(&map[k], v);
    }
    assert_eq!(map.get_index(expected.len()), None);
    for k in absent {
        assert_eq!(map.get_index_of(k), None, "absent key {:?}", k);
        assert_eq!(map.get_key_value(k), None, "absent key {:?}", k);
    }
}

/// Checks that `set` holds exactly the keys of `expected`, in any order.
fn assert_set<K>(set: &Set<K>, expected: &[K], absent: &[K])
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + 'static,
{
    assert_eq!(set.len(), expected.len());
    assert_eq!(set.is_empty(), expected.is_empty());
    for k in expected {
        assert!(set.contains(k), "contains({:?})", k);
        assert_eq!(set.get(k), Some(k));
    }
    for k in absent {
        assert!(!set.contains(k), "absent key {:?}", k);
        assert_eq!(set.get(k), None);
    }
    let seen: Vec<&K> = set.iter().collect();
    assert_eq!(seen.len(), expected.len());
    for k in expected {
        assert!(seen.contains(&k), "iter() misses {:?}", k);
    }
}

/// Checks that `set` holds `expected` in this order.
fn assert_ordered_set<K>(set: &OrderedSet<K>, expected: &[K], absent: &[K])
where
    K: ZilHash + ZilBorrow<K> + PartialEq + Debug + 'static,
{
    assert_eq!(set.len(), expected.len());
    assert!(set.iter().eq(expected), "iteration order");
    for (i, k) in expected.iter().enumerate() {
        assert_eq!(set.get_index_of(k), Some(i), "get_index_of({:?})", k);
        assert_eq!(set.get_index(i), Some(k));
        assert!(set.contains(k));
        assert_eq!(set.get(k), Some(k));
    }
    assert_eq!(set.get_index(expected.len()), None);
    for k in absent {
        assert!(!set.contains(k), "absent key {:?}", k);
        assert_eq!(set.get_index_of(k), None);
    }
}

// ---------------------------------------------------------------------------
// Text keys

// The expected keys below are spelled differently from the keys in the
// macro (escapes against literal characters), so a key whose escapes the
// macro read wrongly is hashed into the wrong slot and not found.
static TEXT: Map<&str, u32> = zil_map! {
    "" => 0,
    "a" => 1,
    "é" => 2,
    "e\u{301}" => 3,
    "\x41\u{42}" => 4,
    r#"say "hi""# => 5,
    "😀" => 6,
    "tab\there" => 7,
    "con\
        tinued" => 8,
    "\\n" => 9,
};

#[test]
fn text_keys() {
    assert_map(
        &TEXT,
        &[
            ("", 0),
            ("a", 1),
            ("\u{e9}", 2),
            ("e\u{301}", 3),
            ("AB", 4),
            ("say \"hi\"", 5),
            ("\u{1f600}", 6),
            ("tab\u{9}here", 7),
            ("continued", 8),
            (r"\n", 9),
        ],
        &["A", "b", "e", "É", "a\0", " ", "\n", "AB ", "continue"],
    );
    // Probes of other string types find the same entries.
    assert_eq!(TEXT.get(&String::from("é")), Some(&2));
    assert_eq!(TEXT.get("é"), Some(&2));
}

// ---------------------------------------------------------------------------
// Byte keys

// Byte strings of different lengths coerce to one slice type.
static BYTE_SLICES: Map<&[u8], u8> = zil_map! {
    b"" => 0,
    b"a" => 1,
    b"ab" => 2,
    b"\x00\xff" => 3,
    br"\n" => 4,
    b"\n" => 5,
};

// Of equal lengths they can keep their array type.
static BYTE_STRINGS: Map<&[u8; 2], char> = zil_map! {
    b"ab" => 'x',
    b"\xffa" => 'y',
    br"\\" => 'z',
};

// `*b"…"` and arrays of integer literals are byte arrays by value.
static BYTE_ARRAYS: Map<[u8; 2], &str> = zil_map! {
    *b"ab" => "deref",
    [97, 99] => "plain",
    [0xff, 0u8] => "suffixed",
    [0b1, 0o7] => "bases",
    *br"\0" => "raw",
};

#[test]
fn byte_keys() {
    assert_map(
        &BYTE_SLICES,
        &[
            (&[], 0),
            (&[97], 1),
            (&[97, 98], 2),
            (&[0, 255], 3),
            (&[92, 110], 4),
            (&[10], 5),
        ],
        &[b"b", b"\0", b"abc", b"\xff\x00", b"\\"],
    );
    assert_map(
        &BYTE_STRINGS,
        &[(&[97, 98], 'x'), (&[255, 97], 'y'), (&[92, 92], 'z')],
        &[b"ba", b"\\n"],
    );
    assert_map(
        &BYTE_ARRAYS,
        &[
            ([97, 98], "deref"),
            ([97, 99], "plain"),
            ([255, 0], "suffixed"),
            ([1, 7], "bases"),
            ([92, 48], "raw"),
        ],
        &[[98, 97], [0, 0], [255, 255], [0, 255]],
    );
    // A byte string probe finds the array key, and a probe of another length
    // is simply absent.
    assert_eq!(BYTE_ARRAYS.get(b"ab"), Some(&"deref"));
    assert_eq!(BYTE_ARRAYS.get(b"abc"), None);
    assert_eq!(BYTE_SLICES.get(&vec![97u8, 98]), Some(&2));
}

static EMPTY_ARRAY: Set<[u8; 0]> = zil_set! { [] };

#[test]
fn empty_array_key() {
    assert_set(&EMPTY_ARRAY, &[[]], &[]);
}

// ---------------------------------------------------------------------------
// Characters and booleans

static CHARS: Map<char, u32> = zil_map! {
    'a' => 0x61,
    'é' => 0xe9,
    '\0' => 0,
    '\u{10FFFF}' => 0x10ffff,
    '😀' => 0x1f600,
    '\'' => 0x27,
    '\x7f' => 0x7f,
};

static BOOLS: Set<bool> = zil_set! { true, false };
static ONLY_FALSE: Map<bool, &str> = zil_map! { false => "no" };

#[test]
fn char_and_bool_keys() {
    let chars: Vec<(char, u32)> = [0x61, 0xe9, 0, 0x10ffff, 0x1f600, 0x27, 0x7f]
        .iter()
        .map(|&code| (char::from_u32(code).unwrap(), code))
        .collect();
    assert_map(
        &CHARS,
        &chars,
        &['b', 'E', '\u{e8}', '\u{fffd}', '\u{10fffe}'],
    );
    assert_set(&BOOLS, &[true, false], &[]);
    assert_map(&ONLY_FALSE, &[(false, "no")], &[true]);
}

// ---------------------------------------------------------------------------
// Integer keys: each type at its extremes, around zero, and in other bases

static I8: Map<i8, &str> =
    zil_map! { -128i8 => "min", -1i8 => "-1", 0i8 => "0", 1i8 => "1", 0x7fi8 => "max" };
static I16: Map<i16, &str> =
    zil_map! { -0x8000i16 => "min", -1_000i16 => "-1000", 0b1010i16 => "10", 32767i16 => "max" };
static I32: Map<i32, &str> =
    zil_map! { -2147483648i32 => "min", -0i32 => "0", -0o17i32 => "-15", 2147483647i32 => "max" };
static I64: Map<i64, &str> = zil_map! {
    -9223372036854775808i64 => "min",
    -1i64 => "-1",
    9_223_372_036_854_775_807i64 => "max",
};
static I128: Map<i128, &str> = zil_map! {
    -170141183460469231731687303715884105728i128 => "min",
    -1i128 => "-1",
    170141183460469231731687303715884105727i128 => "max",
};
static U8: Map<u8, &str> = zil_map! { 0u8 => "0", b'a' => "97", 0xfeu8 => "254", 255u8 => "max" };
static U16: Map<u16, &str> = zil_map! { 0u16 => "0", 1_000_u16 => "1000", 65535u16 => "max" };
static U32: Map<u32, &str> =
    zil_map! { 0u32 => "0", 0xdead_beef_u32 => "deadbeef", 4294967295u32 => "max" };
static U64: Map<u64, &str> = zil_map! { 1u64 => "1", 18446744073709551615u64 => "max" };
static U128: Map<u128, &str> = zil_map! {
    0u128 => "0",
    18446744073709551616u128 => "2^64",
    340282366920938463463374607431768211455u128 => "max",
};

#[test]
fn signed_integer_keys() {
    assert_map(
        &I8,
        &[
            (i8::MIN, "min"),
            (-1, "-1"),
            (0, "0"),
            (1, "1"),
            (i8::MAX, "max"),
        ],
        &[-127, -2, 2, 126],
    );
    assert_map(
        &I16,
        &[
            (i16::MIN, "min"),
            (-1000, "-1000"),
            (10, "10"),
            (i16::MAX, "max"),
        ],
        &[0, 1000, -10],
    );
    assert_map(
        &I32,
        &[(i32::MIN, "min"), (0, "0"), (-15, "-15"), (i32::MAX, "max")],
        &[15, -1, 1],
    );
    assert_map(
        &I64,
        &[(i64::MIN, "min"), (-1, "-1"), (i64::MAX, "max")],
        &[0, 1, i64::MIN + 1],
    );
    assert_map(
        &I128,
        &[(i128::MIN, "min"), (-1, "-1"), (i128::MAX, "max")],
        &[0, 1, i128::MIN + 1, -2],
    );
}

#[test]
fn unsigned_integer_keys() {
    assert_map(
        &U8,
        &[(0, "0"), (97, "97"), (254, "254"), (u8::MAX, "max")],
        &[1, 96, 98, 253],
    );
    assert_map(
        &U16,
        &[(0, "0"), (1000, "1000"), (u16::MAX, "max")],
        &[1, 999, 65534],
    );
    assert_map(
        &U32,
        &[(0, "0"), (0xdead_beef, "deadbeef"), (u32::MAX, "max")],
        &[1, 0xbeef_dead],
    );
    assert_map(&U64, &[(1, "1"), (u64::MAX, "max")], &[0, u64::MAX - 1]);
    assert_map(
        &U128,
        &[(0, "0"), (1 << 64, "2^64"), (u128::MAX, "max")],
        &[1, u64::MAX as u128, u128::MAX - 1],
    );
}

// ---------------------------------------------------------------------------
// Keys that reach the macro through `macro_rules!` fragments

/// Forwards keys and values as `expr` fragments, which reach `zil_map!`
/// wrapped in invisible groups.
macro_rules! map_of_exprs {
    ($($k:expr => $v:expr),* $(,)?) => {
        zil_map! { $($k => $v),* }
    };
}

/// Forwards keys as `literal` fragments.
macro_rules! set_of_literals {
    ($($k:literal),* $(,)?) => {
        zil_set! { $($k),* }
    };
}

/// Negates each key: the operand of the minus sign is an invisible group.
macro_rules! negated_set {
    ($($k:expr),* $(,)?) => {
        zil_ordered_set! { $(-$k),* }
    };
}

/// Dereferences each key: `*` in front of an invisible group.
macro_rules! deref_set {
    ($($k:expr),* $(,)?) => {
        zil_set! { $(*$k),* }
    };
}

static VIA_EXPR_TEXT: Map<&str, u8> = map_of_exprs! { "a" => 1, "é" => 2, "" => 3 };
static VIA_EXPR_INT: Map<i16, u8> = map_of_exprs! { 7i16 => 1, -300i16 => 2, -32768i16 => 3 };
static VIA_LITERAL: Set<u32> = set_of_literals! { 1u32, 0xffu32, 4294967295u32 };
static VIA_NEGATION: OrderedSet<i16> = negated_set! { 5i16, 0i16, 32767i16, 300i16 };
static VIA_DEREF: Set<[u8; 2]> = deref_set! { b"ab", b"\xff\x00" };

#[test]
fn keys_from_macro_fragments() {
    assert_map(&VIA_EXPR_TEXT, &[("a", 1), ("é", 2), ("", 3)], &["b"]);
    assert_map(
        &VIA_EXPR_INT,
        &[(7, 1), (-300, 2), (i16::MIN, 3)],
        &[300, -7],
    );
    assert_set(&VIA_LITERAL, &[1, 255, u32::MAX], &[0, 2]);
    assert_ordered_set(&VIA_NEGATION, &[-5, 0, -32767, -300], &[5, 32767, 300]);
    assert_set(&VIA_DEREF, &[*b"ab", [255, 0]], &[*b"ba"]);
}

// ---------------------------------------------------------------------------
// Attributes, delimiters, trailing commas, empty and single-entry bodies

// rustdoc ignores a doc attribute on an expression, and says so.
#[allow(unused_doc_comments)]
static ATTRIBUTES: Map<&str, i32> = zil_map! {
    #[allow(unused)] "a" => 1,
    #[doc = "x"] "b" => #[allow(unused_parens)] (2),
};

static PARENTHESES: Set<char> = zil_set!('x', 'y',);
static BRACKETS: OrderedMap<u8, u8> = zil_ordered_map![1u8 => 10, 2u8 => 20];
static SINGLE: Map<&str, u8> = zil_map! { "only" => 1, };
static SINGLE_SET: OrderedSet<char> = zil_ordered_set! { 'z' };

static EMPTY_MAP: Map<&str, u8> = zil_map! {};
static EMPTY_SET: Set<u64> = zil_set! {};
static EMPTY_ORDERED_MAP: OrderedMap<char, bool> = zil_ordered_map! {};
static EMPTY_ORDERED_SET: OrderedSet<[u8; 3]> = zil_ordered_set! {};

#[test]
fn body_forms() {
    assert_map(&ATTRIBUTES, &[("a", 1), ("b", 2)], &[]);
    assert_set(&PARENTHESES, &['x', 'y'], &['z']);
    assert_ordered_map(&BRACKETS, &[(1, 10), (2, 20)], &[0, 3]);
    assert_map(&SINGLE, &[("only", 1)], &["", "onl", "only "]);
    assert_ordered_set(&SINGLE_SET, &['z'], &['y']);
}

#[test]
fn empty_bodies() {
    assert_map(&EMPTY_MAP, &[], &["", "a"]);
    assert_set(&EMPTY_SET, &[], &[0, u64::MAX]);
    assert_ordered_map(&EMPTY_ORDERED_MAP, &[], &['a']);
    assert_ordered_set(&EMPTY_ORDERED_SET, &[], &[[0, 0, 0]]);
    assert!(EMPTY_MAP.iter().next().is_none());
}

// ---------------------------------------------------------------------------
// Ordered structures keep the order of the input

static PLANETS: OrderedMap<&str, u8> = zil_ordered_map! {
    "neptune" => 8,
    "mercury" => 1,
    "venus" => 2,
    "mars" => 4,
    "earth" => 3,
    "uranus" => 7,
    "jupiter" => 5,
    "saturn" => 6,
};

static PRIMES: OrderedSet<u16> =
    zil_ordered_set! { 97u16, 2u16, 89u16, 3u16, 83u16, 5u16, 79u16, 7u16, 73u16, 11u16 };

#[test]
fn ordered_structures_keep_input_order() {
    assert_ordered_map(
        &PLANETS,
        &[
            ("neptune", 8),
            ("mercury", 1),
            ("venus", 2),
            ("mars", 4),
            ("earth", 3),
            ("uranus", 7),
            ("jupiter", 5),
            ("saturn", 6),
        ],
        &["pluto", "Earth", ""],
    );
    assert_ordered_set(
        &PRIMES,
        &[97, 2, 89, 3, 83, 5, 79, 7, 73, 11],
        &[0, 1, 4, 9, 101],
    );
}

// ---------------------------------------------------------------------------
// `static`, `const` and local bindings

const CONST_MAP: Map<u8, &str> = zil_map! { 1u8 => "one", 2u8 => "two" };
const CONST_SET: OrderedSet<&str> = zil_ordered_set! { "x", "y", "z" };
const CONST_LEN: usize = CONST_MAP.len() + CONST_SET.len();

#[test]
fn const_items() {
    assert_eq!(CONST_LEN, 5);
    assert_map(&CONST_MAP, &[(1, "one"), (2, "two")], &[0, 3]);
    assert_ordered_set(&CONST_SET, &["x", "y", "z"], &["w"]);
}

#[test]
fn local_binding() {
    // Literal keys and values let the arrays be promoted to `'static`.
    let map: Map<&str, i32> = zil_map! { "x" => -1, "y" => -2 };
    assert_map(&map, &[("x", -1), ("y", -2)], &["z"]);
}

// ---------------------------------------------------------------------------
// All four macros on one large body

/// Writes one entry `[i, j] => i * 256 + j` for every `i` of the first list
/// and `j` of the second, then hands the whole body to `$zil`.
macro_rules! grid {
    ($zil:ident [$($i:tt)*] $js:tt) => {
        grid!(@rows $zil [] [$($i)*] $js)
    };
    (@rows $zil:ident [$($done:tt)*] [] $js:tt) => {
        $zil! { $($done)* }
    };
    (@rows $zil:ident [$($done:tt)*] [$i:tt $($is:tt)*] [$($j:tt)*]) => {
        grid!(@rows $zil [$($done)* $([$i, $j] => $i * 256 + $j,)*] [$($is)*] [$($j)*])
    };
}

/// The same keys as `grid!`, for the set macros.
macro_rules! grid_keys {
    ($zil:ident [$($i:tt)*] $js:tt) => {
        grid_keys!(@rows $zil [] [$($i)*] $js)
    };
    (@rows $zil:ident [$($done:tt)*] [] $js:tt) => {
        $zil! { $($done)* }
    };
    (@rows $zil:ident [$($done:tt)*] [$i:tt $($is:tt)*] [$($j:tt)*]) => {
        grid_keys!(@rows $zil [$($done)* $([$i, $j],)*] [$($is)*] [$($j)*])
    };
}

// 32 × 32 = 1 024 entries.
static GRID_MAP: Map<[u8; 2], u16> = grid!(zil_map
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]);
static GRID_ORDERED_MAP: OrderedMap<[u8; 2], u16> = grid!(zil_ordered_map
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]);
static GRID_SET: Set<[u8; 2]> = grid_keys!(zil_set
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]);
static GRID_ORDERED_SET: OrderedSet<[u8; 2]> = grid_keys!(zil_ordered_set
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]
    [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]);

#[test]
fn large_bodies() {
    let entries: Vec<([u8; 2], u16)> = (0..32u8)
        .flat_map(|i| (0..32u8).map(move |j| ([i, j], u16::from(i) * 256 + u16::from(j))))
        .collect();
    let keys: Vec<[u8; 2]> = entries.iter().map(|(k, _)| *k).collect();
    let absent: Vec<[u8; 2]> = [[32, 0], [0, 32], [255, 255], [31, 32], [100, 7]].to_vec();
    assert_map(&GRID_MAP, &entries, &absent);
    assert_ordered_map(&GRID_ORDERED_MAP, &entries, &absent);
    assert_set(&GRID_SET, &keys, &absent);
    assert_ordered_set(&GRID_ORDERED_SET, &keys, &absent);
    // Every probe in the byte square: found exactly when both bytes are below 32.
    // Miri, whose interpreter is slow, takes the bytes on both sides of 32 and
    // the top ones.
    let bytes: Vec<u8> = if cfg!(miri) {
        (0..=40).chain(250..=255).collect()
    } else {
        (0..=255).collect()
    };
    for &i in &bytes {
        for &j in &bytes {
            let expected = (i < 32 && j < 32).then(|| u16::from(i) * 256 + u16::from(j));
            assert_eq!(GRID_MAP.get(&[i, j]).copied(), expected, "[{}, {}]", i, j);
            assert_eq!(GRID_SET.contains(&[i, j]), expected.is_some());
        }
    }
}

// ---------------------------------------------------------------------------
// The expansion itself: hash key, displacements and entry order are fixed by
// the input, so every build of the same body gives the same structure.

static AB: Map<&str, i32> = zil_map! { "a" => 1, "b" => 2 };
static AB_ORDERED: OrderedMap<&str, i32> = zil_ordered_map! { "a" => 1, "b" => 2 };
static AB_SET: Set<&str> = zil_set! { "a", "b" };
static AB_ORDERED_SET: OrderedSet<&str> = zil_ordered_set! { "a", "b" };
static ONE_TWO_THREE: OrderedMap<&str, u8> =
    zil_ordered_map! { "one" => 1, "two" => 2, "three" => 3 };
static SEVEN: Map<&str, ()> = zil_map! {
    "a" => (), "b" => (), "c" => (), "d" => (), "e" => (), "f" => (), "g" => (),
};
static SEVEN_ORDERED: OrderedSet<&str> = zil_ordered_set! { "a", "b", "c", "d", "e", "f", "g" };
static SEVEN_AGAIN: Map<&str, ()> = zil_map! {
    "a" => (), "b" => (), "c" => (), "d" => (), "e" => (), "f" => (), "g" => (),
};

#[test]
fn expansion_layout() {
    // The first hash key drawn places "b" in slot 0 and "a" in slot 1.
    assert_eq!(AB.key, 12913932095322966823);
    assert_eq!(AB.disps, [(0, 0)]);
    assert_eq!(AB.entries, [("b", 2), ("a", 1)]);
    assert_eq!(AB_ORDERED.key, 12913932095322966823);
    assert_eq!(AB_ORDERED.idxs, [1, 0]);
    assert_eq!(AB_ORDERED.entries, [("a", 1), ("b", 2)]);
    assert_eq!(AB_SET.map.entries, [("b", ()), ("a", ())]);
    assert_eq!(AB_ORDERED_SET.map.idxs, [1, 0]);
    assert_eq!(AB_ORDERED_SET.map.entries, [("a", ()), ("b", ())]);

    // Three keys need the second hash key.
    assert_eq!(ONE_TWO_THREE.key, 15467950696543387533);
    assert_eq!(ONE_TWO_THREE.disps, [(2, 0)]);
    assert_eq!(ONE_TWO_THREE.idxs, [0, 1, 2]);

    // Seven keys: two buckets, found with the third hash key.
    let slots = [4, 3, 2, 6, 1, 5, 0];
    let keys = ["a", "b", "c", "d", "e", "f", "g"];
    assert_eq!(SEVEN.key, 10121458955350035957);
    assert_eq!(SEVEN.disps, [(0, 4), (1, 0)]);
    assert!(SEVEN.keys().eq(slots.iter().map(|&i| &keys[i])));
    assert_eq!(SEVEN_ORDERED.map.key, SEVEN.key);
    assert_eq!(SEVEN_ORDERED.map.disps, SEVEN.disps);
    assert_eq!(SEVEN_ORDERED.map.idxs, slots);

    // No entries: the first hash key and no buckets.
    assert_eq!(EMPTY_MAP.key, 12913932095322966823);
    assert!(EMPTY_MAP.disps.is_empty());
    assert!(EMPTY_ORDERED_SET.map.idxs.is_empty());
}

#[test]
fn same_body_same_structure() {
    assert_eq!(SEVEN_AGAIN.key, SEVEN.key);
    assert_eq!(SEVEN_AGAIN.disps, SEVEN.disps);
    assert_eq!(SEVEN_AGAIN.entries, SEVEN.entries);
    assert_eq!(GRID_SET.map.key, GRID_MAP.key);
    assert_eq!(GRID_SET.map.disps, GRID_MAP.disps);
    assert!(GRID_SET.iter().eq(GRID_MAP.keys()));
    assert_eq!(GRID_ORDERED_SET.map.idxs, GRID_ORDERED_MAP.idxs);
    // `disps` has one pair per five entries, rounded up.
    assert_eq!(GRID_MAP.disps.len(), (1024 + 4) / 5);
}

// ---------------------------------------------------------------------------
// The proc-macro crate can be used directly, without the re-export.

static DIRECT: Map<&str, u8> = zil_macros::zil_map! { "a" => 1, "b" => 2 };
static DIRECT_SET: OrderedSet<u8> = zil_macros::zil_ordered_set! { 3u8, 1u8 };

#[test]
fn macros_crate_directly() {
    assert_map(&DIRECT, &[("a", 1), ("b", 2)], &["c"]);
    assert_ordered_set(&DIRECT_SET, &[3, 1], &[2]);
}
