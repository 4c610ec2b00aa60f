//! [`Set`] and [`OrderedSet`]: maps whose values are all `()`, their
//! iterator and the iterators of their set algebra.

use core::fmt;

use crate::{Map, OrderedMap, ZilBorrow, ZilHash};

/// A static set with a minimal perfect hash; [`zil_set!`](crate::zil_set)
/// builds one.
///
/// Iteration runs in slot order (see [`Map`]).
///
/// # Example
///
#[doc = example!()]
/// static VOWELS: zil::Set<char> = zil::zil_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// assert!(VOWELS.contains(&'e'));
/// assert!(!VOWELS.contains(&'y'));
/// assert_eq!("zil maps".chars().filter(|c| VOWELS.contains(c)).count(), 2);
/// ```
pub struct Set<K: 'static> {
    // Written by the expansion, in the user's crate; not part of the API.
    #[doc(hidden)]
    pub map: Map<K, ()>,
}

/// A static set with a minimal perfect hash that keeps the input order;
/// [`zil_ordered_set!`](crate::zil_ordered_set) builds one.
///
/// # Example
///
#[doc = example!()]
/// static LEVELS: zil::OrderedSet<&str> = zil::zil_ordered_set! { "debug", "info", "warn" };
///
/// assert_eq!(LEVELS.get_index_of("info"), Some(1));
/// assert_eq!(LEVELS.get_index(2), Some(&"warn"));
/// assert_eq!(format!("{:?}", LEVELS), r#"{"debug", "info", "warn"}"#);
/// ```
pub struct OrderedSet<K: 'static> {
    // Written by the expansion, as for `Set`; not part of the API.
    #[doc(hidden)]
    pub map: OrderedMap<K, ()>,
}

/// A set that the set algebra of [`Set`] and [`OrderedSet`] takes as its
/// other operand: either of the two, so that a `Set` and an `OrderedSet`
/// of the same key type combine as freely as two sets of one type.
///
/// The trait is sealed: only zil's sets implement it.
///
#[doc = example!()]
/// static RGB: zil::Set<&str> = zil::zil_set! { "red", "green", "blue" };
/// static WARM: zil::OrderedSet<&str> = zil::zil_ordered_set! { "red", "orange", "yellow" };
///
/// assert_eq!(RGB.intersection(&WARM).collect::<Vec<_>>(), [&"red"]);
/// assert!(WARM.difference(&RGB).eq([&"orange", &"yellow"]));
/// ```
pub trait AnySet<K: 'static>: Copy + sealed::Sealed {
    /// Whether `key` is an element.
    #[doc(hidden)]
    fn __contains(&self, key: &K) -> bool
    where
        K: ZilHash + ZilBorrow<K>;

    /// The elements, in the set's order.
    #[doc(hidden)]
    fn __iter(&self) -> Iter<'static, K>;
}

mod sealed {
    pub trait Sealed {}
    impl<K: 'static> Sealed for super::Set<K> {}
    impl<K: 'static> Sealed for super::OrderedSet<K> {}
    impl<K: 'static> Sealed for crate::fast::FastSet<K> {}
    impl<K: 'static> Sealed for crate::fast::FastOrderedSet<K> {}
}

