//! [`Map`], whose entries lie in slot order, [`OrderedMap`], whose entries
//! keep the order they were written in, and the iterators the two share.

use core::fmt;
use core::ops::Index;

use crate::hashing::{hash, slot_of};
use crate::{ZilBorrow, ZilHash};

/// A static map with a minimal perfect hash; [`zil_map!`](crate::zil_map)
/// builds one.
///
/// Iteration runs in slot order, which in general is not the order the
/// entries were written in (use [`OrderedMap`] for that).
///
/// # Example
///
#[doc = alloc_example!()]
/// static PORTS: zil::Map<&str, u16> = zil::zil_map! {
///     "http" => 80,
///     "https" => 443,
///     "ssh" => 22,
/// };
///
/// assert_eq!(PORTS.get("https"), Some(&443));
/// assert_eq!(PORTS["ssh"], 22);
/// assert_eq!(PORTS.get("gopher"), None);
/// // Owned probes work too, and every reference handed out is `'static`.
/// let port: &'static u16 = PORTS.get(&String::from("http")).unwrap();
/// assert_eq!(*port, 80);
/// ```
pub struct Map<K: 'static, V: 'static> {
    // The fields are written by the macros' expansion, in the user's crate,
    // so they are public; they are not part of the documented API and may
    // change in any release.
    #[doc(hidden)]
    pub key: u64,
    #[doc(hidden)]
    pub disps: &'static [(u32, u32)],
    #[doc(hidden)]
    pub entries: &'static [(K, V)],
}

/// A static map with a minimal perfect hash that keeps the input order;
/// [`zil_ordered_map!`](crate::zil_ordered_map) builds one.
///
/// Iteration runs in the order the entries were written, and entries can
/// also be reached by their position in that order.
///
/// # Example
///
#[doc = example!()]
/// static STEPS: zil::OrderedMap<&str, &str> = zil::zil_ordered_map! {
///     "parse" => "tokens to tree",
///     "check" => "tree to types",
///     "emit" => "types to code",
/// };
///
/// assert_eq!(STEPS.get("check"), Some(&"tree to types"));
/// assert_eq!(STEPS.get_index_of("emit"), Some(2));
/// assert_eq!(STEPS.keys().copied().collect::<Vec<_>>(), ["parse", "check", "emit"]);
/// ```
pub struct OrderedMap<K: 'static, V: 'static> {
    // Written by the expansion, as for `Map`; not part of the API.
    #[doc(hidden)]
    pub key: u64,
    #[doc(hidden)]
    pub disps: &'static [(u32, u32)],
    #[doc(hidden)]
    pub idxs: &'static [usize],
    #[doc(hidden)]
    pub entries: &'static [(K, V)],
}

/// Tables of at most this many entries answer a lookup by comparing the
/// probe with every key in turn instead of hashing it.
///
/// On a `static` table the scan unrolls into comparisons with constant
/// keys, which the compiler arranges as it would a `match` (a tree on the
/// length of a byte string, then its words), while the hash costs its
/// SipHash rounds whatever the size. `cargo bench -p zil-maps --bench scan`
/// times both paths on tables of 1 to 32 keys of four kinds (text of 3–14
/// and of 20–60 bytes, `u64`, `[u8; 16]`), on streams of 1 000 000 probes
/// drawn at random (hits, misses, half and half), the table a `static` or
/// behind an opaque reference, where the scan is a plain loop. Up to 16
/// keys the scan takes 0.05–1.0x the hash's time for both text kinds and
/// `[u8; 16]` (one case at 1.08x: 8-key short-text hits behind a
/// reference); at 16 keys, 7–23 ns against 13–40 ns. `u64` is the
/// exception: its hash is the cheapest (11 ns), and on a `static` table the
/// scan's branches, which random probes keep the predictor from learning,
/// make it slower than the hash from 8 keys (1.2x on hits) to 16 (1.5x).
/// One threshold serves every kind. Lowering it to 7, where `u64` stops
/// losing, would make text and `[u8; 16]` lookups of 8 to 16 keys take up
/// to 4x their time. Raising it to 18–24 would cut the time summed over
/// all measured cases by 2–5 %, mostly on long text and behind a
/// reference, while short-text hits on a `static` table already reach the
/// hash there (1.0–1.06x at 16–20 keys) and `u64` hits stay 1.5x behind.
/// So 16 stays.
pub(crate) const SCAN_MAX: usize = 16;

