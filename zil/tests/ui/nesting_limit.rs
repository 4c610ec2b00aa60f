// Deeply nested input gets an error, not a stack overflow in the compiler.
#![recursion_limit = "2048"]

use zil::zil_map;

/// `nest!(@double [x] d d …)` doubles the `x` counter once per `d`, then
/// wraps `1` in one pair of parentheses per `x`: 2^10 = 1 024 levels here, past
/// the bound of 1 000.
macro_rules! nest {
    (@double [$($x:tt)*] d $($d:tt)*) => {
        nest!(@double [$($x)* $($x)*] $($d)*)
    };
    (@double [$($x:tt)*]) => {
        nest!(@wrap [1] $($x)*)
    };
    (@wrap [$($v:tt)*] x $($x:tt)*) => {
        nest!(@wrap [($($v)*)] $($x)*)
    };
    (@wrap [$($v:tt)*]) => {
        zil_map! { "deep" => $($v)* }
    };
}

static DEEP: zil::Map<&str, u8> = nest!(@double [x] d d d d d d d d d d);

fn main() {}
