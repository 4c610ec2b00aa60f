//! The lookup side of the key hashing: the bytes a probe key feeds to the
//! hasher, its three hash words, and the displacement arithmetic.
//!
//! These must agree bit for bit with what the macros computed while the
//! program compiled, or a lookup lands on the wrong slot.

use core::hash::Hasher;
use siphasher::sip128::{Hasher128, SipHasher13};

/// A value that can be hashed as a zil key.
///
/// `zil_hash` feeds the value's *hash input* to `state` with
/// [`Hasher::write`] and does nothing else. The hash input is the payload
/// alone, with no length prefix and no tag for the kind of key:
///
/// | type | hash input |
/// |---|---|
/// | `str`, `String` | the UTF-8 bytes |
/// | `[u8]`, `[u8; N]`, `Vec<u8>` | the bytes |
/// | `char` | the scalar value as a `u32`, least significant byte first (4 bytes) |
/// | `bool` | one byte, 1 for `true` and 0 for `false` |
/// | `i8` … `i128`, `u8` … `u128` | the two's complement at the type's own width, least significant byte first |
/// | `&T` | the hash input of `T` |
///
/// This is *not* the encoding of [`core::hash::Hash`], which appends a
/// terminator to strings and a length to slices. Implementations call
/// `write` with explicit little-endian bytes rather than `write_u32` and its
/// siblings, whose byte order is the platform's.
///
/// Because the kind is not hashed, `"ab"`, `b"ab"` and `[97u8, 98]` feed the
/// same bytes, as do `'a'` and `97u32`.
///
/// # Example
///
/// ```
/// use core::hash::Hasher;
/// use zil::ZilHash;
///
/// /// Collects what a key feeds to the hasher.
/// #[derive(Default)]
/// struct Bytes(Vec<u8>);
/// impl Hasher for Bytes {
///     fn write(&mut self, bytes: &[u8]) { self.0.extend_from_slice(bytes) }
///     fn finish(&self) -> u64 { 0 }
/// }
///
/// fn input<T: ZilHash + ?Sized>(value: &T) -> Vec<u8> {
///     let mut bytes = Bytes::default();
///     value.zil_hash(&mut bytes);
///     bytes.0
/// }
///
/// assert_eq!(input("é"), [0xc3, 0xa9]);
/// assert_eq!(input(&'é'), [0xe9, 0, 0, 0]);
/// assert_eq!(input(&-2i16), [0xfe, 0xff]);
/// assert_eq!(input(&true), [1]);
/// assert_eq!(input(b"ab"), input("ab"));
/// ```
pub trait ZilHash {
    /// Feeds the hash input of `self` to `state`.
    fn zil_hash<H: Hasher>(&self, state: &mut H);
}

impl ZilHash for [u8] {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(self);
    }
}

impl<const N: usize> ZilHash for [u8; N] {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(self);
    }
}

impl ZilHash for str {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(self.as_bytes());
    }
}

#[cfg(feature = "alloc")]
impl ZilHash for alloc::string::String {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(self.as_bytes());
    }
}

#[cfg(feature = "alloc")]
impl ZilHash for alloc::vec::Vec<u8> {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(self);
    }
}

impl ZilHash for char {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(&u32::from(*self).to_le_bytes());
    }
}

impl ZilHash for bool {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        state.write(&[u8::from(*self)]);
    }
}

macro_rules! zil_hash_integers {
    ($($t:ty)*) => {$(
        impl ZilHash for $t {
            fn zil_hash<H: Hasher>(&self, state: &mut H) {
                state.write(&self.to_le_bytes());
            }
        }
    )*};
}

zil_hash_integers!(i8 i16 i32 i64 i128 u8 u16 u32 u64 u128);

impl<T: ZilHash + ?Sized> ZilHash for &T {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        (**self).zil_hash(state);
    }
}

/// The three hash words of one key under one hash key.
///
/// `select` picks the bucket; `scale` and `offset` go into [`displace`].
///
/// # Example
///
/// ```
/// let h = zil::hash("abc", 0);
/// assert_eq!(h, zil::Hashes { select: 0x64B4EEB4, scale: 0x5BB5BA18, offset: 0x1C20D2CD });
/// ```
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct Hashes {
    /// Bits 32–63 of the first 64-bit SipHash output word.
    pub select: u32,
    /// Bits 0–31 of the first output word.
    pub scale: u32,
    /// Bits 0–31 of the second output word.
    pub offset: u32,
}

/// The hash words of `value` under the hash key `key`.
///
/// The hash is SipHash-1-3 in its 128-bit output mode, keyed with the words
/// (0, `key`), over the hash input of `value` (see [`ZilHash`]). The first
/// output word gives `select` (high half) and `scale` (low half), the second
/// gives `offset` (low half); the rest is dropped.
///
/// # Example
///
/// ```
/// let h = zil::hash("abc", 12913932095322966823);
/// assert_eq!((h.select, h.scale, h.offset), (0x1CEA1A1C, 0xF15DA8AA, 0x586C63A1));
/// // A key of another type with the same bytes hashes the same.
/// assert_eq!(zil::hash(b"abc", 12913932095322966823), h);
/// ```
pub fn hash<T: ZilHash + ?Sized>(value: &T, key: u64) -> Hashes {
    let mut state = SipHasher13::new_with_keys(0, key);
    value.zil_hash(&mut state);
    let digest = state.finish128();
    Hashes {
        select: (digest.h1 >> 32) as u32,
        scale: digest.h1 as u32,
        offset: digest.h2 as u32,
    }
}

/// The displaced position `d2 + scale * d1 + offset`, in wrapping 32-bit
/// arithmetic.
///
/// The caller reduces the result modulo the number of slots.
///
/// # Example
///
/// ```
/// assert_eq!(zil::displace(0x5BB5BA18, 0x1C20D2CD, 3, 7), 0x2F42011C);
/// // With the pair (0, 0) only the offset remains.
/// assert_eq!(zil::displace(0x5BB5BA18, 0x1C20D2CD, 0, 0), 0x1C20D2CD);
/// ```
pub const fn displace(scale: u32, offset: u32, d1: u32, d2: u32) -> u32 {
    d2.wrapping_add(scale.wrapping_mul(d1)).wrapping_add(offset)
}

/// The slot that a probe with hashes `h` occupies, if the structure has any:
/// bucket = `select` mod b, slot = `displace` mod n, both in 32-bit
/// arithmetic. An empty structure (or one whose sizes do not fit 32 bits)
/// has no slot for anything.
pub(crate) fn slot_of(h: Hashes, disps: &[(u32, u32)], n: usize) -> Option<usize> {
    let buckets = u32::try_from(disps.len()).ok().filter(|&b| b != 0)?;
    let slots = u32::try_from(n).ok().filter(|&n| n != 0)?;
    let (d1, d2) = disps[(h.select % buckets) as usize];
    Some((displace(h.scale, h.offset, d1, d2) % slots) as usize)
}