/// The position in `entries` of the key equal to `probe`, looking at every
/// key in turn.
#[inline(always)]
fn scan<K, V, Q>(entries: &[(K, V)], probe: &Q) -> Option<usize>
where
    Q: ?Sized,
    K: ZilBorrow<Q>,
{
    entries.iter().position(|(k, _)| k.zil_eq(probe))
}

impl<K: 'static, V: 'static> Map<K, V> {
    /// The position in `entries` of the entry for `probe`, found through the
    /// hash: the entry in the probe's slot, if its key is equal.
    #[inline(always)]
    fn hashed_position<Q>(&self, probe: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let slot = slot_of(hash(probe, self.key), self.disps, self.entries.len())?;
        let (k, _) = self.entries.get(slot)?;
        k.zil_eq(probe).then_some(slot)
    }
}

impl<K: 'static, V: 'static> OrderedMap<K, V> {
    /// As for `Map`, through the slot's index into `entries`.
    #[inline(always)]
    fn hashed_position<Q>(&self, probe: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let slot = slot_of(hash(probe, self.key), self.disps, self.entries.len())?;
        let index = *self.idxs.get(slot)?;
        let (k, _) = self.entries.get(index)?;
        k.zil_eq(probe).then_some(index)
    }
}

/// The methods that the ordered maps (`OrderedMap` and the fast tables'
/// `FastOrderedMap`) share, over the type's `position`; `$fence` opens the
/// doc examples and `$marker` starts their bodies (see `map_methods!`).
macro_rules! ordered_map_methods {
    ($map:ident, $fence:ident, $marker:literal) => {
        impl<K: 'static, V: 'static> $map<K, V> {
            /// The position in input order of the entry for `key`, if any.
            ///
            #[doc = $fence!()]
            #[doc = concat!("static M: zil::", stringify!($map), "<&str, i32> = zil::zil_ordered_map! { ", $marker, "\"a\" => 1, \"b\" => 2 };")]
            /// assert_eq!(M.get_index_of("a"), Some(0));
            /// assert_eq!(M.get_index_of("b"), Some(1));
            /// assert_eq!(M.get_index_of("c"), None);
            /// ```
            #[inline(always)]
            pub fn get_index_of<Q>(&self, key: &Q) -> Option<usize>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.position(key)
            }

            /// The entry at position `index` in input order, if there is one.
            ///
            #[doc = $fence!()]
            #[doc = concat!("const M: zil::", stringify!($map), "<&str, i32> = zil::zil_ordered_map! { ", $marker, "\"a\" => 1, \"b\" => 2 };")]
            /// assert_eq!(M.get_index(1), Some((&"b", &2)));
            /// assert_eq!(M.get_index(2), None);
            /// const FIRST: Option<(&&str, &i32)> = M.get_index(0);
            /// assert_eq!(FIRST, Some((&"a", &1)));
            /// ```
            pub const fn get_index(&self, index: usize) -> Option<(&'static K, &'static V)> {
                let entries: &'static [(K, V)] = self.entries;
                if index >= entries.len() {
                    return None;
                }
                let (k, v) = &entries[index];
                Some((k, v))
            }
        }
    };
}

ordered_map_methods!(OrderedMap, example, "");

