//! Which probe types a key type can be looked up with.

use crate::hashing::{read_half, read_word};

/// A key type `Self` that can be looked up with a probe of type `Q`.
///
/// Lookups such as [`Map::get`](crate::Map::get) take `&Q` for any `Q` with
/// `K: ZilBorrow<Q>`. The probe is hashed with its own [`ZilHash`](crate::ZilHash)
/// (so a probe equal to a key feeds the same bytes) and then compared with the
/// key found in its slot through [`zil_eq`](ZilBorrow::zil_eq).
///
/// | key type `K` | probes `&Q` |
/// |---|---|
/// | `&str` | `&str`, `&&str`, `&String` |
/// | `&[u8]`, `&[u8; N]`, `[u8; N]` | `&[u8]`, `&[u8; M]` (so `b"ab"`), `&&[u8]`, `&&[u8; M]`, `&Vec<u8>` |
/// | `i8` … `i128`, `u8` … `u128`, `char`, `bool` | a reference to the same type, `&5u32`, `&'a'` |
///
/// Every key type has exactly one implementation per probe shape, so an
/// untyped integer literal takes the key's type: on a `Map<u16, _>`,
/// `map.get(&5)` probes with `5u16`, and `map.get(&[1, 2])` on a map with
/// `[u8; 2]` keys probes with bytes.
///
/// Byte keys and probes of any length can be compared: `&[u8; M]` against a
/// `&[u8; N]` key is simply unequal when `M != N`. A fixed-length `[u8; N]`
/// key also takes `&[u8; M]` for every `M`.
///
/// # Example
///
/// ```
/// static WORDS: zil::Map<&str, u8> = zil::zil_map! { "ab" => 1, "cd" => 2 };
/// static BYTES: zil::Set<[u8; 2]> = zil::zil_set! { *b"ab", [0, 1] };
/// static SMALL: zil::Set<u16> = zil::zil_set! { 7u16, 300u16 };
///
/// // A text key answers `&str`, `&&str` and `&String` probes.
/// assert_eq!(WORDS.get("ab"), Some(&1));
/// assert_eq!(WORDS.get(&"cd"), Some(&2));
/// assert_eq!(WORDS.get(&String::from("ab")), Some(&1));
/// // A byte key answers byte strings and slices of any length.
/// assert!(BYTES.contains(b"ab"));
/// assert!(BYTES.contains(&[0, 1][..]));
/// assert!(!BYTES.contains(b"abc"));
/// // An untyped integer literal takes the key's type.
/// assert!(SMALL.contains(&300));
/// ```
pub trait ZilBorrow<Q: ?Sized> {
    /// Whether the probe `probe` equals this key.
    fn zil_eq(&self, probe: &Q) -> bool;

    /// The position of the first key in `entries` that equals `probe`,
    /// looking at every key in turn: the lookup of a small table. Byte
    /// strings override it to rule out a probe of a length no key has
    /// first; an override answers as the default does.
    #[doc(hidden)]
    #[inline(always)]
    fn zil_scan<V>(entries: &[(Self, V)], probe: &Q) -> Option<usize>
    where
        Self: Sized,
    {
        entries.iter().position(|(k, _)| k.zil_eq(probe))
    }
}

macro_rules! borrow_by_value {
    ($($t:ty)*) => {$(
        impl ZilBorrow<$t> for $t {
            #[inline]
            fn zil_eq(&self, probe: &$t) -> bool {
                self == probe
            }
        }
    )*};
}

borrow_by_value!(i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 char bool);

/// The text probes of `&str` keys, each compared through its UTF-8 bytes.
macro_rules! borrow_text {
    ($([$($generics:tt)*] $q:ty;)*) => {$(
        impl<$($generics)*> ZilBorrow<$q> for &str {
            #[inline]
            fn zil_eq(&self, probe: &$q) -> bool {
                bytes_eq(self.as_bytes(), probe.as_bytes())
            }

            #[inline(always)]
            fn zil_scan<V>(entries: &[(Self, V)], probe: &$q) -> Option<usize> {
                scan_bytes(entries, |k| k.as_bytes(), probe.as_bytes())
            }
        }
    )*};
}

