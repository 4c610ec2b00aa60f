//! The key types, one family at a time: for each family, in one place, the
//! hash input of every owned and borrowed form ([`ZilHash`]) and which
//! probes each key type equals ([`ZilBorrow`]). The key kinds themselves are
//! listed in the crate documentation (section *Keys*).
//!
//! A family is one macro invocation, so a new key type, or a new probe for a
//! family, is one line here that gives the hash input and the equality
//! together.

use core::hash::Hasher;

use crate::borrow::{bytes_eq, ZilBorrow};
use crate::fast_hash::fast_hash_bytes;
use crate::hashing::{hash_bytes, Hashes, ZilHash};

// The small fast tables answered by a scan instead of the hash: up to this
// many keys, comparing every key without an early exit (fixed-width keys:
// the keys equal to the probe as a bit mask; text and byte strings: the
// keys of the probe's length as a mask, then the bytes of those alone)
// took less time than hashing the probe, summed over random streams of
// hits, misses and both (`cargo bench -p zil_codegen --bench fast_small`,
// static tables of 1 to 32 keys). Keys of one word (`u64`) gained up to 12
// keys and lost at 16; two words (`[u8; 16]`) gained up to 6 and tied at 8;
// text gained at 10 for short (3–14 bytes) and long (20–60) keys alike, and
// at 12 and 16 only for long ones, where short ones lost.
const WORD_SCAN_MAX: usize = 12;
const WIDE_SCAN_MAX: usize = 6;
const TEXT_SCAN_MAX: usize = 10;

/// Arrays of up to 8 bytes compare as one word, up to 16 as two.
const fn array_scan_max(n: usize) -> usize {
    if n <= 8 {
        WORD_SCAN_MAX
    } else if n <= 16 {
        WIDE_SCAN_MAX
    } else {
        0
    }
}