/// The lookup of `Map` and `OrderedMap`, over the type's
/// `hashed_position`, and the two paths it picks from, for tests.
macro_rules! scanned_lookup {
    ($map:ident) => {
        impl<K: 'static, V: 'static> $map<K, V> {
            /// The position in `entries` of the entry for `probe`: a scan
            /// of the keys for a small table, the hash otherwise. The
            /// length is a constant wherever the table is a `static`, so
            /// only one of the two paths is compiled there.
            #[inline(always)]
            fn position<Q>(&self, probe: &Q) -> Option<usize>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                if self.entries.len() <= SCAN_MAX {
                    scan(self.entries, probe)
                } else {
                    self.hashed_position(probe)
                }
            }

            /// The entry for `probe`, if any.
            #[inline(always)]
            fn find<Q>(&self, probe: &Q) -> Option<&'static (K, V)>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                let entries: &'static [(K, V)] = self.entries;
                entries.get(self.position(probe)?)
            }

            /// The position in `entries` that the hash finds for `probe`,
            /// whatever the size of the table; for tests that check the
            /// small-table scan against the hash.
            #[doc(hidden)]
            #[inline(always)]
            pub fn __hashed_position<Q>(&self, probe: &Q) -> Option<usize>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.hashed_position(probe)
            }

            /// The position in `entries` that a scan of every key finds for
            /// `probe`, whatever the size of the table; for tests.
            #[doc(hidden)]
            #[inline(always)]
            pub fn __scanned_position<Q>(&self, probe: &Q) -> Option<usize>
            where
                Q: ?Sized,
                K: ZilBorrow<Q>,
            {
                scan(self.entries, probe)
            }
        }
    };
}

scanned_lookup!(Map);
scanned_lookup!(OrderedMap);

