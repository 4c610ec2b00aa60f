//! Values of every expression form. The macros copy a value expression
//! unchanged into the structure, so every form that a `static` accepts must
//! come through: the parser has to find where each value ends (closures with
//! commas in their parameters, turbofish generics, struct literals, ranges
//! without an end) and must not change what it evaluates to.

use std::fmt::Debug;
use std::ops::{Range, RangeFrom, RangeFull, RangeInclusive, RangeToInclusive};

use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};
use zil::{Map, OrderedMap, OrderedSet, Set, ZilBorrow, ZilHash};

/// Checks that `map` holds exactly the entries of `expected`.
fn assert_values<K, V>(map: &Map<K, V>, expected: &[(K, V)])
where
    K: ZilHash + ZilBorrow<K> + Debug + 'static,
    V: PartialEq + Debug + 'static,
{
    assert_eq!(map.len(), expected.len());
    for (k, v) in expected {
        assert_eq!(map.get(k), Some(v), "value of {:?}", k);
    }
}

const fn add_sizes<A, B>(x: usize) -> usize {
    x + std::mem::size_of::<A>() + std::mem::size_of::<B>()
}

const fn plus<const N: u64>(x: u64) -> u64 {
    x + N
}

const SEVEN: u64 = 7;

static NUMBERS: Map<&str, u64> = zil_map! {
    "literal" => 7,
    "constant" => SEVEN,
    "arithmetic" => 2 + 3 * 4 - (17 / 5) % 2,
    "bits" => (1 << 10) | 0b11,
    "not" => !0u64 >> 60,
    "negation" => (-(5i64)).unsigned_abs(),
    "casts" => -1i8 as u8 as u64,
    "turbofish" => add_sizes::<u8, u16>(1) as u64,
    "const generic" => plus::<3>(4),
    "method" => 2u64.pow(10),
    "path call" => u64::saturating_sub(3, 9),
    "from bytes" => u64::from_le_bytes([1, 1, 0, 0, 0, 0, 0, 0]),
    "size" => std::mem::size_of::<[u16; 3]>() as u64,
    "if" => if 3 > 2 { 30 } else { 0 },
    "if let" => if let Some(x) = Some(40u64) { x + 2 } else { 0 },
    "match" => match 6u64 { 0 => 0, n if n % 2 == 0 => n / 2, n => n },
    "block" => { let x = 5u64; x * x },
    "loop" => { let mut n = 1; loop { n *= 3; if n > 10 { break n; } } },
    "while" => { let mut i = 0; let mut sum = 0; while i < 5 { sum += i; i += 1; } sum },
    "labelled" => 'found: { if 2 > 1 { break 'found 11; } 12 },
    "comparisons" => ((1 < 2) == (3 > 4)) as u64 + ((2 >= 3) || (4 != 5)) as u64 * 2,
    "tuple field" => (1u64, 99u64).1,
    "index" => [10u64, 20, 30][1],
    "array length" => [0u8; 3].len() as u64,
    "text length" => stringify!(a + b).len() as u64,
    "char" => 'a' as u64,
    "bool" => true as u64,
    "maximum" => u64::MAX,
};

#[test]
fn numeric_expressions() {
    assert_values(
        &NUMBERS,
        &[
            ("literal", 7),
            ("constant", 7),
            ("arithmetic", 13),
            ("bits", 1027),
            ("not", 15),
            ("negation", 5),
            ("casts", 255),
            ("turbofish", 4),
            ("const generic", 7),
            ("method", 1024),
            ("path call", 0),
            ("from bytes", 257),
            ("size", 6),
            ("if", 30),
            ("if let", 42),
            ("match", 3),
            ("block", 25),
            ("loop", 27),
            ("while", 10),
            ("labelled", 11),
            ("comparisons", 2),
            ("tuple field", 99),
            ("index", 20),
            ("array length", 3),
            ("text length", 5),
            ("char", 97),
            ("bool", 1),
            ("maximum", u64::MAX),
        ],
    );
}

fn subtract(a: i32, b: i32) -> i32 {
    a - b
}

fn first<T>(a: T, _: T) -> T {
    a
}

