//! Values nested right up to the macros' bound for each kind of level (1 000
//! parentheses, 657 blocks, 4 545 minus signs, 2 941 calls), or as long as the
//! bound lets a chain be (4 347 operators in a row), expand, compile and keep
//! their value; one level or operator more is refused
//! (tests/ui/nesting_limit.rs, tests/ui/deep_nesting_10000.rs).

// The deep values are written the way hostile input writes them.
#![allow(unknown_lints, unused_braces, double_negations)]
#![recursion_limit = "1024"]

use zil::{zil_map, Map};

/// `deep_map!(FORM [core] x x …)` wraps `core` five more times per `x` in
/// parentheses, blocks, minus signs or calls, and puts the result in a map
/// beside a flat value.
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
    (calls [$($v:tt)*] x $($x:tt)*) => {
        deep_map!(calls [id(id(id(id(id($($v)*)))))] $($x)*)
    };
}

/// `x_times_ten!(MACRO FORM [core] (x x …) (x x …))` calls `MACRO!(FORM [core] …)`
/// with ten times as many `x` as the first group has, plus the second group.
macro_rules! x_times_ten {
    ($m:ident $form:ident [$($v:tt)*] ($($x:tt)*) ($($y:tt)*)) => {
        $m!($form [$($v)*] $($x)* $($x)* $($x)* $($x)* $($x)* $($x)* $($x)* $($x)* $($x)* $($x)* $($y)*)
    };
}

const fn id(x: i32) -> i32 {
    x
}

// 20 × 10 × 5 = 1 000 parentheses around the value, the most the bound allows.
static PARENS: Map<&str, i32> =
    x_times_ten!(deep_map parens [1i32] (x x x x x x x x x x x x x x x x x x x x) ());

// 2 + 131 × 5 = 657 nested blocks.
static BLOCKS: Map<&str, i32> =
    x_times_ten!(deep_map blocks [{{1i32}}] (x x x x x x x x x x x x x) (x));

// 909 × 5 = 4 545 minus signs: an odd number, so the value is -1.
static MINUS_SIGNS: Map<&str, i32> = x_times_ten!(deep_map minus [1i32]
    (x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x)
    (x x x x x x x x x));

// 1 + 588 × 5 = 2 941 nested calls.
static CALLS: Map<&str, i32> = x_times_ten!(deep_map calls [id(1i32)]
    (x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x)
    (x x x x x x x x));

/// `long_sum!([] BITS…)` builds a run of `+ 1i32` as long as the binary
/// number BITS (most significant first) and puts `1i32` and the run in a map
/// beside a flat value.
macro_rules! long_sum {
    ([$($t:tt)*] 0 $($bits:tt)*) => {
        long_sum!([$($t)* $($t)*] $($bits)*)
    };
    ([$($t:tt)*] 1 $($bits:tt)*) => {
        long_sum!([$($t)* $($t)* + 1i32] $($bits)*)
    };
    ([$($t:tt)*]) => {
        zil_map! { "deep" => 1i32 $($t)*, "flat" => 2i32 }
    };
}

// 0b1000011111011 = 4 347 additions in a row, the longest chain allowed: 4 348 ones.
static SUM: Map<&str, i32> = long_sum!([] 1 0 0 0 0 1 1 1 1 1 0 1 1);

#[test]
fn values_at_the_bounds_keep_their_value() {
    for (name, map, deep) in [
        ("parens", &PARENS, 1),
        ("blocks", &BLOCKS, 1),
        ("minus signs", &MINUS_SIGNS, -1),
        ("calls", &CALLS, 1),
        ("sum", &SUM, 4348),
    ] {
        assert_eq!(map.get("deep"), Some(&deep), "{name}");
        assert_eq!(map.get("flat"), Some(&2), "{name}");
    }
}
