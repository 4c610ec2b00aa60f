//! [`FastMap`], [`FastSet`] and their ordered forms [`FastOrderedMap`] and
//! [`FastOrderedSet`]: static maps and sets with a minimal perfect hash
//! under the fast hash ([`crate::fast_hash`]) and one pilot per bucket,
//! beside the SipHash tables of [`Map`] and [`Set`](crate::Set).
//! Same key kinds, same probes, same hash input, same API; a body that
//! starts with `#![fast]` builds them (see [Fast tables](crate#fast-tables)).
//!
//! A table of `n` entries holds a seed, `ceil(n / 4)` pilots (`u32`) and
//! its entries in slot order (the ordered forms: in input order, with the
//! entry index of every slot). A lookup, all arithmetic on `u64` (products
//! exact where stated, otherwise modulo 2^64), with `b` the pilot count:
//!
//! ```text
//! h      = fast hash of the probe's hash input under seed
//! bucket = ((h >> 32) * b) >> 32                          exact
//! a, d   = pilots[bucket] >> 6, pilots[bucket] & 63
//! x      = (h ^ a * 0x9E37_79B9_7F4A_7C15) * 0x94D0_49BB_1331_11EB
//! base   = ((x >> 32) * n) >> 32                          exact
//! slot   = base + d, less n when that is n or more
//! ```
//!
//! and the probe is in the table exactly when it equals the key in that
//! slot (lengths first). The C++ generator (zil_generator's
//! `zil/fast_generator.h`, which explains the choices) finds the seed and
//! the pilots; `zil/fast_table.h` answers the same way in C++.
//!
//! A seed-only table (no pilots, `n > 0`: the generator gives one for up to
//! 12 keys when some seed of its stream makes the direct reduction a
//! permutation) takes its slot straight from the hash:
//!
//! ```text
//! slot   = ((h >> 32) * n) >> 32                          exact
//! ```
//!
//! A small table (up to 12 keys of one word, 6 of two words, 10 texts or
//! byte strings; see keys.rs) is answered without the hash, by comparing
//! the probe with every key at once and no early exit: for fixed-width
//! keys a mask of the equal keys, for text the keys of the probe's length,
//! whose bytes alone are then compared. Random probes keep the branch
//! predictor from learning a loop that stops at the first equal key; at
//! these sizes the whole comparison takes less than the hash. A seed-only
//! table scans only up to 7 fixed-width keys, and texts and byte strings up
//! to their 10: from 4 keys the direct slot of `u64` and `[u8; 16]` keys
//! answered hits and misses in about half the scan's time, but up to 6 keys
//! it lost 1–2.6 ns on the mixed stream to the scan's branch-free answer,
//! and from 8 keys it was ahead on all three streams; for text (long keys
//! above all) the scan stayed ahead up to 10 keys (`cargo bench -p
//! zil_codegen --bench fast_small`, the `seeded` column). The answer is the hash's for
//! every table that the generator made.

use core::fmt;
use core::ops::Index;

use crate::map::{map_eq, map_methods, ordered_map_methods, Iter, Keys, Values};
use crate::set::{
    ordered_set_methods, set_methods, AnySet, Difference, Intersection, SymmetricDifference, Union,
};
use crate::{Map, OrderedMap, ZilBorrow, ZilHash};

const PILOT_MUL: u64 = 0x9E37_79B9_7F4A_7C15;
const SLOT_MUL: u64 = 0x94D0_49BB_1331_11EB;

/// The slot of fast hash word `h` in a table of `n` slots with `pilots`:
/// the direct slot `((h >> 32) * n) >> 32` when there are no pilots (a
/// seed-only table), `None` when there are no slots either. A table larger
/// than the generator makes (2^32 - 1 entries) gives slots that miss, not
/// panics.
#[inline(always)]
fn slot_of(h: u64, pilots: &[u32], n: usize) -> Option<usize> {
    if pilots.is_empty() {
        let slot = (h >> 32).wrapping_mul(n as u64) >> 32;
        return (n != 0).then_some(slot as usize);
    }
    let buckets = pilots.len() as u64;
    let pilot = *pilots.get(((h >> 32).wrapping_mul(buckets) >> 32) as usize)?;
    let x = (h ^ u64::from(pilot >> 6).wrapping_mul(PILOT_MUL)).wrapping_mul(SLOT_MUL);
    let n = n as u64;
    let slot = ((x >> 32).wrapping_mul(n) >> 32) + u64::from(pilot & 63);
    Some((if slot >= n { slot - n } else { slot }) as usize)
}

