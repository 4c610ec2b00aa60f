//! The fast tables (`zil::fast`) over tables that the generators build
//! (`zil_codegen::test_states`): fast and contract tables, unordered and
//! ordered, over the same random keys of several kinds answer every probe
//! alike.

use std::fmt::Debug;

use zil::fast::{FastMap, FastOrderedMap, FastOrderedSet, FastSet};
use zil::{Map, OrderedMap, OrderedSet, Set, ZilBorrow, ZilHash};
use zil_codegen::test_states::{fast_hash_state, hash_state};

#[path = "../../zil/tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

#[path = "../../zil/tests/support/hash_input.rs"]
mod hash_input;
use hash_input::input;

#[test]
fn empty_and_one_entry_tables() {
    static EMPTY: FastMap<u64, u8> = FastMap {
        seed: 0,
        pilots: &[],
        entries: &[],
    };
    assert!(EMPTY.is_empty());
    assert_eq!(EMPTY.get(&0), None);
    let state = fast_hash_state(&[&7u64.to_le_bytes()]).unwrap();
    let one: FastMap<u64, u8> = FastMap {
        seed: state.seed,
        pilots: Box::leak(state.pilots.into_boxed_slice()),
        entries: &[(7, 1)],
    };
    assert_eq!(one[&7], 1);
    assert_eq!(one.get_key_value(&8), None);
    let keys: [&[u8]; 3] = [b"x", b"yy", b"zzz"];
    let state = fast_hash_state(&keys).unwrap();
    let ordered: FastOrderedSet<&str> = FastOrderedSet {
        map: FastOrderedMap {
            seed: state.seed,
            pilots: leak(state.pilots),
            idxs: leak(state.map),
            entries: &[("x", ()), ("yy", ()), ("zzz", ())],
        },
    };
    assert_eq!(ordered.get_index_of("zzz"), Some(2));
    assert_eq!(ordered.get_index(1), Some(&"yy"));
    assert_eq!(ordered.get_index(3), None);
    assert!(!ordered.contains("zz"));
    assert!(ordered.iter().eq(&["x", "yy", "zzz"]));
}

/// The four tables over `keys`: fast and contract, unordered and ordered;
/// the value of each key is its position in `keys`.
struct Tables<K: 'static> {
    fast: FastMap<K, usize>,
    contract: Map<K, usize>,
    fast_ordered: FastOrderedMap<K, usize>,
    contract_ordered: OrderedMap<K, usize>,
}

fn leak<T>(items: Vec<T>) -> &'static [T] {
    Box::leak(items.into_boxed_slice())
}

fn tables<K: ZilHash + Clone + 'static>(keys: &[K]) -> Tables<K> {
    let inputs: Vec<Vec<u8>> = keys.iter().map(|k| input(k)).collect();
    let refs: Vec<&[u8]> = inputs.iter().map(Vec::as_slice).collect();
    let slot_order = |map: &[usize]| {
        leak(
            map.iter()
                .map(|&i| (keys[i].clone(), i))
                .collect::<Vec<_>>(),
        )
    };
    let input_order = || leak(keys.iter().cloned().zip(0..).collect::<Vec<_>>());
    let fast = fast_hash_state(&refs).expect("distinct keys have a fast state");
    let (key, disps, map) = hash_state(&refs).expect("distinct keys have a state");
    let pilots = leak(fast.pilots);
    let disps = leak(disps);
    Tables {
        fast: FastMap {
            seed: fast.seed,
            pilots,
            entries: slot_order(&fast.map),
        },
        contract: Map {
            key,
            disps,
            entries: slot_order(&map),
        },
        fast_ordered: FastOrderedMap {
            seed: fast.seed,
            pilots,
            idxs: leak(fast.map),
            entries: input_order(),
        },
        contract_ordered: OrderedMap {
            key,
            disps,
            idxs: leak(map),
            entries: input_order(),
        },
    }
}