// Non-capturing closures and functions, all coerced to one pointer type.
static OPERATIONS: Map<&str, fn(i32, i32) -> i32> = zil_map! {
    "add" => |a, b| a + b,
    "multiply" => |a: i32, b: i32| -> i32 { a * b },
    "subtract" => subtract,
    "first" => first::<i32>,
    "max" => i32::max,
    "pow" => |a, b| a.pow(b as u32),
};

static MAKERS: OrderedMap<&str, fn() -> u64> = zil_ordered_map! {
    "default" => <u64 as Default>::default,
    "closure" => || 9,
    "nested closure" => || { let next = |x: u64| x + 1; next(9) },
};

#[test]
fn function_values() {
    let results: Vec<(&str, i32)> = ["add", "multiply", "subtract", "first", "max", "pow"]
        .iter()
        .map(|&name| (name, OPERATIONS[name](7, 3)))
        .collect();
    assert_eq!(
        results,
        [
            ("add", 10),
            ("multiply", 21),
            ("subtract", 4),
            ("first", 7),
            ("max", 7),
            ("pow", 343)
        ]
    );
    assert_eq!(OPERATIONS.len(), 6);
    let made: Vec<(&str, u64)> = MAKERS.iter().map(|(name, make)| (*name, make())).collect();
    assert_eq!(
        made,
        [("default", 0), ("closure", 9), ("nested closure", 10)]
    );
}

#[derive(Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
    z: i32,
}

const ORIGIN: Point = Point { x: 0, y: 0, z: 0 };

#[derive(Debug, PartialEq)]
struct Pair(u8, char);

#[derive(Debug, PartialEq)]
enum Shape {
    Dot,
    Line(u8),
    Box { width: u8, height: u8 },
}

static POINTS: Map<&str, Point> = zil_map! {
    "origin" => ORIGIN,
    "update" => Point { x: 1, ..ORIGIN },
    "full" => Point { x: 1, y: 2, z: 3 },
    "shorthand" => { let x = 4; let y = 5; Point { x, y, z: -6 } },
};

static SHAPES: Map<u8, Shape> = zil_map! {
    0u8 => Shape::Dot,
    1u8 => Shape::Line(3),
    2u8 => Shape::Box { width: 2, height: 1 },
};

#[allow(clippy::init_numbered_fields)]
static TUPLES: Map<char, (u8, &str, Pair)> = zil_map! {
    'a' => (1, "one", Pair(1, 'x')),
    'b' => (2, "two", Pair { 0: 2, 1: 'y' }),
};

static OPTIONS: Map<&str, Option<u8>> = zil_map! {
    "none" => None,
    "typed none" => Option::<u8>::None,
    "some" => Some(3),
    "path" => core::option::Option::Some(4),
};

#[test]
fn structured_values() {
    assert_values(
        &POINTS,
        &[
            ("origin", Point { x: 0, y: 0, z: 0 }),
            ("update", Point { x: 1, y: 0, z: 0 }),
            ("full", Point { x: 1, y: 2, z: 3 }),
            ("shorthand", Point { x: 4, y: 5, z: -6 }),
        ],
    );
    assert_values(
        &SHAPES,
        &[
            (0, Shape::Dot),
            (1, Shape::Line(3)),
            (
                2,
                Shape::Box {
                    width: 2,
                    height: 1,
                },
            ),
        ],
    );
    assert_values(
        &TUPLES,
        &[
            ('a', (1, "one", Pair(1, 'x'))),
            ('b', (2, "two", Pair(2, 'y'))),
        ],
    );
    assert_values(
        &OPTIONS,
        &[
            ("none", None),
            ("typed none", None),
            ("some", Some(3)),
            ("path", Some(4)),
        ],
    );
}

static ARRAYS: Map<&str, [u8; 3]> = zil_map! {
    "repeat" => [1; 3],
    "list" => [1, 2, 3],
    "computed" => { let mut a = [0; 3]; a[2] = 9; a },
};

const SHARED: u32 = 5;
static ANSWER: u32 = 42;

static REFERENCES: Map<&str, &u32> = zil_map! {
    "literal" => &1,
    "constant" => &SHARED,
    "static" => &ANSWER,
    "computed" => &(1 + 2),
};

static SLICES: Map<&str, &[u16]> = zil_map! {
    "empty" => &[],
    "list" => &[1, 2, 3],
    "repeat" => &[7; 4],
};