/// A static map with a minimal perfect hash under the fast hash;
/// [`zil_map!`](crate::zil_map) builds one from a body that starts with
/// `#![fast]`.
///
/// The API is [`Map`]'s; lookups are faster, and iteration runs in the
/// fast table's own slot order, which in general differs from both the
/// input order and a `Map`'s.
///
/// # Example
///
#[doc = alloc_example!()]
/// static PORTS: zil::FastMap<&str, u16> = zil::zil_map! {
///     #![fast]
///     "http" => 80,
///     "https" => 443,
///     "ssh" => 22,
/// };
///
/// assert_eq!(PORTS.get("https"), Some(&443));
/// assert_eq!(PORTS["ssh"], 22);
/// assert_eq!(PORTS.get(&String::from("gopher")), None);
/// ```
pub struct FastMap<K: 'static, V: 'static> {
    // Written by the expansion, as for `Map`; not part of the API.
    #[doc(hidden)]
    pub seed: u64,
    #[doc(hidden)]
    pub pilots: &'static [u32],
    #[doc(hidden)]
    pub entries: &'static [(K, V)],
}

/// A static map with a minimal perfect hash under the fast hash that keeps
/// the input order; [`zil_ordered_map!`](crate::zil_ordered_map) builds one
/// from a body that starts with `#![fast]`.
///
/// The API is [`OrderedMap`]'s: iteration runs in the order the entries
/// were written, and entries can be reached by their position in it.
///
/// # Example
///
#[doc = example!()]
/// static STEPS: zil::FastOrderedMap<&str, &str> = zil::zil_ordered_map! {
///     #![fast]
///     "parse" => "tokens to tree",
///     "check" => "tree to types",
///     "emit" => "types to code",
/// };
///
/// assert_eq!(STEPS.get("check"), Some(&"tree to types"));
/// assert_eq!(STEPS.get_index_of("emit"), Some(2));
/// assert_eq!(STEPS.keys().copied().collect::<Vec<_>>(), ["parse", "check", "emit"]);
/// ```
pub struct FastOrderedMap<K: 'static, V: 'static> {
    // Written by the expansion (`idxs[slot]` is the position in `entries`
    // of the entry in that slot); not part of the API.
    #[doc(hidden)]
    pub seed: u64,
    #[doc(hidden)]
    pub pilots: &'static [u32],
    #[doc(hidden)]
    pub idxs: &'static [usize],
    #[doc(hidden)]
    pub entries: &'static [(K, V)],
}

/// The position in `entries` of the key equal to `probe`, in a table small
/// enough to compare with every key (at most 64): `zil_eq_first` put to
/// every key with no early exit gives a mask of the candidates; when that
/// test is exact the mask is the answer, chosen without a branch,
/// otherwise (text and byte strings: the keys of the probe's length) only
/// the candidates' bytes are compared.
#[inline(always)]
fn scan_small<K, V, Q>(entries: &[(K, V)], probe: &Q) -> Option<usize>
where
    Q: ?Sized,
    K: ZilBorrow<Q>,
{
    let mut mask = 0u64;
    for (i, (k, _)) in entries.iter().enumerate() {
        mask |= u64::from(k.zil_eq_first(probe)) << (i & 63);
    }
    if K::ZIL_EQ_FIRST_EXACT {
        // A valid position whatever the mask, so that the answer is a
        // select rather than a branch.
        let first = (mask.trailing_zeros() as usize).min(entries.len().saturating_sub(1));
        return (mask != 0).then_some(first);
    }
    while mask != 0 {
        let i = mask.trailing_zeros() as usize;
        if entries.get(i)?.0.zil_eq(probe) {
            return Some(i);
        }
        mask &= mask - 1;
    }
    None
}

/// The largest seed-only table (no pilots) that a key type whose first
/// test is exact (fixed-width keys) still scans; from this size on the
/// direct slot was faster on every stream (see the module docs).
const SEEDED_EXACT_SCAN_MAX: usize = 7;

/// Whether a table of `n` entries with `buckets` pilots is answered by
/// [`scan_small`]: a table the generator made whose key type scans tables
/// of its size and layout. With one pilot per four keys, up to the key
/// type's `ZIL_FAST_SCAN_MAX`; seed-only (no pilots), up to that for text
/// and byte strings and up to [`SEEDED_EXACT_SCAN_MAX`] for fixed-width
/// keys, whose direct slot beat the scan from eight keys. On a `static`
/// table both lengths are constants, so only one path is compiled.
#[inline(always)]
fn scans<K: ZilBorrow<Q>, Q: ?Sized>(n: usize, buckets: usize) -> bool {
    let max = K::ZIL_FAST_SCAN_MAX.min(64);
    n != 0
        && n <= max
        && (buckets == (n + 3) / 4
            || (buckets == 0 && (!K::ZIL_EQ_FIRST_EXACT || n <= SEEDED_EXACT_SCAN_MAX)))
}

