//! [`Set`] and [`OrderedSet`]: maps whose values are all `()`, and their
//! iterator.

use core::fmt;

use crate::{Map, OrderedMap, ZilBorrow, ZilHash};

/// A static set with a minimal perfect hash; `zil_set!` builds one.
///
/// Iteration runs in slot order (see [`Map`]).
///
/// # Example
///
/// ```
/// // The expansion of `zil_set! { "a", "b" }`.
/// static S: zil::Set<&'static str> = zil::Set {
///     map: zil::Map {
///         key: 12913932095322966823,
///         disps: &[(0, 0)],
///         entries: &[("b", ()), ("a", ())],
///     },
/// };
/// assert!(S.contains("a"));
/// assert!(!S.contains("c"));
/// assert_eq!(format!("{:?}", S), r#"{"b", "a"}"#);
/// ```
pub struct Set<K: 'static> {
    /// The underlying map, with `()` for every value.
    pub map: Map<K, ()>,
}

/// A static set with a minimal perfect hash that keeps the input order;
/// `zil_ordered_set!` builds one.
///
/// # Example
///
/// ```
/// // The expansion of `zil_ordered_set! { "a", "b" }`.
/// static S: zil::OrderedSet<&'static str> = zil::OrderedSet {
///     map: zil::OrderedMap {
///         key: 12913932095322966823,
///         disps: &[(0, 0)],
///         idxs: &[1, 0],
///         entries: &[("a", ()), ("b", ())],
///     },
/// };
/// assert_eq!(S.get_index_of("b"), Some(1));
/// assert_eq!(format!("{:?}", S), r#"{"a", "b"}"#);
/// ```
pub struct OrderedSet<K: 'static> {
    /// The underlying map, with `()` for every value.
    pub map: OrderedMap<K, ()>,
}

/// The methods that `Set` and `OrderedSet` share, written once; `$order`
/// names the iteration order in the docs and `$example` is a doctest
/// preamble that declares the set `S` holding "a" and "b".
macro_rules! set_methods {
    ($set:ident, $order:literal, $example:literal) => {
        impl<K: 'static> $set<K> {
            /// The number of elements.
            ///
            #[doc = $example]
            /// assert_eq!(S.len(), 2);
            /// ```
            pub const fn len(&self) -> usize {
                self.map.len()
            }

            /// Whether the set has no elements.
            ///
            #[doc = $example]
            /// assert!(!S.is_empty());
            /// ```
            pub const fn is_empty(&self) -> bool {
                self.map.is_empty()
            }

            /// Whether `key` is an element.
            ///
            #[doc = $example]
            /// assert!(S.contains("b"));
            /// assert!(S.contains(&String::from("a")));
            /// assert!(!S.contains("ab"));
            /// ```
            pub fn contains<Q>(&self, key: &Q) -> bool
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.map.contains_key(key)
            }

            /// The stored element equal to `key`, if any.
            ///
            #[doc = $example]
            /// assert_eq!(S.get_key("a"), Some(&"a"));
            /// assert_eq!(S.get_key("c"), None);
            /// ```
            pub fn get_key<Q>(&self, key: &Q) -> Option<&'static K>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.map.get_key(key)
            }

            #[doc = concat!("The elements in ", $order, ".")]
            ///
            #[doc = $example]
            /// let mut all: Vec<&str> = S.iter().copied().collect();
            /// all.sort();
            /// assert_eq!(all, ["a", "b"]);
            /// ```
            pub fn iter(&self) -> Iter<'static, K> {
                Iter {
                    inner: self.map.entries.iter(),
                }
            }

            /// Whether the two sets have no element in common.
            ///
            #[doc = $example]
            /// assert!(!S.is_disjoint(&S));
            /// ```
            pub fn is_disjoint(&self, other: &$set<K>) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                let (small, large) = if self.len() <= other.len() {
                    (self, other)
                } else {
                    (other, self)
                };
                !small.iter().any(|k| large.contains(k))
            }

            /// Whether every element of `self` is in `other`.
            ///
            #[doc = $example]
            /// assert!(S.is_subset(&S));
            /// ```
            pub fn is_subset(&self, other: &$set<K>) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                self.len() <= other.len() && self.iter().all(|k| other.contains(k))
            }

            /// Whether every element of `other` is in `self`.
            ///
            #[doc = $example]
            /// assert!(S.is_superset(&S));
            /// ```
            pub fn is_superset(&self, other: &$set<K>) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                other.is_subset(self)
            }
        }

        // Written out rather than derived: a derive would demand `K: Clone`.
        impl<K: 'static> Clone for $set<K> {
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<K: 'static> Copy for $set<K> {}

        impl<K: fmt::Debug + 'static> fmt::Debug for $set<K> {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.debug_set().entries(self.iter()).finish()
            }
        }

        #[doc = concat!("Iterates over the elements in ", $order, ".")]
        ///
        #[doc = $example]
        /// let mut n = 0;
        /// for _ in &S {
        ///     n += 1;
        /// }
        /// assert_eq!(n, 2);
        /// ```
        impl<'a, K: 'static> IntoIterator for &'a $set<K> {
            type Item = &'a K;
            type IntoIter = Iter<'a, K>;

            fn into_iter(self) -> Iter<'a, K> {
                self.iter()
            }
        }
    };
}

