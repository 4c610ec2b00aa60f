//! Values nested right up to the macros' nesting limit expand, compile and
//! keep their value; one level more is refused (tests/ui/nesting_limit.rs,
//! tests/ui/deep_nesting_10000.rs).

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

// 51 × 5 = 255 parentheses around the value: with the value itself, the 256
// levels the parser allows.
static PARENS: Map<&str, i32> = deep_map!(parens [1i32]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

// 1 + 51 × 5 = 256 nested blocks, the deepest group nesting allowed.
static BLOCKS: Map<&str, i32> = deep_map!(blocks [{1i32}]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

// 255 minus signs: an odd number, so the value is -1.
static MINUS_SIGNS: Map<&str, i32> = deep_map!(minus [1i32]
    x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x);

#[test]
fn values_at_the_nesting_limit_keep_their_value() {
    for (name, map, deep) in [
        ("parens", &PARENS, 1),
        ("blocks", &BLOCKS, 1),
        ("minus signs", &MINUS_SIGNS, -1),
    ] {
        assert_eq!(map.get("deep"), Some(&deep), "{name}");
        assert_eq!(map.get("flat"), Some(&2), "{name}");
    }
}
