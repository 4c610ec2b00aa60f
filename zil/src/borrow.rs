//! Which probe types a key type can be looked up with.

use crate::hashing::{read_half, read_word};

/// A key type `Self` that can be looked up with a probe of type `Q`.
///
/// Lookups such as [`Map::get`](crate::Map::get) take `&Q` for any `Q` with
/// `K: ZilBorrow<Q>`. The probe is hashed with its own [`ZilHash`](crate::ZilHash)
/// (so a probe equal to a key feeds the same bytes) and then compared with the
/// key found in its slot through [`zil_eq`](ZilBorrow::zil_eq). The
/// [list of key kinds](crate#keys) gives the probes of every key type.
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
#[doc = alloc_example!()]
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

    /// A test that `probe` passes whenever it equals this key, cheap and
    /// written without branches so that a small fast table can put it to
    /// every key at once: the whole comparison for keys of a fixed width,
    /// the lengths for byte strings and text.
    #[doc(hidden)]
    #[inline(always)]
    fn zil_eq_first(&self, probe: &Q) -> bool {
        self.zil_eq(probe)
    }

    /// Whether [`zil_eq_first`](ZilBorrow::zil_eq_first) is the whole
    /// comparison.
    #[doc(hidden)]
    const ZIL_EQ_FIRST_EXACT: bool = true;

    /// The largest fast table (`zil::fast`) of these keys that a lookup
    /// answers by putting `zil_eq_first` to every key instead of hashing
    /// the probe (at most 64); 0 for none. Set per key kind from the
    /// `fast_small` benchmark of zil_codegen.
    #[doc(hidden)]
    const ZIL_FAST_SCAN_MAX: usize = 0;
}

// The implementations for the key types, a family at a time with their hash
// input, are in keys.rs.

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