set_methods!(
    Set,
    "slot order",
    r#"```
static S: zil::Set<&'static str> = zil::Set {
    map: zil::Map {
        key: 12913932095322966823,
        disps: &[(0, 0)],
        entries: &[("b", ()), ("a", ())],
    },
};"#
);

set_methods!(
    OrderedSet,
    "input order",
    r#"```
static S: zil::OrderedSet<&'static str> = zil::OrderedSet {
    map: zil::OrderedMap {
        key: 12913932095322966823,
        disps: &[(0, 0)],
        idxs: &[1, 0],
        entries: &[("a", ()), ("b", ())],
    },
};"#
);

impl<K: 'static> OrderedSet<K> {
    /// The position in input order of the element `key`, if it is one.
    ///
    /// ```
    /// static S: zil::OrderedSet<u8> = zil::OrderedSet {
    ///     map: zil::OrderedMap { key: 0, disps: &[(0, 0)], idxs: &[0], entries: &[(7, ())] },
    /// };
    /// assert_eq!(S.get_index_of(&7), Some(0));
    /// assert_eq!(S.get_index_of(&8), None);
    /// ```
    pub fn get_index_of<Q>(&self, key: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.map.get_index_of(key)
    }

    /// The element at position `index` in input order, if there is one.
    ///
    /// ```
    /// static S: zil::OrderedSet<&'static str> = zil::OrderedSet {
    ///     map: zil::OrderedMap {
    ///         key: 12913932095322966823,
    ///         disps: &[(0, 0)],
    ///         idxs: &[1, 0],
    ///         entries: &[("a", ()), ("b", ())],
    ///     },
    /// };
    /// assert_eq!(S.get_index(0), Some(&"a"));
    /// assert_eq!(S.get_index(2), None);
    /// ```
    pub const fn get_index(&self, index: usize) -> Option<&'static K> {
        match self.map.get_index(index) {
            Some((k, _)) => Some(k),
            None => None,
        }
    }
}

/// The elements of a [`Set`] or [`OrderedSet`], in the set's order; from
/// `iter()`.
///
/// ```
/// static S: zil::OrderedSet<&'static str> = zil::OrderedSet {
///     map: zil::OrderedMap {
///         key: 12913932095322966823,
///         disps: &[(0, 0)],
///         idxs: &[1, 0],
///         entries: &[("a", ()), ("b", ())],
///     },
/// };
/// let mut it: zil::set::Iter<'static, &str> = S.iter();
/// assert_eq!(it.len(), 2);
/// assert_eq!(it.next_back(), Some(&"b"));
/// assert_eq!(it.next(), Some(&"a"));
/// assert_eq!(it.next(), None);
/// ```
pub struct Iter<'a, K> {
    inner: core::slice::Iter<'a, (K, ())>,
}

entry_iterator!(Iter<K>, &'a K, |(k, _): &'a (K, ())| k);
