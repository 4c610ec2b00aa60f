//! Equality and the set algebra, on structures built by the macros and
//! checked against std's collections.

use std::collections::BTreeSet;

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
// 20 elements, so that membership tests hash.
static O_LETTERS: OrderedSet<&str> = zil_ordered_set! {
    "t", "s", "r", "q", "p", "o", "n", "m", "l", "k", "j", "i", "h", "g", "f", "e", "d", "c",
    "b", "a",
};

/// Either kind of set, for one table of cases over both.
#[derive(Clone, Copy, Debug)]
enum Any {
    Set(&'static Set<&'static str>),
    Ordered(&'static OrderedSet<&'static str>),
}

fn std_set(set: Any) -> BTreeSet<&'static str> {
    match set {
        Any::Set(s) => s.iter().copied().collect(),
        Any::Ordered(s) => s.iter().copied().collect(),
    }
}

/// The five operations of `l` with `r`, as vectors in iteration order, and
/// the three relations.
fn algebra(l: Any, r: Any) -> ([Vec<&'static str>; 4], [bool; 4]) {
    macro_rules! ops {
        ($l:expr, $r:expr) => {{
            let (l, r) = ($l, $r);
            let ops: [Vec<&'static str>; 4] = [
                l.union(r).copied().collect(),
                l.intersection(r).copied().collect(),
                l.difference(r).copied().collect(),
                l.symmetric_difference(r).copied().collect(),
            ];
            // Every iterator's size hint holds its length.
            let lens = [
                (l.union(r).size_hint(), ops[0].len()),
                (l.intersection(r).size_hint(), ops[1].len()),
                (l.difference(r).size_hint(), ops[2].len()),
                (l.symmetric_difference(r).size_hint(), ops[3].len()),
            ];
            for ((lo, hi), len) in lens {
                assert!(
                    lo <= len && hi.map_or(true, |hi| len <= hi),
                    "{lo} {hi:?} {len}"
                );
            }
            (
                ops,
                [l.is_disjoint(r), l.is_subset(r), l.is_superset(r), *l == *r],
            )
        }};
    }
    match (l, r) {
        (Any::Set(l), Any::Set(r)) => ops!(l, r),
        (Any::Set(l), Any::Ordered(r)) => ops!(l, r),
        (Any::Ordered(l), Any::Set(r)) => ops!(l, r),
        (Any::Ordered(l), Any::Ordered(r)) => ops!(l, r),
    }
}

fn order(set: Any) -> Vec<&'static str> {
    match set {
        Any::Set(s) => s.iter().copied().collect(),
        Any::Ordered(s) => s.iter().copied().collect(),
    }
}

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
    ];
    for l in sets {
        for r in sets {
            let (a, b) = (std_set(l), std_set(r));
            let ([union, intersection, difference, symmetric], relations) = algebra(l, r);
            // Each element once, and the elements std computes.
            for (name, got, expected) in [
                (
                    "union",
                    &union,
                    a.union(&b).copied().collect::<BTreeSet<_>>(),
                ),
                (
                    "intersection",
                    &intersection,
                    a.intersection(&b).copied().collect(),
                ),
                (
                    "difference",
                    &difference,
                    a.difference(&b).copied().collect(),
                ),
                (
                    "symmetric",
                    &symmetric,
                    a.symmetric_difference(&b).copied().collect(),
                ),
            ] {
                assert_eq!(
                    got.len(),
                    expected.len(),
                    "{name} of {l:?} and {r:?}: {got:?}"
                );
                assert_eq!(
                    got.iter().copied().collect::<BTreeSet<_>>(),
                    expected,
                    "{name} of {l:?} and {r:?}"
                );
            }
            assert_eq!(
                relations,
                [
                    a.is_disjoint(&b),
                    a.is_subset(&b),
                    a.is_superset(&b),
                    a == b
                ],
                "relations of {l:?} and {r:?}"
            );
            // The order: `self`'s elements in its order, then `other`'s.
            let (lo, ro) = (order(l), order(r));
            let mut expected_union = lo.clone();
            expected_union.extend(ro.iter().filter(|k| !a.contains(*k)));
            assert_eq!(union, expected_union, "union order of {l:?} and {r:?}");
            let in_l_order = |keep: &dyn Fn(&&str) -> bool| -> Vec<&str> {
                lo.iter().copied().filter(|k| keep(k)).collect()
            };
            assert_eq!(intersection, in_l_order(&|k| b.contains(k)));
            assert_eq!(difference, in_l_order(&|k| !b.contains(k)));
            let mut expected_symmetric = in_l_order(&|k| !b.contains(k));
            expected_symmetric.extend(ro.iter().filter(|k| !a.contains(*k)));
            assert_eq!(symmetric, expected_symmetric);
        }
    }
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