/// The methods that every zil set shares (`Set`, `OrderedSet` and the fast
/// tables' `FastSet` and `FastOrderedSet`), written once; `$fence` and
/// `$alloc_fence` name the macros that open a doc example (as for
/// `map_methods!`), `$builder` is the macro that builds the type and
/// `$marker` what its body starts with (as for `map_methods!`), `$order`
/// names the iteration order in the docs and `$example` is a doctest
/// preamble that declares the set `S` holding "a" and "b" and the set `T`
/// holding "b" and "c".
macro_rules! set_methods {
    (
        $set:ident,
        $fence:ident,
        $alloc_fence:ident,
        $builder:literal,
        $marker:literal,
        $order:literal,
        $example:literal
    ) => {
        impl<K: 'static> $set<K> {
            /// The number of elements.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert_eq!(S.len(), 2);
            /// ```
            pub const fn len(&self) -> usize {
                self.map.len()
            }

            /// Whether the set has no elements.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(!S.is_empty());
            #[doc = concat!("static EMPTY: zil::", stringify!($set), "<u8> = zil::", $builder, "! {", $marker, "};")]
            /// assert!(EMPTY.is_empty());
            /// ```
            pub const fn is_empty(&self) -> bool {
                self.map.is_empty()
            }

            /// Whether `key` is an element.
            ///
            #[doc = $alloc_fence!()]
            #[doc = $example]
            /// assert!(S.contains("b"));
            /// assert!(S.contains(&String::from("a")));
            /// assert!(!S.contains("ab"));
            /// ```
            #[inline(always)]
            pub fn contains<Q>(&self, key: &Q) -> bool
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.map.contains_key(key)
            }

            /// The stored element equal to `key`, if any.
            ///
            #[doc = $alloc_fence!()]
            #[doc = $example]
            /// let stored: Option<&'static &str> = S.get(&String::from("a"));
            /// assert_eq!(stored, Some(&"a"));
            /// assert_eq!(S.get("c"), None);
            /// ```
            #[inline(always)]
            pub fn get<Q>(&self, key: &Q) -> Option<&'static K>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.map.get_key(key)
            }

            #[doc = concat!("The elements in ", $order, ".")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// let mut all: Vec<&str> = S.iter().copied().collect();
            /// all.sort();
            /// assert_eq!(all, ["a", "b"]);
            /// ```
            pub fn iter(&self) -> crate::set::Iter<'static, K> {
                crate::set::Iter {
                    inner: self.map.entries.iter(),
                }
            }

            #[doc = concat!("The elements of `self`, in ", $order, ", then those of `other` that")]
            /// are not in `self`, in `other`'s order: each element of either
            /// set once.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// let mut all: Vec<&str> = S.union(&T).copied().collect();
            /// all.sort();
            /// assert_eq!(all, ["a", "b", "c"]);
            /// ```
            pub fn union<S: AnySet<K>>(&self, other: &S) -> Union<K, Self>
            where
                K: ZilHash + ZilBorrow<K>,
            {
                Union {
                    first: self.iter(),
                    rest: Difference {
                        iter: other.__iter(),
                        other: *self,
                    },
                }
            }

            #[doc = concat!("The elements of `self` that are also in `other`, in ", $order, ".")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert_eq!(S.intersection(&T).collect::<Vec<_>>(), [&"b"]);
            /// ```
            pub fn intersection<S: AnySet<K>>(&self, other: &S) -> Intersection<K, S>
            where
                K: ZilHash + ZilBorrow<K>,
            {
                Intersection {
                    iter: self.iter(),
                    other: *other,
                }
            }

            #[doc = concat!("The elements of `self` that are not in `other`, in ", $order, ".")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert_eq!(S.difference(&T).collect::<Vec<_>>(), [&"a"]);
            /// assert_eq!(T.difference(&S).collect::<Vec<_>>(), [&"c"]);
            /// ```
            pub fn difference<S: AnySet<K>>(&self, other: &S) -> Difference<K, S>
            where
                K: ZilHash + ZilBorrow<K>,
            {
                Difference {
                    iter: self.iter(),
                    other: *other,
                }
            }

            /// The elements that are in exactly one of the two sets: those of
            #[doc = concat!("`self` in ", $order, ", then those of `other` in its order.")]
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// let mut odd: Vec<&str> = S.symmetric_difference(&T).copied().collect();
            /// odd.sort();
            /// assert_eq!(odd, ["a", "c"]);
            /// ```
            pub fn symmetric_difference<S: AnySet<K>>(
                &self,
                other: &S,
            ) -> SymmetricDifference<K, S, Self>
            where
                K: ZilHash + ZilBorrow<K>,
            {
                SymmetricDifference {
                    first: self.difference(other),
                    second: Difference {
                        iter: other.__iter(),
                        other: *self,
                    },
                }
            }

            /// Whether the two sets have no element in common.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(!S.is_disjoint(&T));
            /// assert!(S.is_disjoint(&zil::zil_set! { "c", "d" }));
            /// ```
            pub fn is_disjoint<S: AnySet<K>>(&self, other: &S) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                self.intersection(other).next().is_none()
            }

            /// Whether every element of `self` is in `other`.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(S.is_subset(&S));
            /// assert!(!S.is_subset(&T));
            /// assert!(S.is_subset(&zil::zil_set! { "a", "b", "c" }));
            /// ```
            pub fn is_subset<S: AnySet<K>>(&self, other: &S) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                self.len() <= other.__iter().len() && self.iter().all(|k| other.__contains(k))
            }

            /// Whether every element of `other` is in `self`.
            ///
            #[doc = $fence!()]
            #[doc = $example]
            /// assert!(S.is_superset(&S));
            /// assert!(!S.is_superset(&T));
            /// ```
            pub fn is_superset<S: AnySet<K>>(&self, other: &S) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                other.__iter().len() <= self.len() && other.__iter().all(|k| self.contains(k))
            }
        }

        impl<K: 'static> AnySet<K> for $set<K> {
            #[inline]
            fn __contains(&self, key: &K) -> bool
            where
                K: ZilHash + ZilBorrow<K>,
            {
                self.map.contains_key(key)
            }

            fn __iter(&self) -> crate::set::Iter<'static, K> {
                self.iter()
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
        #[doc = $fence!()]
        #[doc = $example]
        /// let mut n = 0;
        /// for _ in &S {
        ///     n += 1;
        /// }
        /// assert_eq!(n, 2);
        /// ```
        impl<'a, K: 'static> IntoIterator for &'a $set<K> {
            type Item = &'a K;
            type IntoIter = crate::set::Iter<'a, K>;

            fn into_iter(self) -> crate::set::Iter<'a, K> {
                self.iter()
            }
        }

        /// Set equality: the same elements, whatever their order (for an
        /// `OrderedSet` too, as with `indexmap`'s `IndexSet`); a `Set` and
        /// an `OrderedSet` compare the same way.
        ///
        #[doc = $fence!()]
        #[doc = $example]
        #[doc = concat!("assert_eq!(S, zil::", $builder, "! { ", $marker, "\"b\", \"a\" });")]
        /// assert_ne!(S, T);
        /// assert_eq!(S, zil::zil_ordered_set! { "a", "b" });
        /// ```
        impl<K, S> PartialEq<S> for $set<K>
        where
            K: ZilHash + ZilBorrow<K> + 'static,
            S: AnySet<K>,
        {
            fn eq(&self, other: &S) -> bool {
                self.len() == other.__iter().len() && self.is_subset(other)
            }
        }

        impl<K> Eq for $set<K> where K: ZilHash + ZilBorrow<K> + 'static {}

        /// Serializes the elements as a sequence, in the order of iteration.
        #[cfg(feature = "serde")]
        impl<K: serde::Serialize + 'static> serde::Serialize for $set<K> {
            fn serialize<S: serde::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                serializer.collect_seq(self.iter())
            }
        }
    };
}

