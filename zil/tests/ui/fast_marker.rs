// A malformed `#![fast]` marker is an error on the token at fault, and only
// the very start of a body takes the marker.
use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};

static MISSPELT: zil::FastMap<&str, u8> = zil_map! { #![fsat] "a" => 1 };
static NOT_A_NAME: zil::FastSet<&str> = zil_set! { #!["fast"] "a" };
static NO_BRACKETS: zil::FastSet<&str> = zil_set! { #! "a" };
static PARENTHESES: zil::FastSet<&str> = zil_set! { #!(fast) "a" };
static MARKER_ALONE: zil::FastMap<&str, u8> = zil_map! { #! };
static SECOND_WORD: zil::FastOrderedMap<&str, u8> = zil_ordered_map! { #![fast x] "a" => 1 };
static EMPTY: zil::FastOrderedSet<&str> = zil_ordered_set! { #![] "a" };
static NOT_FIRST: zil::Map<&str, u8> = zil_map! { "a" => 1, #![fast] "b" => 2 };
static TWICE: zil::FastMap<&str, u8> = zil_map! { #![fast] #![fast] "a" => 1 };
// An inner doc comment is `#![doc = "…"]` to the macro.
static INNER_DOC: zil::Set<&str> = zil_set! {
    //! The keys.
    "a"
};

fn main() {}