/// Distinct keys drawn by `draw`: the first `n` make the tables, the rest
/// are misses; every one of them, probed as itself and as `probe(key)`,
/// gets the same answer from both tables, and the hits their own entry.
fn tables_agree<K, P, D, F>(rng: &mut Rng, n: usize, misses: usize, mut draw: D, probe: F)
where
    K: ZilHash + ZilBorrow<K> + ZilBorrow<P> + Clone + PartialEq + Debug + 'static,
    P: ZilHash + ?Sized,
    D: FnMut(&mut Rng) -> K,
    F: Fn(&K) -> &P,
{
    let mut all: Vec<K> = Vec::new();
    let mut seen = std::collections::HashSet::new();
    while all.len() < n + misses {
        let k = draw(rng);
        if seen.insert(input(&k)) {
            all.push(k);
        }
    }
    let t = tables(&all[..n]);
    assert_eq!(t.fast.len(), n);
    for (i, k) in all.iter().enumerate() {
        let expected = (i < n).then_some(i);
        assert_eq!(t.fast.get(k).copied(), expected, "{k:?} of {n}");
        assert_eq!(t.contract.get(k).copied(), expected, "{k:?} of {n}");
        assert_eq!(t.fast.get(probe(k)).copied(), expected, "{k:?} of {n}");
        assert_eq!(t.fast.contains_key(k), t.contract.contains_key(k));
        assert_eq!(t.fast_ordered.get_index_of(k), expected, "{k:?} of {n}");
        assert_eq!(t.contract_ordered.get_index_of(k), expected, "{k:?} of {n}");
        assert_eq!(
            t.fast_ordered.get_index_of(probe(k)),
            expected,
            "{k:?} of {n}"
        );
    }
    // The small-table scan and the hash find the same slot at every size
    // the scan could serve, whichever of the two the lookup takes.
    if n <= 64 {
        for k in &all {
            assert_eq!(
                t.fast.__scanned_position(k),
                t.fast.__hashed_position(k),
                "{k:?} of {n}"
            );
        }
    }
    let mut iterated: Vec<usize> = t.fast.values().copied().collect();
    iterated.sort_unstable();
    assert!(iterated.into_iter().eq(0..n));
    assert!(t.fast_ordered.keys().eq(&all[..n]));
}

fn text(rng: &mut Rng, max: usize) -> &'static str {
    let len = rng.below(max + 1);
    let s: String = (0..len)
        .map(|_| char::from(b'a' + rng.below(26) as u8))
        .collect();
    Box::leak(s.into_boxed_str())
}

#[test]
fn fast_and_contract_tables_answer_alike() {
    let mut rng = Rng(21);
    // Every size up to past the largest small-table threshold (12 keys),
    // then hashed tables.
    for n in (1..=17).chain([24, 33, 64, 100, 1000, 20_000]) {
        tables_agree(&mut rng, n, 500, |r| text(r, 40), |k| *k);
        tables_agree(&mut rng, n, 500, |r| r.next() % 200_000, |k| k);
        tables_agree(&mut rng, n, 500, |r| r.next() as u128 * 3, |k| k);
        tables_agree(
            &mut rng,
            n,
            500,
            |r| -> &'static [u8] { Box::leak(r.next().to_le_bytes()[..r.below(9)].into()) },
            |k| *k,
        );
        let fixed = |r: &mut Rng| -> [u8; 16] {
            let mut a = [0; 16];
            a[..8].copy_from_slice(&r.next().to_le_bytes());
            a
        };
        tables_agree(&mut rng, n, 500, fixed, |k: &[u8; 16]| &k[..]);
        let small = n.min(10_000);
        tables_agree(&mut rng, small, 500, |r| r.next() as i16, |k| k);
        tables_agree(
            &mut rng,
            small,
            500,
            |r| char::from_u32(r.below(0xD800) as u32).unwrap(),
            |k| k,
        );
    }
    // Text of few lengths, so that many keys share the probe's length and
    // the scan compares the bytes of several.
    for n in 1..=17 {
        tables_agree(&mut rng, n, 40, |r| text(r, 2), |k| *k);
        let wide = |r: &mut Rng| r.next() as u128 | (r.next() as u128) << 64;
        tables_agree(&mut rng, n, 40, wide, |k| k);
    }
    // Every key of the smallest kinds.
    tables_agree(&mut rng, 2, 0, |r| r.below(2) == 0, |k| k);
    tables_agree(&mut rng, 200, 56, |r| r.next() as u8, |k| k);
}

