//! The set algebra of zil's sets checked against std's `BTreeSet` on every
//! ordered pair of a list of sets: zil/tests/api.rs runs it on the macros'
//! sets, zil_codegen/tests/fast_tables.rs on the fast tables' sets with
//! them.

use std::collections::BTreeSet;
use std::fmt::Debug;

/// Defines `Any`, an enum with one variant per set type named (each a
/// `&'static` reference), `Any::order`, the elements in iteration order,
/// and `algebra(l, r)`: the union, intersection, difference and symmetric
/// difference of `l` with `r` as vectors in iteration order, and whether
/// they are disjoint, `l` is a subset, a superset, and equal to `r`.
macro_rules! any_set {
    ($($variant:ident($set:ty)),* $(,)?) => {
        #[derive(Clone, Copy, Debug)]
        enum Any {
            $($variant(&'static $set)),*
        }

        impl Any {
            fn order(self) -> Vec<&'static str> {
                match self {
                    $(Any::$variant(s) => s.iter().copied().collect()),*
                }
            }
        }

        fn algebra(l: Any, r: Any) -> ([Vec<&'static str>; 4], [bool; 4]) {
            any_set!(@left l r [$($variant)*] $($variant)*)
        }
    };
    // One arm per type of `l`, each matching every type of `r`.
    (@left $l:ident $r:ident $all:tt $($variant:ident)*) => {
        match $l {
            $(Any::$variant(l) => any_set!(@right l $r $all),)*
        }
    };
    (@right $l:ident $r:ident [$($variant:ident)*]) => {
        match $r {
            $(Any::$variant(r) => set_ops!($l, r),)*
        }
    };
}

/// The operations and relations of `algebra`, on two sets of known types.
macro_rules! set_ops {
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

/// Every ordered pair of `sets` (`order` gives a set's elements in
/// iteration order, `algebra` as `any_set!` defines it): the results hold
/// each element once, the elements std computes, in the order the methods
/// promise, and the relations are std's.
pub fn check_every_pair<A, O, F>(sets: &[A], order: O, algebra: F)
where
    A: Copy + Debug,
    O: Fn(A) -> Vec<&'static str>,
    F: Fn(A, A) -> ([Vec<&'static str>; 4], [bool; 4]),
{
    for &l in sets {
        for &r in sets {
            let (lo, ro) = (order(l), order(r));
            let a: BTreeSet<&str> = lo.iter().copied().collect();
            let b: BTreeSet<&str> = ro.iter().copied().collect();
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