// For the fast tables' types too (crate::fast).
pub(crate) use set_methods;

set_methods!(
    Set,
    example,
    alloc_example,
    "zil_set",
    "",
    "slot order",
    r#"static S: zil::Set<&str> = zil::zil_set! { "a", "b" };
static T: zil::Set<&str> = zil::zil_set! { "b", "c" };"#
);

set_methods!(
    OrderedSet,
    example,
    alloc_example,
    "zil_ordered_set",
    "",
    "input order",
    r#"static S: zil::OrderedSet<&str> = zil::zil_ordered_set! { "a", "b" };
static T: zil::OrderedSet<&str> = zil::zil_ordered_set! { "b", "c" };"#
);

/// The methods that the ordered sets (`OrderedSet` and the fast tables'
/// `FastOrderedSet`) share; `$fence` opens the doc examples and `$marker`
/// starts their bodies (see `map_methods!`).
macro_rules! ordered_set_methods {
    ($set:ident, $fence:ident, $marker:literal) => {
        impl<K: 'static> $set<K> {
            /// The position in input order of the element `key`, if it is one.
            ///
            #[doc = $fence!()]
            #[doc = concat!("static S: zil::", stringify!($set), "<u8> = zil::zil_ordered_set! { ", $marker, "7u8, 3u8 };")]
            /// assert_eq!(S.get_index_of(&3), Some(1));
            /// assert_eq!(S.get_index_of(&8), None);
            /// ```
            #[inline(always)]
            pub fn get_index_of<Q>(&self, key: &Q) -> Option<usize>
            where
                Q: ZilHash + ?Sized,
                K: ZilBorrow<Q>,
            {
                self.map.get_index_of(key)
            }

            /// The element at position `index` in input order, if there is one.
            ///
            #[doc = $fence!()]
            #[doc = concat!("static S: zil::", stringify!($set), "<&str> = zil::zil_ordered_set! { ", $marker, "\"a\", \"b\" };")]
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
    };
}

ordered_set_methods!(OrderedSet, example, "");

// For the fast tables' types too (crate::fast).
pub(crate) use ordered_set_methods;

/// The elements of a [`Set`] or [`OrderedSet`], in the set's order; from
/// `iter()`.
///
#[doc = example!()]
/// static S: zil::OrderedSet<&str> = zil::zil_ordered_set! { "a", "b" };
/// let mut it: zil::set::Iter<'static, &str> = S.iter();
/// assert_eq!(it.len(), 2);
/// assert_eq!(it.next_back(), Some(&"b"));
/// assert_eq!(it.next(), Some(&"a"));
/// assert_eq!(it.next(), None);
/// ```
pub struct Iter<'a, K> {
    pub(crate) inner: core::slice::Iter<'a, (K, ())>,
}

