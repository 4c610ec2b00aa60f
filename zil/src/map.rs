//! [`Map`], whose entries lie in slot order, and the entry iterators that
//! [`Map`] and [`OrderedMap`](crate::OrderedMap) share.

use core::fmt;
use core::ops::Index;

use crate::hashing::{hash, slot_of};
use crate::{ZilBorrow, ZilHash};

/// A static map with a minimal perfect hash; `zil_map!` builds one.
///
/// `entries[s]` is the entry that sits in slot `s`, so iteration runs in
/// slot order, which in general is not the order the entries were written
/// in (use [`OrderedMap`](crate::OrderedMap) for that).
///
/// # Example
///
/// ```
/// // The expansion of `zil_map! { "a" => 1, "b" => 2 }`.
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823,
///     disps: &[(0, 0)],
///     entries: &[("b", 2), ("a", 1)],
/// };
/// assert_eq!(M.get("b"), Some(&2));
/// assert_eq!(M.get("z"), None);
/// assert_eq!(format!("{:?}", M), r#"{"b": 2, "a": 1}"#);
/// ```
pub struct Map<K: 'static, V: 'static> {
    /// The hash key that every key of the map was hashed under.
    pub key: u64,
    /// The displacement pair `(d1, d2)` of each bucket, by bucket number.
    pub disps: &'static [(u32, u32)],
    /// The entries in slot order.
    pub entries: &'static [(K, V)],
}

impl<K: 'static, V: 'static> Map<K, V> {
    /// The number of entries.
    ///
    /// ```
    /// const M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// const N: usize = M.len();
    /// assert_eq!(N, 2);
    /// ```
    pub const fn len(&self) -> usize {
        self.entries.len()
    }

    /// Whether the map has no entries.
    ///
    /// ```
    /// static EMPTY: zil::Map<u8, ()> =
    ///     zil::Map { key: 12913932095322966823, disps: &[], entries: &[] };
    /// assert!(EMPTY.is_empty());
    /// assert_eq!(EMPTY.get(&0), None);
    /// ```
    pub const fn is_empty(&self) -> bool {
        self.entries.is_empty()
    }

    /// The key and value stored for `key`, if any.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// let probe = String::from("a");
    /// assert_eq!(M.get_entry(&probe), Some((&"a", &1)));
    /// ```
    // Always inlined, so that at a call site on a `static` table the hash
    // key and the lengths are constants: the two remainders become
    // multiplications and the first hash rounds fold. Out of line, one copy
    // would serve every table of the same types and divide twice.
    #[inline(always)]
    pub fn get_entry<Q>(&self, key: &Q) -> Option<(&'static K, &'static V)>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let entries: &'static [(K, V)] = self.entries;
        let slot = slot_of(hash(key, self.key), self.disps, entries.len())?;
        let (k, v) = entries.get(slot)?;
        k.zil_eq(key).then_some((k, v))
    }

    /// The value stored for `key`, if any.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// assert_eq!(M.get("a"), Some(&1));
    /// assert_eq!(M.get("ab"), None);
    /// ```
    pub fn get<Q>(&self, key: &Q) -> Option<&'static V>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.get_entry(key).map(|(_, v)| v)
    }

    /// The stored key equal to `key`, if any.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// let stored: Option<&&'static str> = M.get_key("b");
    /// assert_eq!(stored, Some(&"b"));
    /// ```
    pub fn get_key<Q>(&self, key: &Q) -> Option<&'static K>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.get_entry(key).map(|(k, _)| k)
    }

    /// Whether the map has an entry for `key`.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// assert!(M.contains_key("a"));
    /// assert!(!M.contains_key(""));
    /// ```
    pub fn contains_key<Q>(&self, key: &Q) -> bool
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.get_entry(key).is_some()
    }

    /// The entries in slot order, as `(&key, &value)` pairs.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// let all: Vec<_> = M.iter().collect();
    /// assert_eq!(all, [(&"b", &2), (&"a", &1)]);
    /// assert_eq!(M.iter().rev().next(), Some((&"a", &1)));
    /// ```
    pub fn iter(&self) -> Iter<'static, K, V> {
        Iter::new(self.entries)
    }

    /// The same iterator as [`iter`](Map::iter).
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// assert!(M.entries().eq(M.iter()));
    /// ```
    pub fn entries(&self) -> Iter<'static, K, V> {
        self.iter()
    }

    /// The keys in slot order.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// assert_eq!(M.keys().collect::<Vec<_>>(), [&"b", &"a"]);
    /// ```
    pub fn keys(&self) -> Keys<'static, K, V> {
        Keys::new(self.entries)
    }

    /// The values in slot order.
    ///
    /// ```
    /// static M: zil::Map<&'static str, i32> = zil::Map {
    ///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
    /// };
    /// assert_eq!(M.values().sum::<i32>(), 3);
    /// ```
    pub fn values(&self) -> Values<'static, K, V> {
        Values::new(self.entries)
    }
}