impl<K: 'static, V: 'static> FastMap<K, V> {
    /// The entry for `probe`: in a small table, the key equal to it
    /// among all; otherwise the entry in the probe's slot, if its key is
    /// equal.
    #[inline(always)]
    fn find<Q>(&self, probe: &Q) -> Option<&'static (K, V)>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let entries: &'static [(K, V)] = self.entries;
        if scans::<K, Q>(entries.len(), self.pilots.len()) {
            return entries.get(scan_small(entries, probe)?);
        }
        let h = probe.zil_fast_hash(self.seed);
        let entry = entries.get(slot_of(h, self.pilots, entries.len())?)?;
        entry.0.zil_eq(probe).then_some(entry)
    }

    /// The position in `entries` that the hash finds for `probe`, whatever
    /// the size of the table; for tests that check the small-table path.
    #[doc(hidden)]
    #[inline(always)]
    pub fn __hashed_position<Q>(&self, probe: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let h = probe.zil_fast_hash(self.seed);
        let slot = slot_of(h, self.pilots, self.entries.len())?;
        self.entries.get(slot)?.0.zil_eq(probe).then_some(slot)
    }

    /// The position in `entries` that the small-table scan finds for
    /// `probe`, whatever the size of the table (up to 64 entries); for
    /// tests.
    #[doc(hidden)]
    #[inline(always)]
    pub fn __scanned_position<Q>(&self, probe: &Q) -> Option<usize>
    where
        Q: ?Sized,
        K: ZilBorrow<Q>,
    {
        scan_small(self.entries.get(..64).unwrap_or(self.entries), probe)
    }
}

impl<K: 'static, V: 'static> FastOrderedMap<K, V> {
    /// The position in `entries` (input order) of the entry for `probe`:
    /// as for `FastMap`, through the slot's index into `entries`.
    #[inline(always)]
    fn position<Q>(&self, probe: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let entries: &'static [(K, V)] = self.entries;
        if scans::<K, Q>(entries.len(), self.pilots.len()) {
            return scan_small(entries, probe);
        }
        let h = probe.zil_fast_hash(self.seed);
        let index = *self.idxs.get(slot_of(h, self.pilots, entries.len())?)?;
        entries.get(index)?.0.zil_eq(probe).then_some(index)
    }

    /// The entry for `probe`, as `position` finds it.
    #[inline(always)]
    fn find<Q>(&self, probe: &Q) -> Option<&'static (K, V)>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let entries: &'static [(K, V)] = self.entries;
        entries.get(self.position(probe)?)
    }
}

// The methods and impls below are the contract types' own, from the macros
// of map.rs and set.rs: the same API, equality with every zil map or set,
// the set algebra and `Serialize`, with doc examples that build fast tables.
map_methods!(
    FastMap,
    example,
    alloc_example,
    "zil_map",
    "#![fast] ",
    "slot order",
    r#"static M: zil::FastMap<&str, i32> = zil::zil_map! { #![fast] "a" => 1, "b" => 2 };"#,
    "key not found in zil::FastMap"
);

map_methods!(
    FastOrderedMap,
    example,
    alloc_example,
    "zil_ordered_map",
    "#![fast] ",
    "input order",
    r#"static M: zil::FastOrderedMap<&str, i32> = zil::zil_ordered_map! { #![fast] "a" => 1, "b" => 2 };"#,
    "key not found in zil::FastOrderedMap"
);

ordered_map_methods!(FastOrderedMap, example, "#![fast] ");

// Equal to every other zil map with the same entries, in any order.
map_eq!(
    example;
    FastMap == FastMap,
    FastMap == FastOrderedMap,
    FastMap == Map,
    FastMap == OrderedMap,
    FastOrderedMap == FastMap,
    FastOrderedMap == FastOrderedMap,
    FastOrderedMap == Map,
    FastOrderedMap == OrderedMap,
    Map == FastMap,
    Map == FastOrderedMap,
    OrderedMap == FastMap,
    OrderedMap == FastOrderedMap
);

/// A static set with a minimal perfect hash under the fast hash: a
/// [`FastMap`] whose values are all `()`; [`zil_set!`](crate::zil_set)
/// builds one from a body that starts with `#![fast]`.
///
/// The API is [`Set`](crate::Set)'s; elements lie in the fast table's slot
/// order.
///
/// # Example
///
#[doc = example!()]
/// static KEYWORDS: zil::FastSet<&str> = zil::zil_set! { #![fast] "fn", "let", "match" };
///
/// assert!(KEYWORDS.contains("match"));
/// assert!(!KEYWORDS.contains("class"));
/// // Equal to the contract's set of the same elements.
/// assert_eq!(KEYWORDS, zil::zil_set! { "let", "match", "fn" });
/// ```
pub struct FastSet<K: 'static> {
    // Written by the expansion; not part of the API.
    #[doc(hidden)]
    pub map: FastMap<K, ()>,
}

