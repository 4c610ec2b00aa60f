//! [`OrderedMap`], whose entries keep the order they were written in.

use core::fmt;
use core::ops::Index;

use crate::hashing::{hash, slot_of};
use crate::map::{Iter, Keys, Values};
use crate::{ZilBorrow, ZilHash};

/// A static map with a minimal perfect hash that keeps the input order;
/// `zil_ordered_map!` builds one.
///
/// `entries` holds the entries in the order they were written, and
/// `idxs[s]` is the position in `entries` of the entry that sits in slot `s`.
///
/// # Example
///
/// ```
/// // The expansion of `zil_ordered_map! { "a" => 1, "b" => 2 }`.
/// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
///     key: 12913932095322966823,
///     disps: &[(0, 0)],
///     idxs: &[1, 0],
///     entries: &[("a", 1), ("b", 2)],
/// };
/// assert_eq!(M.get("b"), Some(&2));
/// assert_eq!(M.get_index_of("b"), Some(1));
/// assert_eq!(format!("{:?}", M), r#"{"a": 1, "b": 2}"#);
/// ```
pub struct OrderedMap<K: 'static, V: 'static> {
    /// The hash key that every key of the map was hashed under.
    pub key: u64,
    /// The displacement pair `(d1, d2)` of each bucket, by bucket number.
    pub disps: &'static [(u32, u32)],
    /// For each slot, the position in `entries` of the entry placed there.
    pub idxs: &'static [usize],
    /// The entries in input order.
    pub entries: &'static [(K, V)],
}

impl<K: 'static, V: 'static> OrderedMap<K, V> {
    /// The number of entries.
    ///
    /// ```
    /// const M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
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
    /// static EMPTY: zil::OrderedMap<char, u8> =
    ///     zil::OrderedMap { key: 12913932095322966823, disps: &[], idxs: &[], entries: &[] };
    /// assert!(EMPTY.is_empty());
    /// assert_eq!(EMPTY.get_index_of(&'a'), None);
    /// ```
    pub const fn is_empty(&self) -> bool {
        self.entries.is_empty()
    }

    /// The position in input order of the entry for `key`, if any.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.get_index_of("a"), Some(0));
    /// assert_eq!(M.get_index_of("c"), None);
    /// ```
    // Always inlined, so that at a call site on a `static` table the hash
    // key and the lengths are constants: the two remainders become
    // multiplications and the first hash rounds fold. Out of line, one copy
    // would serve every table of the same types and divide twice.
    #[inline(always)]
    pub fn get_index_of<Q>(&self, key: &Q) -> Option<usize>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        let slot = slot_of(hash(key, self.key), self.disps, self.entries.len())?;
        let index = *self.idxs.get(slot)?;
        let (k, _) = self.entries.get(index)?;
        k.zil_eq(key).then_some(index)
    }

    /// The entry at position `index` in input order, if there is one.
    ///
    /// ```
    /// const M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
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

    /// The key and value stored for `key`, if any.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.get_entry("a"), Some((&"a", &1)));
    /// ```
    pub fn get_entry<Q>(&self, key: &Q) -> Option<(&'static K, &'static V)>
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.get_index(self.get_index_of(key)?)
    }

    /// The value stored for `key`, if any.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.get("a"), Some(&1));
    /// assert_eq!(M.get("A"), None);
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
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.get_key(&String::from("b")), Some(&"b"));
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
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert!(M.contains_key("b"));
    /// assert!(!M.contains_key("ba"));
    /// ```
    pub fn contains_key<Q>(&self, key: &Q) -> bool
    where
        Q: ZilHash + ?Sized,
        K: ZilBorrow<Q>,
    {
        self.get_index_of(key).is_some()
    }

    /// The entries in input order, as `(&key, &value)` pairs.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.iter().collect::<Vec<_>>(), [(&"a", &1), (&"b", &2)]);
    /// ```
    pub fn iter(&self) -> Iter<'static, K, V> {
        Iter::new(self.entries)
    }

    /// The same iterator as [`iter`](OrderedMap::iter).
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert!(M.entries().eq(M.iter()));
    /// ```
    pub fn entries(&self) -> Iter<'static, K, V> {
        self.iter()
    }

    /// The keys in input order.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.keys().copied().collect::<Vec<_>>(), ["a", "b"]);
    /// ```
    pub fn keys(&self) -> Keys<'static, K, V> {
        Keys::new(self.entries)
    }

    /// The values in input order.
    ///
    /// ```
    /// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
    ///     key: 12913932095322966823,
    ///     disps: &[(0, 0)],
    ///     idxs: &[1, 0],
    ///     entries: &[("a", 1), ("b", 2)],
    /// };
    /// assert_eq!(M.values().copied().collect::<Vec<_>>(), [1, 2]);
    /// ```
    pub fn values(&self) -> Values<'static, K, V> {
        Values::new(self.entries)
    }
}

// Written out rather than derived: a derive would demand `K: Clone` and
// `V: Clone`, but only references are copied.
impl<K: 'static, V: 'static> Clone for OrderedMap<K, V> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<K: 'static, V: 'static> Copy for OrderedMap<K, V> {}

impl<K: fmt::Debug + 'static, V: fmt::Debug + 'static> fmt::Debug for OrderedMap<K, V> {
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
/// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
///     key: 12913932095322966823,
///     disps: &[(0, 0)],
///     idxs: &[1, 0],
///     entries: &[("a", 1), ("b", 2)],
/// };
/// assert_eq!(M["b"], 2);
/// let _ = M["c"]; // panics: key not found
/// ```
impl<K: 'static, V: 'static, Q> Index<&Q> for OrderedMap<K, V>
where
    Q: ZilHash + ?Sized,
    K: ZilBorrow<Q>,
{
    type Output = V;

    fn index(&self, key: &Q) -> &V {
        self.get(key).expect("key not found in zil::OrderedMap")
    }
}

/// Iterates over the entries in input order.
///
/// ```
/// static M: zil::OrderedMap<&'static str, i32> = zil::OrderedMap {
///     key: 12913932095322966823,
///     disps: &[(0, 0)],
///     idxs: &[1, 0],
///     entries: &[("a", 1), ("b", 2)],
/// };
/// let mut seen = String::new();
/// for (k, _) in &M {
///     seen.push_str(k);
/// }
/// assert_eq!(seen, "ab");
/// ```
impl<'a, K: 'static, V: 'static> IntoIterator for &'a OrderedMap<K, V> {
    type Item = (&'a K, &'a V);
    type IntoIter = Iter<'a, K, V>;

    fn into_iter(self) -> Iter<'a, K, V> {
        self.iter()
    }
}