/// The methods and impls that every zil map shares (`Map`, `OrderedMap`
/// and the fast tables' `FastMap` and `FastOrderedMap`), written once over
/// the type's `find` (the entry for a probe). `$fence` and `$alloc_fence`
/// name the macros that open a doc example (`example` and `alloc_example`,
/// or one that opens an ignored example for a type the macros cannot
/// build), `$builder` is the macro that builds the type and `$marker` what
/// its body starts with (`""`, or `"#![fast] "` for a fast table), `$order`
/// names the iteration order in the docs, `$example` is a doctest preamble
/// that declares the map `M` from "a" => 1, "b" => 2, and `$missing` is the
/// message of a failed index.
macro_rules! map_methods {
    (
        $map:ident,
        $fence:ident,
        $alloc_fence:ident,
        $builder:literal,
        $marker:literal,
        $order:literal,
        $example:literal,
        $missing:literal
    ) => {
        impl<K: 'static, V: 'static> $map<K, V> {
            /// The number of entries.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// const N: usize = M.len();
            /// assert_eq!(N, 2);
            /// ```
            pub const fn len(&self) -> usize {
                self.entries.len()
            }

            /// Whether the map has no entries.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(!M.is_empty());
            #[doc = concat!("static EMPTY: zil::", stringify!($map), "<u8, ()> = zil::", $builder, "! {", $marker, "};")]
            /// assert!(EMPTY.is_empty());
            /// ```
            pub const fn is_empty(&self) -> bool {
                self.entries.is_empty()
            }

            /// The stored key and its value for `key`, if any.
            ///
            #[doc = $alloc_fence!()]
            #[doc = $example]
            /// assert_eq!(M.get_key_value("a"), Some((&"a", &1)));
            /// assert_eq!(M.get_key_value(&String::from("b")), Some((&"b", &2)));
            /// assert_eq!(M.get_key_value("c"), None);
            /// ```
            // Always inlined, so that at a call site on a `static` table the
            // hash key and the lengths are constants: the two remainders
            // become multiplications and the first hash rounds fold. Out of
            // line, one copy would serve every table of the same types and
            // divide twice.
            #[inline(always)]
            pub fn get_key_value<Q>(&self, key: &Q) -> Option<(&'static K, &'static V)>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                let (k, v) = self.find(key)?;
                Some((k, v))
            }

            /// The value stored for `key`, if any.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert_eq!(M.get("a"), Some(&1));
            /// assert_eq!(M.get("ab"), None);
            /// ```
            #[inline(always)]
            pub fn get<Q>(&self, key: &Q) -> Option<&'static V>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.get_key_value(key).map(|(_, v)| v)
            }

            /// The stored key equal to `key`, if any.
            ///
            #[doc = $alloc_fence!()]
            #[doc = $example]
            /// let stored: Option<&'static &str> = M.get_key(&String::from("b"));
            /// assert_eq!(stored, Some(&"b"));
            /// ```
            #[inline(always)]
            pub fn get_key<Q>(&self, key: &Q) -> Option<&'static K>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.get_key_value(key).map(|(k, _)| k)
            }

            /// Whether the map has an entry for `key`.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(M.contains_key("a"));
            /// assert!(!M.contains_key(""));
            /// ```
            #[inline(always)]
            pub fn contains_key<Q>(&self, key: &Q) -> bool
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.find(key).is_some()
            }

            #[doc = concat!("The entries in ", $order, ", as `(&key, &value)` pairs.")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// let mut all: Vec<_> = M.iter().collect();
            /// all.sort();
            /// assert_eq!(all, [(&"a", &1), (&"b", &2)]);
            /// ```
            pub fn iter(&self) -> Iter<'static, K, V> {
                Iter {
                    inner: self.entries.iter(),
                }
            }

            #[doc = concat!("The same iterator as [`iter`](", stringify!($map), "::iter).")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(M.entries().eq(M.iter()));
            /// ```
            pub fn entries(&self) -> Iter<'static, K, V> {
                self.iter()
            }

            #[doc = concat!("The keys in ", $order, ".")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(M.keys().eq(M.iter().map(|(k, _)| k)));
            /// ```
            pub fn keys(&self) -> Keys<'static, K, V> {
                Keys {
                    inner: self.entries.iter(),
                }
            }

            #[doc = concat!("The values in ", $order, ".")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert_eq!(M.values().sum::<i32>(), 3);
            /// ```
            pub fn values(&self) -> Values<'static, K, V> {
                Values {
                    inner: self.entries.iter(),
                }
            }
        }

        // Written out rather than derived: a derive would demand `K: Clone`
        // and `V: Clone`, but only references are copied.
        impl<K: 'static, V: 'static> Clone for $map<K, V> {
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<K: 'static, V: 'static> Copy for $map<K, V> {}

        impl<K: fmt::Debug + 'static, V: fmt::Debug + 'static> fmt::Debug for $map<K, V> {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.debug_map().entries(self.iter()).finish()
            }
        }

        /// `map[key]` is the value for `key`.
        ///
        /// # Panics
        ///
        /// When the map has no entry for `key`.
        ///
        #[doc = $fence!(should_panic)]
        #[doc = $example]
        /// assert_eq!(M["a"], 1);
        /// let _ = M["c"]; // panics: key not found
        /// ```
        impl<K: 'static, V: 'static, Q> Index<&Q> for $map<K, V>
        where
            Q: ZilHash + ?Sized,
            K: ZilBorrow<Q>,
        {
            type Output = V;

            fn index(&self, key: &Q) -> &V {
                self.get(key).expect($missing)
            }
        }

        #[doc = concat!("Iterates over the entries in ", $order, ".")]
        ///
        #[doc = $fence!()]
        #[doc = $example]
        /// let mut total = 0;
        /// for (_, v) in &M {
        ///     total += v;
        /// }
        /// assert_eq!(total, 3);
        /// ```
        impl<'a, K: 'static, V: 'static> IntoIterator for &'a $map<K, V> {
            type Item = (&'a K, &'a V);
            type IntoIter = Iter<'a, K, V>;

            fn into_iter(self) -> Iter<'a, K, V> {
                self.iter()
            }
        }

        impl<K, V> Eq for $map<K, V>
        where
            K: ZilHash + ZilBorrow<K> + 'static,
            V: Eq + 'static,
        {
        }

        /// Serializes the entries as a map, in the order of iteration.
        #[cfg(feature = "serde")]
        impl<K, V> serde::Serialize for $map<K, V>
        where
            K: serde::Serialize + 'static,
            V: serde::Serialize + 'static,
        {
            fn serialize<S: serde::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                serializer.collect_map(self.iter())
            }
        }
    };
}

map_methods!(
    Map,
    example,
    alloc_example,
    "zil_map",
    "",
    "slot order",
    r#"static M: zil::Map<&str, i32> = zil::zil_map! { "a" => 1, "b" => 2 };"#,
    "key not found in zil::Map"
);