entry_iterator!(Iter<K>, &'a K, |(k, _): &'a (K, ())| k);

/// The elements of one set that are not in another, in the first set's
/// order; from [`Set::difference`] and [`OrderedSet::difference`]. `S` is
/// the type of the other set.
pub struct Difference<K: 'static, S> {
    pub(crate) iter: Iter<'static, K>,
    pub(crate) other: S,
}

/// The elements of one set that are also in another, in the first set's
/// order; from [`Set::intersection`] and [`OrderedSet::intersection`]. `S`
/// is the type of the other set.
pub struct Intersection<K: 'static, S> {
    pub(crate) iter: Iter<'static, K>,
    pub(crate) other: S,
}

/// Every element of two sets once: those of the first, then those of the
/// second that the first lacks; from [`Set::union`] and
/// [`OrderedSet::union`]. `S` is the type of the first set.
pub struct Union<K: 'static, S> {
    pub(crate) first: Iter<'static, K>,
    pub(crate) rest: Difference<K, S>,
}

/// The elements in exactly one of two sets: those of the first that the
/// second lacks, then those of the second that the first lacks; from
/// [`Set::symmetric_difference`] and [`OrderedSet::symmetric_difference`].
/// `S` is the type of the second set and `T` of the first.
pub struct SymmetricDifference<K: 'static, S, T> {
    pub(crate) first: Difference<K, S>,
    pub(crate) second: Difference<K, T>,
}

impl<K, S> Iterator for Difference<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
    type Item = &'static K;

    fn next(&mut self) -> Option<&'static K> {
        let other = self.other;
        self.iter.find(|k| !other.__contains(k))
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        (0, self.iter.size_hint().1)
    }
}

impl<K, S> Iterator for Intersection<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
    type Item = &'static K;

    fn next(&mut self) -> Option<&'static K> {
        let other = self.other;
        self.iter.find(|k| other.__contains(k))
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        (0, self.iter.size_hint().1)
    }
}

impl<K, S> Iterator for Union<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
    type Item = &'static K;

    fn next(&mut self) -> Option<&'static K> {
        self.first.next().or_else(|| self.rest.next())
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        let first = self.first.len();
        let rest = self.rest.size_hint().1;
        (first, rest.and_then(|rest| rest.checked_add(first)))
    }
}

impl<K, S, T> Iterator for SymmetricDifference<K, S, T>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
    T: AnySet<K>,
{
    type Item = &'static K;

    fn next(&mut self) -> Option<&'static K> {
        self.first.next().or_else(|| self.second.next())
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        let first = self.first.size_hint().1;
        let second = self.second.size_hint().1;
        let upper = match (first, second) {
            (Some(a), Some(b)) => a.checked_add(b),
            _ => None,
        };
        (0, upper)
    }
}

// Each of them ends when the set iterators inside have ended, which stay
// ended.
impl<K, S> core::iter::FusedIterator for Difference<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
}
impl<K, S> core::iter::FusedIterator for Intersection<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
}
impl<K, S> core::iter::FusedIterator for Union<K, S>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
{
}
impl<K, S, T> core::iter::FusedIterator for SymmetricDifference<K, S, T>
where
    K: ZilHash + ZilBorrow<K> + 'static,
    S: AnySet<K>,
    T: AnySet<K>,
{
}

// Written out rather than derived, which would demand `K: Clone`.
impl<K: 'static, S: Copy> Clone for Difference<K, S> {
    fn clone(&self) -> Self {
        Difference {
            iter: self.iter.clone(),
            other: self.other,
        }
    }
}
impl<K: 'static, S: Copy> Clone for Intersection<K, S> {
    fn clone(&self) -> Self {
        Intersection {
            iter: self.iter.clone(),
            other: self.other,
        }
    }
}
impl<K: 'static, S: Copy> Clone for Union<K, S> {
    fn clone(&self) -> Self {
        Union {
            first: self.first.clone(),
            rest: self.rest.clone(),
        }
    }
}
impl<K: 'static, S: Copy, T: Copy> Clone for SymmetricDifference<K, S, T> {
    fn clone(&self) -> Self {
        SymmetricDifference {
            first: self.first.clone(),
            second: self.second.clone(),
        }
    }
}
