//! Equality and the set algebra, on structures built by the macros and
//! checked against std's collections.

#[path = "support/set_algebra.rs"]
#[macro_use]
mod set_algebra;

use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};
use zil::{Map, OrderedMap, OrderedSet, Set};

static M: Map<&str, i32> = zil_map! { "a" => 1, "b" => 2, "c" => 3 };
static M_REORDERED: Map<&str, i32> = zil_map! { "c" => 3, "a" => 1, "b" => 2 };
static M_OTHER_VALUE: Map<&str, i32> = zil_map! { "a" => 1, "b" => 2, "c" => 4 };
static M_OTHER_KEY: Map<&str, i32> = zil_map! { "a" => 1, "b" => 2, "d" => 3 };
static M_FEWER: Map<&str, i32> = zil_map! { "a" => 1, "b" => 2 };
static M_EMPTY: Map<&str, i32> = zil_map! {};
static O: OrderedMap<&str, i32> = zil_ordered_map! { "a" => 1, "b" => 2, "c" => 3 };
static O_REORDERED: OrderedMap<&str, i32> = zil_ordered_map! { "b" => 2, "c" => 3, "a" => 1 };
static O_EMPTY: OrderedMap<&str, i32> = zil_ordered_map! {};
// Large enough that lookups hash instead of scanning.
static BIG: Map<u32, u32> = zil_map! {
    0u32 => 0, 1u32 => 1, 2u32 => 2, 3u32 => 3, 4u32 => 4, 5u32 => 5, 6u32 => 6, 7u32 => 7,
    8u32 => 8, 9u32 => 9, 10u32 => 10, 11u32 => 11, 12u32 => 12, 13u32 => 13, 14u32 => 14,
    15u32 => 15, 16u32 => 16, 17u32 => 17, 18u32 => 18, 19u32 => 19,
};
static BIG_REVERSED: OrderedMap<u32, u32> = zil_ordered_map! {
    19u32 => 19, 18u32 => 18, 17u32 => 17, 16u32 => 16, 15u32 => 15, 14u32 => 14, 13u32 => 13,
    12u32 => 12, 11u32 => 11, 10u32 => 10, 9u32 => 9, 8u32 => 8, 7u32 => 7, 6u32 => 6,
    5u32 => 5, 4u32 => 4, 3u32 => 3, 2u32 => 2, 1u32 => 1, 0u32 => 0,
};
static BIG_OTHER: Map<u32, u32> = zil_map! {
    0u32 => 0, 1u32 => 1, 2u32 => 2, 3u32 => 3, 4u32 => 4, 5u32 => 5, 6u32 => 6, 7u32 => 7,
    8u32 => 8, 9u32 => 9, 10u32 => 10, 11u32 => 11, 12u32 => 12, 13u32 => 13, 14u32 => 14,
    15u32 => 15, 16u32 => 16, 17u32 => 17, 18u32 => 18, 19u32 => 0,
};

#[test]
fn maps_are_equal_when_their_entries_are_whatever_the_order() {
    // (left, right, equal)
    type Case = (
        &'static Map<&'static str, i32>,
        &'static Map<&'static str, i32>,
        bool,
    );
    let maps: [Case; 7] = [
        (&M, &M, true),
        (&M, &M_REORDERED, true),
        (&M, &M_OTHER_VALUE, false),
        (&M, &M_OTHER_KEY, false),
        (&M, &M_FEWER, false),
        (&M_FEWER, &M, false),
        (&M_EMPTY, &M_EMPTY, true),
    ];
    for (i, (l, r, equal)) in maps.into_iter().enumerate() {
        assert_eq!(l == r, equal, "case {i}: {l:?} == {r:?}");
        assert_eq!(l != r, !equal, "case {i}");
    }
    // Ordered maps ignore the order too, and compare with maps.
    assert_eq!(O, O_REORDERED);
    assert!(O.iter().ne(O_REORDERED.iter()));
    assert_eq!(O, M);
    assert_eq!(M_REORDERED, O_REORDERED);
    assert_ne!(O, M_OTHER_VALUE);
    assert_ne!(M_FEWER, O);
    assert_eq!(O_EMPTY, M_EMPTY);
    assert_ne!(O_EMPTY, M);
    assert_eq!(BIG, BIG_REVERSED);
    assert_eq!(BIG_REVERSED, BIG);
    assert_ne!(BIG, BIG_OTHER);
    assert_ne!(BIG_REVERSED, BIG_OTHER);
}

#[test]
fn maps_and_sets_are_eq() {
    fn is_eq<T: Eq>(_: &T) {}
    is_eq(&M);
    is_eq(&O);
    is_eq(&S_AB);
    is_eq(&O_CD);
}

static S_AB: Set<&str> = zil_set! { "a", "b" };
static S_ABCD: Set<&str> = zil_set! { "d", "c", "b", "a" };
static S_CDE: Set<&str> = zil_set! { "c", "d", "e" };
static S_EMPTY: Set<&str> = zil_set! {};
static O_BA: OrderedSet<&str> = zil_ordered_set! { "b", "a" };
static O_CD: OrderedSet<&str> = zil_ordered_set! { "d", "c" };
static O_EDCBA: OrderedSet<&str> = zil_ordered_set! { "e", "d", "c", "b", "a" };
static O_EMPTY_SET: OrderedSet<&str> = zil_ordered_set! {};
// {a, b, c, d} with the first and with the last element other, so that a
// relation that skips one element is caught.
static O_EBCD: OrderedSet<&str> = zil_ordered_set! { "e", "b", "c", "d" };
static O_ABCE: OrderedSet<&str> = zil_ordered_set! { "a", "b", "c", "e" };
// 20 elements, so that membership tests hash.
static O_LETTERS: OrderedSet<&str> = zil_ordered_set! {
    "t", "s", "r", "q", "p", "o", "n", "m", "l", "k", "j", "i", "h", "g", "f", "e", "d", "c",
    "b", "a",
};

// Either kind of set, for one table of cases over both.
any_set!(Set(Set<&'static str>), Ordered(OrderedSet<&'static str>));

#[test]
fn set_algebra_agrees_with_std_for_every_pair_of_sets() {
    let sets = [
        Any::Set(&S_AB),
        Any::Set(&S_ABCD),
        Any::Set(&S_CDE),
        Any::Set(&S_EMPTY),
        Any::Ordered(&O_BA),
        Any::Ordered(&O_CD),
        Any::Ordered(&O_EDCBA),
        Any::Ordered(&O_EMPTY_SET),
        Any::Ordered(&O_LETTERS),
        Any::Ordered(&O_EBCD),
        Any::Ordered(&O_ABCE),
    ];
    set_algebra::check_every_pair(&sets, Any::order, algebra);
}

#[test]
fn set_algebra_iterators_are_fused_and_clone() {
    let mut it = O_EDCBA.difference(&S_AB);
    assert_eq!(it.next(), Some(&"e"));
    let rest = it.clone();
    assert!(it.by_ref().eq([&"d", &"c"]));
    assert_eq!((it.next(), it.next()), (None, None));
    assert!(rest.eq([&"d", &"c"]));
    let mut union = S_EMPTY.union(&O_BA);
    assert!(union.by_ref().eq([&"b", &"a"]));
    assert_eq!(union.next(), None);
}