borrow_text! {
    [] str;
    ['b] &'b str;
}

#[cfg(feature = "alloc")]
borrow_text! {
    [] alloc::string::String;
}

/// The byte probes, written once for each byte key type (each of which
/// slices to `[u8]` with `self[..]`), with the key type's own generics;
/// `|p| ...` gives the bytes of a probe `p`.
macro_rules! borrow_bytes {
    ($([$($generics:tt)*] $k:ty;)*) => {$(
        borrow_bytes!(@probe [$($generics)*] $k, [u8], |p| p);
        borrow_bytes!(@probe [$($generics)* const M: usize,] $k, [u8; M], |p| &p[..]);
        borrow_bytes!(@probe ['b, $($generics)*] $k, &'b [u8], |p| *p);
        borrow_bytes!(@probe ['b, $($generics)* const M: usize,] $k, &'b [u8; M], |p| &p[..]);
        #[cfg(feature = "alloc")]
        borrow_bytes!(@probe [$($generics)*] $k, alloc::vec::Vec<u8>, |p| &p[..]);
    )*};
    (@probe [$($generics:tt)*] $k:ty, $q:ty, |$p:ident| $bytes:expr) => {
        impl<$($generics)*> ZilBorrow<$q> for $k {
            #[inline]
            fn zil_eq(&self, probe: &$q) -> bool {
                let $p = probe;
                bytes_eq(&self[..], $bytes)
            }

            #[inline(always)]
            fn zil_scan<V>(entries: &[(Self, V)], probe: &$q) -> Option<usize> {
                let $p = probe;
                scan_bytes(entries, |k| &k[..], $bytes)
            }
        }
    };
}

borrow_bytes! {
    [] &[u8];
    [const N: usize,] &[u8; N];
    [const N: usize,] [u8; N];
}

/// The scan of byte-string keys, `bytes` giving a key's bytes. A probe
/// whose length no key has is turned away before any key is looked at: a
/// bit per length (lengths of 63 and more share the last bit) tells which
/// lengths the keys have. On a `static` table those bits are a constant,
/// and most misses cost one test.
#[inline(always)]
fn scan_bytes<K, V>(
    entries: &[(K, V)],
    bytes: impl Fn(&K) -> &[u8],
    probe: &[u8],
) -> Option<usize> {
    let lengths = entries
        .iter()
        .fold(0u64, |bits, (k, _)| bits | 1 << bytes(k).len().min(63));
    if lengths >> probe.len().min(63) & 1 == 0 {
        return None;
    }
    entries.iter().position(|(k, _)| bytes_eq(bytes(k), probe))
}

/// Byte-string equality, lengths first. Keys are mostly short, so up to 64
/// bytes the two sides are read as words (the last one overlapping the
/// others) and compared inline, rather than through a call to the C
/// library's `bcmp`; for a key of fixed width (`[u8; N]`) the length tests
/// fold away.
#[inline]
pub(crate) fn bytes_eq(a: &[u8], b: &[u8]) -> bool {
    let n = a.len();
    if n != b.len() {
        return false;
    }
    if n > 64 {
        return a == b;
    }
    if n >= 8 {
        // The first and the last eight bytes (overlapping below 16), then
        // the whole words between them.
        let mut diff = (word(a, 0) ^ word(b, 0)) | (word(a, n - 8) ^ word(b, n - 8));
        let mut at = 8;
        while at + 8 < n {
            diff |= word(a, at) ^ word(b, at);
            at += 8;
        }
        return diff == 0;
    }
    if n >= 4 {
        return (half(a, 0) ^ half(b, 0)) | (half(a, n - 4) ^ half(b, n - 4)) == 0;
    }
    // Zero to three bytes: the first, the middle and the last cover them.
    n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1])
}

/// The eight bytes of `bytes` from `at` on, as a word.
#[inline(always)]
fn word(bytes: &[u8], at: usize) -> u64 {
    read_word(&bytes[at..])
}

/// The four bytes of `bytes` from `at` on, as a 32-bit word.
#[inline(always)]
fn half(bytes: &[u8], at: usize) -> u32 {
    read_half(&bytes[at..])
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Every length the word paths cover and some beyond: equal copies are
    /// equal, and a difference in any single byte, or in the length, is seen.
    #[test]
    fn bytes_eq_sees_every_difference() {
        let data: [u8; 80] = core::array::from_fn(|i| (i * 37 + 11) as u8);
        for n in 0..=data.len() {
            let a = &data[..n];
            let mut b = [0u8; 80];
            b[..n].copy_from_slice(a);
            assert!(bytes_eq(a, &b[..n]), "{n} bytes");
            for at in 0..n {
                b[at] ^= 0x40;
                assert!(!bytes_eq(a, &b[..n]), "{n} bytes, differing at {at}");
                b[at] ^= 0x40;
            }
            if n > 0 {
                assert!(!bytes_eq(a, &a[..n - 1]), "{n} bytes against one fewer");
                assert!(
                    !bytes_eq(&a[..n - 1], a),
                    "{} bytes against one more",
                    n - 1
                );
            }
        }
    }

    #[test]
    fn text_and_array_keys_compare_through_bytes_eq() {
        let key: &str = "twelve bytes";
        assert!(key.zil_eq("twelve bytes"));
        assert!(!key.zil_eq("twelve byteS"));
        assert!(!key.zil_eq("twelve byte"));
        let fixed = *b"0123456789abcdef";
        assert!(fixed.zil_eq(b"0123456789abcdef"));
        assert!(!fixed.zil_eq(b"0123456789abcdeF"));
        assert!(!fixed.zil_eq(b"0123456789abcde"));
    }
}
