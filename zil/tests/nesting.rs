//! Values nested right up to the macros' nesting bound (320 levels), or as
//! long as their length bound (4 096 operators in a row), expand, compile and
//! keep their value; one level or operator more is refused
//! (tests/ui/nesting_limit.rs, tests/ui/deep_nesting_10000.rs).

// The deep values are written the way hostile input writes them.
#![allow(unknown_lints, unused_braces, double_negations)]

use zil::{zil_map, Map};

/// `deep_map!(FORM [core] x x …)` wraps `core` five more times per `x` in
/// parentheses, blocks or minus signs, and puts the result in a map beside a
/// flat value.
macro_rules! deep_map {
    ($form:ident [$($v:tt)*]) => {
        zil_map! { "deep" => $($v)*, "flat" => 2i32 }
    };
    (parens [$($v:tt)*] x $($x:tt)*) => {
        deep_map!(parens [((((($($v)*)))))] $($x)*)
    };
    (blocks [$($v:tt)*] x $($x:tt)*) => {
        deep_map!(blocks [{{{{{$($v)*}}}}}] $($x)*)
    };
    (minus [$($v:tt)*] x $($x:tt)*) => {
        deep_map!(minus [- - - - - $($v)*] $($x)*)
    };
}

// 64 × 5 = 320 parentheses around the value, the most levels allowed.
static PARENS: Map<&str, i32> = deep_map!(parens [1i32]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

// 64 × 5 = 320 nested blocks.
static BLOCKS: Map<&str, i32> = deep_map!(blocks [1i32]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

// 4 + 63 × 5 = 319 minus signs: an odd number, so the value is -1.
static MINUS_SIGNS: Map<&str, i32> = deep_map!(minus [- - - - 1i32]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

/// `long_sum!([+ 1i32] d d …)` doubles the run of `+ 1i32` once per `d` and
/// puts `1i32` and the run in a map beside a flat value.
macro_rules! long_sum {
    ([$($t:tt)*] d $($d:tt)*) => {
        long_sum!([$($t)* $($t)*] $($d)*)
    };
    ([$($t:tt)*]) => {
        zil_map! { "deep" => 1i32 $($t)*, "flat" => 2i32 }
    };
}

// 2^12 = 4 096 additions in a row, the longest chain allowed: 4 097 ones.
static SUM: Map<&str, i32> = long_sum!([+ 1i32] d d d d d d d d d d d d);

#[test]
fn values_at_the_bounds_keep_their_value() {
    for (name, map, deep) in [
        ("parens", &PARENS, 1),
        ("blocks", &BLOCKS, 1),
        ("minus signs", &MINUS_SIGNS, -1),
        ("sum", &SUM, 4097),
    ] {
        assert_eq!(map.get("deep"), Some(&deep), "{name}");
        assert_eq!(map.get("flat"), Some(&2), "{name}");
    }
}