// Written out rather than derived: a derive would demand `K: Clone` and
// `V: Clone`, but only references are copied.
impl<K: 'static, V: 'static> Clone for Map<K, V> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<K: 'static, V: 'static> Copy for Map<K, V> {}

impl<K: fmt::Debug + 'static, V: fmt::Debug + 'static> fmt::Debug for Map<K, V> {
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
/// ```should_panic
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
/// };
/// assert_eq!(M["a"], 1);
/// let _ = M["c"]; // panics: key not found
/// ```
impl<K: 'static, V: 'static, Q> Index<&Q> for Map<K, V>
where
    Q: ZilHash + ?Sized,
    K: ZilBorrow<Q>,
{
    type Output = V;

    fn index(&self, key: &Q) -> &V {
        self.get(key).expect("key not found in zil::Map")
    }
}

/// Iterates over the entries in slot order.
///
/// ```
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
/// };
/// let mut total = 0;
/// for (_, v) in &M {
///     total += v;
/// }
/// assert_eq!(total, 3);
/// ```
impl<'a, K: 'static, V: 'static> IntoIterator for &'a Map<K, V> {
    type Item = (&'a K, &'a V);
    type IntoIter = Iter<'a, K, V>;

    fn into_iter(self) -> Iter<'a, K, V> {
        self.iter()
    }
}

/// The entries of a [`Map`] or [`OrderedMap`](crate::OrderedMap) as
/// `(&key, &value)` pairs, in the structure's order; from `iter()`.
///
/// ```
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
/// };
/// let mut it: zil::map::Iter<'static, &str, i32> = M.iter();
/// assert_eq!(it.len(), 2);
/// assert_eq!(it.next_back(), Some((&"a", &1)));
/// assert_eq!(it.len(), 1);
/// ```
pub struct Iter<'a, K, V> {
    inner: core::slice::Iter<'a, (K, V)>,
}

impl<'a, K, V> Iter<'a, K, V> {
    pub(crate) fn new(entries: &'a [(K, V)]) -> Self {
        Iter {
            inner: entries.iter(),
        }
    }
}

entry_iterator!(Iter<K, V>, (&'a K, &'a V), |(k, v): &'a (K, V)| (k, v));

/// The keys of a [`Map`] or [`OrderedMap`](crate::OrderedMap), in the
/// structure's order; from `keys()`.
///
/// ```
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
/// };
/// let keys: zil::map::Keys<'static, &str, i32> = M.keys();
/// assert_eq!(keys.rev().collect::<Vec<_>>(), [&"a", &"b"]);
/// ```
pub struct Keys<'a, K, V> {
    inner: core::slice::Iter<'a, (K, V)>,
}

impl<'a, K, V> Keys<'a, K, V> {
    pub(crate) fn new(entries: &'a [(K, V)]) -> Self {
        Keys {
            inner: entries.iter(),
        }
    }
}

entry_iterator!(Keys<K, V>, &'a K, |(k, _): &'a (K, V)| k);

/// The values of a [`Map`] or [`OrderedMap`](crate::OrderedMap), in the
/// structure's order; from `values()`.
///
/// ```
/// static M: zil::Map<&'static str, i32> = zil::Map {
///     key: 12913932095322966823, disps: &[(0, 0)], entries: &[("b", 2), ("a", 1)],
/// };
/// let values: zil::map::Values<'static, &str, i32> = M.values();
/// assert_eq!(values.len(), 2);
/// ```
pub struct Values<'a, K, V> {
    inner: core::slice::Iter<'a, (K, V)>,
}

impl<'a, K, V> Values<'a, K, V> {
    pub(crate) fn new(entries: &'a [(K, V)]) -> Self {
        Values {
            inner: entries.iter(),
        }
    }
}

entry_iterator!(Values<K, V>, &'a V, |(_, v): &'a (K, V)| v);