static TEXTS: Map<u8, &str> = zil_map! {
    1u8 => "plain",
    2u8 => concat!("con", "cat"),
    3u8 => stringify!(a + b),
    4u8 => r"raw\n",
    5u8 => { "block" },
    6u8 => if 1 > 0 { "yes" } else { "no" },
    7u8 => env!("CARGO_PKG_NAME"),
};

#[test]
fn arrays_references_and_text() {
    assert_values(
        &ARRAYS,
        &[
            ("repeat", [1, 1, 1]),
            ("list", [1, 2, 3]),
            ("computed", [0, 0, 9]),
        ],
    );
    assert_values(
        &REFERENCES,
        &[
            ("literal", &1),
            ("constant", &5),
            ("static", &42),
            ("computed", &3),
        ],
    );
    assert!(std::ptr::eq(REFERENCES["static"], &ANSWER));
    assert_values(
        &SLICES,
        &[
            ("empty", &[]),
            ("list", &[1, 2, 3]),
            ("repeat", &[7, 7, 7, 7]),
        ],
    );
    assert_values(
        &TEXTS,
        &[
            (1, "plain"),
            (2, "concat"),
            (3, "a + b"),
            (4, "raw\\n"),
            (5, "block"),
            (6, "yes"),
            (7, "zil-maps"),
        ],
    );
}

// Ranges that end the value with `..` before a comma or the end of the body.
static RANGES: Map<&str, Range<u32>> = zil_map! { "short" => 1..2, "wide" => 0..u32::MAX };
static FROM: Map<u8, RangeFrom<i32>> = zil_map! { 1u8 => 5.., 2u8 => -7.. };
static INCLUSIVE: Map<char, RangeInclusive<char>> =
    zil_map! { 'l' => 'a'..='z', 'd' => '0'..='9', };
static UP_TO: Map<u8, RangeToInclusive<u8>> = zil_map! { 0u8 => ..=9 };
static FULL: Map<u8, RangeFull> = zil_map! { 0u8 => .. };

#[test]
fn range_values() {
    assert_values(&RANGES, &[("short", 1..2), ("wide", 0..u32::MAX)]);
    assert_values(&FROM, &[(1, 5..), (2, -7..)]);
    assert_values(&INCLUSIVE, &[('l', 'a'..='z'), ('d', '0'..='9')]);
    assert_values(&UP_TO, &[(0, ..=9)]);
    assert_values(&FULL, &[(0, ..)]);
}

// Structures of the macros as values of another.
static NESTED: Map<&str, Map<&str, u8>> = zil_map! {
    "inner" => zil_map! { "x" => 1, "y" => 2 },
    "empty" => zil_map! {},
};

static GROUPS: OrderedMap<&str, Set<char>> = zil_ordered_map! {
    "vowels" => zil_set! { 'a', 'e', 'i', 'o', 'u' },
    "none" => zil_set! {},
};

static ORDER: OrderedSet<&str> = zil_ordered_set! { "first", "second" };
static WITH_ORDER: Map<u8, &OrderedSet<&str>> = zil_map! { 1u8 => &ORDER };

#[test]
fn nested_structures() {
    assert_eq!(NESTED["inner"].get("y"), Some(&2));
    assert_eq!(NESTED["inner"].len(), 2);
    assert!(NESTED["empty"].is_empty());
    assert!(GROUPS["vowels"].contains(&'o'));
    assert!(!GROUPS["vowels"].contains(&'y'));
    assert_eq!(
        GROUPS.get_index(1).map(|(name, set)| (*name, set.len())),
        Some(("none", 0))
    );
    assert_eq!(WITH_ORDER[&1].get_index(1), Some(&"second"));
}

/// Forwards values as `expr` and `block` fragments.
macro_rules! map_of_fragments {
    ($($k:literal => $v:expr),* ; $bk:literal => $b:block) => {
        zil_map! { $($k => $v,)* $bk => $b }
    };
}

static FRAGMENTS: Map<&str, i64> =
    map_of_fragments! { "sum" => 1 + 2, "negative" => -4; "block" => { 6 * 7 } };

#[test]
fn values_from_macro_fragments() {
    assert_values(&FRAGMENTS, &[("sum", 3), ("negative", -4), ("block", 42)]);
}