/// A static set with a minimal perfect hash under the fast hash that keeps
/// the input order: a [`FastOrderedMap`] whose values are all `()`;
/// [`zil_ordered_set!`](crate::zil_ordered_set) builds one from a body that
/// starts with `#![fast]`.
///
/// # Example
///
#[doc = example!()]
/// static LEVELS: zil::FastOrderedSet<&str> = zil::zil_ordered_set! { #![fast] "debug", "info", "warn" };
///
/// assert_eq!(LEVELS.get_index_of("info"), Some(1));
/// assert!(LEVELS.iter().copied().eq(["debug", "info", "warn"]));
/// ```
pub struct FastOrderedSet<K: 'static> {
    // Written by the expansion; not part of the API.
    #[doc(hidden)]
    pub map: FastOrderedMap<K, ()>,
}

set_methods!(
    FastSet,
    example,
    alloc_example,
    "zil_set",
    "#![fast] ",
    "slot order",
    r#"static S: zil::FastSet<&str> = zil::zil_set! { #![fast] "a", "b" };
static T: zil::FastSet<&str> = zil::zil_set! { #![fast] "b", "c" };"#
);

ordered_set_methods!(FastOrderedSet, example, "#![fast] ");

set_methods!(
    FastOrderedSet,
    example,
    alloc_example,
    "zil_ordered_set",
    "#![fast] ",
    "input order",
    r#"static S: zil::FastOrderedSet<&str> = zil::zil_ordered_set! { #![fast] "a", "b" };
static T: zil::FastOrderedSet<&str> = zil::zil_ordered_set! { #![fast] "b", "c" };"#
);

#[cfg(test)]
mod tests {
    use super::*;

    /// The scan at its edges: a key in the 64th place (the mask's top bit),
    /// an empty table, and text keys that share the probe's length.
    #[test]
    fn scan_small_edges() {
        let entries: [(u64, ()); 64] = core::array::from_fn(|i| (3 * i as u64, ()));
        for i in 0..64 {
            assert_eq!(scan_small(&entries, &(3 * i as u64)), Some(i));
        }
        assert_eq!(scan_small(&entries, &1), None);
        assert_eq!(scan_small::<u64, (), u64>(&[], &0), None);
        let texts = [("ab", ()), ("cd", ()), ("a", ()), ("ef", ()), ("", ())];
        for (i, (k, _)) in texts.iter().enumerate() {
            assert_eq!(scan_small(&texts, *k), Some(i));
        }
        for miss in ["gh", "b", "abc", "ce"] {
            assert_eq!(scan_small(&texts, miss), None);
        }
    }

    /// The reductions at their edges: the bucket of the largest high word
    /// is the last, a base slot plus d wraps round the end exactly once,
    /// and a table without pilots finds no slot.
    #[test]
    fn slot_arithmetic_edges() {
        let next = |slot: Option<usize>, n: usize| slot.map(|s| (s + 1) % n);
        assert_eq!(
            slot_of(u64::MAX, &[0, 0, 1], 3),
            next(slot_of(u64::MAX, &[0; 3], 3), 3)
        );
        assert_eq!(slot_of(0, &[1, 0, 0], 3), next(slot_of(0, &[0; 3], 3), 3));
        assert_eq!(slot_of(0, &[], 0), None);
        // Seed-only: the high word times n, its top 32 bits.
        assert_eq!(slot_of(u64::MAX, &[], 12), Some(11));
        assert_eq!(slot_of(0xFFFF_FFFF, &[], 12), Some(0));
        assert_eq!(slot_of(0x8000_0000_0000_0000, &[], 12), Some(6));
        assert_eq!(slot_of(0x5555_5555_0000_0000, &[], 3), Some(0));
        assert_eq!(slot_of(0x5555_5556_0000_0000, &[], 3), Some(1));
        for h in [
            0u64,
            1,
            u64::MAX,
            0x8000_0000_0000_0000,
            0x1234_5678_9ABC_DEF0,
        ] {
            for n in [1usize, 2, 5, 63, 64, 65, 1000] {
                for d in [0u32, 1, (n.min(64) - 1) as u32] {
                    let pilots = [(9 << 6) | d; 1];
                    let base = slot_of(h, &[9 << 6], n).unwrap();
                    let slot = slot_of(h, &pilots, n).unwrap();
                    assert!(slot < n, "h {h:#x} n {n} d {d}");
                    assert_eq!(slot, (base + d as usize) % n, "h {h:#x} n {n} d {d}");
                }
            }
        }
    }
}