map_methods!(
    OrderedMap,
    example,
    alloc_example,
    "zil_ordered_map",
    "",
    "input order",
    r#"static M: zil::OrderedMap<&str, i32> = zil::zil_ordered_map! { "a" => 1, "b" => 2 };"#,
    "key not found in zil::OrderedMap"
);

/// The equality of two maps of any two zil map types, written once for
/// each pair; `$fence` opens the doc example (see `map_methods!`).
macro_rules! map_eq {
    ($fence:ident; $($left:ident == $right:ident),*) => {$(
        /// Map equality: the same number of entries, and for each entry of
        /// one an equal key with an equal value in the other. The order of
        /// the entries does not count, for an `OrderedMap` as for a `Map`
        /// (as with `indexmap`'s `IndexMap`): compare the `iter()`s to take
        /// it into account.
        ///
        #[doc = $fence!()]
        /// static A: zil::OrderedMap<&str, u8> = zil::zil_ordered_map! { "x" => 1, "y" => 2 };
        /// static B: zil::OrderedMap<&str, u8> = zil::zil_ordered_map! { "y" => 2, "x" => 1 };
        /// static C: zil::Map<&str, u8> = zil::zil_map! { "x" => 1, "y" => 3 };
        /// assert_eq!(A, B);
        /// assert!(A.iter().ne(B.iter()));
        /// assert_ne!(A, C);
        /// ```
        impl<K, V, W> PartialEq<$right<K, W>> for $left<K, V>
        where
            K: ZilHash + ZilBorrow<K> + 'static,
            V: PartialEq<W> + 'static,
            W: 'static,
        {
            fn eq(&self, other: &$right<K, W>) -> bool {
                self.len() == other.len()
                    && self
                        .iter()
                        .all(|(k, v)| other.get(k).map_or(false, |w| v == w))
            }
        }
    )*};
}

map_eq!(
    example;
    Map == Map,
    Map == OrderedMap,
    OrderedMap == Map,
    OrderedMap == OrderedMap
);

// For the fast tables' types too (crate::fast).
pub(crate) use {map_eq, map_methods, ordered_map_methods};

/// The entries of a [`Map`] or [`OrderedMap`] as `(&key, &value)` pairs, in
/// the map's order; from `iter()`.
///
#[doc = example!()]
/// static M: zil::OrderedMap<&str, i32> = zil::zil_ordered_map! { "a" => 1, "b" => 2 };
/// let mut it: zil::map::Iter<'static, &str, i32> = M.iter();
/// assert_eq!(it.len(), 2);
/// assert_eq!(it.next_back(), Some((&"b", &2)));
/// assert_eq!(it.len(), 1);
/// ```
pub struct Iter<'a, K, V> {
    pub(crate) inner: core::slice::Iter<'a, (K, V)>,
}

entry_iterator!(Iter<K, V>, (&'a K, &'a V), |(k, v): &'a (K, V)| (k, v));

/// The keys of a [`Map`] or [`OrderedMap`], in the map's order; from
/// `keys()`.
///
#[doc = example!()]
/// static M: zil::OrderedMap<&str, i32> = zil::zil_ordered_map! { "a" => 1, "b" => 2 };
/// let keys: zil::map::Keys<'static, &str, i32> = M.keys();
/// assert_eq!(keys.rev().collect::<Vec<_>>(), [&"b", &"a"]);
/// ```
pub struct Keys<'a, K, V> {
    pub(crate) inner: core::slice::Iter<'a, (K, V)>,
}

entry_iterator!(Keys<K, V>, &'a K, |(k, _): &'a (K, V)| k);

/// The values of a [`Map`] or [`OrderedMap`], in the map's order; from
/// `values()`.
///
#[doc = example!()]
/// static M: zil::OrderedMap<&str, i32> = zil::zil_ordered_map! { "a" => 1, "b" => 2 };
/// let values: zil::map::Values<'static, &str, i32> = M.values();
/// assert_eq!(values.copied().collect::<Vec<_>>(), [1, 2]);
/// ```
pub struct Values<'a, K, V> {
    pub(crate) inner: core::slice::Iter<'a, (K, V)>,
}

entry_iterator!(Values<K, V>, &'a V, |(_, v): &'a (K, V)| v);
