extern crate zil;

use zil::{zil_map, zil_ordered_set, zil_set, Map, OrderedSet, Set};

static DUPLICATE: Map<&str, u8> = zil_map! { "a" => 1, "b" => 2, "a" => 3 };
static UNSUPPORTED: Set<u8> = zil_set! { 1u8, x };
static COMMA: Map<&str, u8> = zil_map! { "a" => 1 "b" => 2 };
static RUN: OrderedSet<[u8; 2]> = zil_ordered_set! { *b"ab", [97u8, 98u8] };

mod nested {
    // In a module, where `::core` at the user's token would name `crate::core` too.
    static END: ::zil::Map<&str, u8> = ::zil::zil_map! { "a" => };
}

fn main() {}