/// A family of keys seen as one byte slice: `$view` turns any member (a key
/// or a probe, through `&`) into the bytes it is hashed as and compared by.
///
/// - `hashed`: the types whose hash input is their view, hashed in one shot
///   (by SipHash and by the fast hash);
/// - `keys`: the key types, each comparable with every probe of `probes`:
///   equal when their views are (a probe of another length never is). Each
///   key names its first test for a small fast table, `lengths` (the
///   views' lengths) or `exact` (the whole comparison), and the largest
///   fast table that a lookup answers with it (see
///   [`ZilBorrow::ZIL_FAST_SCAN_MAX`]).
///
/// Each item is `[generics] Type`, with `#[cfg]` attributes in front if it
/// needs a feature; a probe gives its lifetimes and its other generics
/// apart, `['b] [const M: usize]`, since the lifetimes go before the key's
/// generics and the rest after them.
macro_rules! byte_family {
    (
        view: |$v:ident| $view:expr,
        hashed: [$($(#[$hm:meta])* [$($hg:tt)*] $hashed:ty;)*],
        keys: [$($kg:tt $key:ty => $first:ident $scan:expr;)*],
        probes: $probes:tt $(,)?
    ) => {
        $(
            $(#[$hm])*
            // One view for every form slices a `[u8]` that is one already.
            #[allow(clippy::redundant_slicing)]
            impl<$($hg)*> ZilHash for $hashed {
                #[inline(always)]
                fn zil_hash<H: Hasher>(&self, state: &mut H) {
                    let $v = self;
                    state.write($view);
                }

                #[inline(always)]
                fn zil_hashes(&self, key: u64) -> Hashes {
                    let $v = self;
                    hash_bytes($view, key)
                }

                #[inline(always)]
                fn zil_fast_hash(&self, seed: u64) -> u64 {
                    let $v = self;
                    fast_hash_bytes($view, seed)
                }
            }
        )*
        $(
            byte_family!(@probes $kg $key, $first $scan, |$v| $view, $probes);
        )*
    };
    // Every probe of one key.
    (@probes $kg:tt $key:ty, $first:ident $scan:expr, |$v:ident| $view:expr,
        [$($(#[$pm:meta])* [$($pl:lifetime),*] [$($pg:tt)*] $probe:ty;)*]) => {
        $(
            byte_family!(@one $(#[$pm])* $kg [$($pl),*] [$($pg)*] $key, $probe,
                $first $scan, |$v| $view);
        )*
    };
    // One key type against one probe type.
    (@one $(#[$pm:meta])* [$($kg:tt)*] [$($pl:lifetime),*] [$($pg:tt)*] $key:ty, $probe:ty,
        $first:ident $scan:expr, |$v:ident| $view:expr) => {
        $(#[$pm])*
        #[allow(clippy::redundant_slicing)]
        impl<$($pl,)* $($kg)* $($pg)*> ZilBorrow<$probe> for $key {
            #[inline]
            fn zil_eq(&self, probe: &$probe) -> bool {
                let key_bytes = {
                    let $v = self;
                    $view
                };
                let $v = probe;
                bytes_eq(key_bytes, $view)
            }

            byte_family!(@first $first, $probe, |$v| $view);

            const ZIL_FAST_SCAN_MAX: usize = $scan;
        }
    };
    // The first test: the whole comparison (the default) or the lengths.
    (@first exact, $probe:ty, |$v:ident| $view:expr) => {};
    (@first lengths, $probe:ty, |$v:ident| $view:expr) => {
        #[inline(always)]
        fn zil_eq_first(&self, probe: &$probe) -> bool {
            let key_length = {
                let $v = self;
                $view.len()
            };
            let $v = probe;
            key_length == $view.len()
        }

        const ZIL_EQ_FIRST_EXACT: bool = false;
    };
}

// Text: the UTF-8 bytes. `&str` keys answer `&str`, `&&str` and `&String`.
byte_family! {
    view: |s| s.as_bytes(),
    hashed: [
        [] str;
        #[cfg(feature = "alloc")] [] alloc::string::String;
    ],
    keys: [
        [] &str => lengths TEXT_SCAN_MAX;
    ],
    probes: [
        [] [] str;
        ['b] [] &'b str;
        #[cfg(feature = "alloc")] [] [] alloc::string::String;
    ],
}

// Byte strings: the bytes. Byte keys, of a fixed length or not, answer byte
// slices and arrays of any length and `&Vec<u8>`.
byte_family! {
    view: |b| &b[..],
    hashed: [
        [] [u8];
        [const N: usize] [u8; N];
        #[cfg(feature = "alloc")] [] alloc::vec::Vec<u8>;
    ],
    keys: [
        [] &[u8] => lengths TEXT_SCAN_MAX;
        [const N: usize,] &[u8; N] => exact array_scan_max(N);
        [const N: usize,] [u8; N] => exact array_scan_max(N);
    ],
    probes: [
        [] [] [u8];
        [] [const M: usize] [u8; M];
        ['b] [] &'b [u8];
        ['b] [const M: usize] &'b [u8; M];
        #[cfg(feature = "alloc")] [] [] alloc::vec::Vec<u8>;
    ],
}

/// A family of fixed-width keys: `$input` gives the bytes of a value `$v`
/// (a reference), and a key answers probes of its own type alone, by value.
macro_rules! fixed_width_family {
    (input: |$v:ident| $input:expr, types: [$($t:ty)*], scan: $scan:expr $(,)?) => {$(
        impl ZilHash for $t {
            #[inline(always)]
            fn zil_hash<H: Hasher>(&self, state: &mut H) {
                let $v = self;
                state.write(&$input);
            }
        }

        impl ZilBorrow<$t> for $t {
            #[inline]
            fn zil_eq(&self, probe: &$t) -> bool {
                self == probe
            }

            const ZIL_FAST_SCAN_MAX: usize = $scan;
        }
    )*};
}

// Integers: the two's complement at the type's own width, least significant
// byte first.
fixed_width_family! {
    input: |v| v.to_le_bytes(),
    types: [i8 i16 i32 i64 u8 u16 u32 u64],
    scan: WORD_SCAN_MAX,
}

fixed_width_family! {
    input: |v| v.to_le_bytes(),
    types: [i128 u128],
    scan: WIDE_SCAN_MAX,
}

// A character: its scalar value as a `u32`, least significant byte first.
fixed_width_family! {
    input: |c| u32::from(*c).to_le_bytes(),
    types: [char],
    scan: WORD_SCAN_MAX,
}

// A boolean: one byte, 1 or 0.
fixed_width_family! {
    input: |b| [u8::from(*b)],
    types: [bool],
    scan: WORD_SCAN_MAX,
}