/// The fast sets over `keys`, unordered and ordered, leaked.
fn fast_sets(
    keys: &[&'static str],
) -> (
    &'static FastSet<&'static str>,
    &'static FastOrderedSet<&'static str>,
) {
    let t = tables(keys);
    let unit =
        |entries: &[(&'static str, usize)]| leak(entries.iter().map(|&(k, _)| (k, ())).collect());
    let set = FastSet {
        map: FastMap {
            seed: t.fast.seed,
            pilots: t.fast.pilots,
            entries: unit(t.fast.entries),
        },
    };
    let ordered = FastOrderedSet {
        map: FastOrderedMap {
            seed: t.fast_ordered.seed,
            pilots: t.fast_ordered.pilots,
            idxs: t.fast_ordered.idxs,
            entries: unit(t.fast_ordered.entries),
        },
    };
    (Box::leak(Box::new(set)), Box::leak(Box::new(ordered)))
}

#[path = "../../zil/tests/support/set_algebra.rs"]
#[macro_use]
mod set_algebra;

any_set!(
    Set(Set<&'static str>),
    Ordered(OrderedSet<&'static str>),
    Fast(FastSet<&'static str>),
    FastOrdered(FastOrderedSet<&'static str>),
);

static S_AB: Set<&str> = zil::zil_set! { "a", "b" };
static O_EDCBA: OrderedSet<&str> = zil::zil_ordered_set! { "e", "d", "c", "b", "a" };

/// The set algebra between fast and contract sets, unordered and ordered,
/// over small and hashed (more than 16 elements) tables.
#[test]
fn set_algebra_agrees_with_std_for_every_pair_of_fast_and_contract_sets() {
    let letters: Vec<&'static str> = ('a'..='t')
        .rev()
        .map(|c| &*Box::leak(c.to_string().into_boxed_str()))
        .collect();
    let mut sets = vec![Any::Set(&S_AB), Any::Ordered(&O_EDCBA)];
    // With two sets that differ from {a, b, c, d} in the first and in the
    // last element, so that a relation that skips one element is caught.
    let lists: [&[&'static str]; 8] = [
        &["b", "a"],
        &["a", "b", "c", "d"],
        &["c", "d", "e"],
        &[],
        &["d", "c"],
        &letters,
        &["e", "b", "c", "d"],
        &["a", "b", "c", "e"],
    ];
    for keys in lists {
        let (set, ordered) = fast_sets(keys);
        sets.push(Any::Fast(set));
        sets.push(Any::FastOrdered(ordered));
    }
    set_algebra::check_every_pair(&sets, Any::order, algebra);
}

/// Whether each of the four maps of `l` is `op` to each of `r`'s, both
/// ways round.
macro_rules! all_pairs {
    ($l:expr, $op:tt, $r:expr, $why:expr) => {{
        let (l, r) = (&$l, &$r);
        all_pairs!(@each l r $op $why, [fast, contract, fast_ordered, contract_ordered]);
    }};
    (@each $l:ident $r:ident $op:tt $why:expr, $fields:tt) => {
        all_pairs!(@with $l $r $op $why, fast, $fields);
        all_pairs!(@with $l $r $op $why, contract, $fields);
        all_pairs!(@with $l $r $op $why, fast_ordered, $fields);
        all_pairs!(@with $l $r $op $why, contract_ordered, $fields);
    };
    (@with $l:ident $r:ident $op:tt $why:expr, $left:ident, [$($right:ident),*]) => {$(
        assert!($l.$left $op $r.$right, "{} {} {}: {}", stringify!($left), stringify!($op), stringify!($right), $why);
        assert!($r.$right $op $l.$left, "{} {} {}: {}", stringify!($right), stringify!($op), stringify!($left), $why);
    )*};
}

/// `t` with `f` applied to the entries of each of its maps, in place.
fn with_entries<F>(t: &Tables<&'static str>, f: F) -> Tables<&'static str>
where
    F: Fn(&[(&'static str, usize)]) -> Vec<(&'static str, usize)>,
{
    Tables {
        fast: FastMap {
            entries: leak(f(t.fast.entries)),
            ..t.fast
        },
        contract: Map {
            entries: leak(f(t.contract.entries)),
            ..t.contract
        },
        fast_ordered: FastOrderedMap {
            entries: leak(f(t.fast_ordered.entries)),
            ..t.fast_ordered
        },
        contract_ordered: OrderedMap {
            entries: leak(f(t.contract_ordered.entries)),
            ..t.contract_ordered
        },
    }
}

/// Maps of any two types are equal when they hold the same entries, in any
/// order, and unequal when one value or one key differs or one entry is
/// missing: fast or contract, unordered or ordered, small or hashed.
#[test]
fn fast_and_contract_maps_are_equal_when_their_entries_are() {
    for n in [1, 3, 40] {
        let keys: Vec<&'static str> = (0..n)
            .map(|i| &*Box::leak(format!("k{i}").into_boxed_str()))
            .collect();
        let t = tables(&keys);
        all_pairs!(t, ==, t, "itself");
        // The keys reversed, each with the value it has in `t`.
        let reversed: Vec<&'static str> = keys.iter().rev().copied().collect();
        let r = with_entries(&tables(&reversed), |e| {
            e.iter().map(|&(k, i)| (k, n - 1 - i)).collect()
        });
        assert!(n == 1 || r.fast_ordered.iter().ne(t.fast_ordered.iter()));
        all_pairs!(t, ==, r, "reversed");
        for i in 0..n {
            let bumped = with_entries(&t, |e| {
                e.iter()
                    .map(|&(k, v)| (k, v + usize::from(v == i)))
                    .collect()
            });
            all_pairs!(t, !=, bumped, format!("value {i} differs"));
            let mut other = keys.clone();
            other[i] = "other";
            all_pairs!(t, !=, tables(&other), format!("key {i} differs"));
        }
        all_pairs!(t, !=, tables(&keys[..n - 1]), "one fewer");
    }
}
