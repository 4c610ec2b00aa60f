//! The lookup side of the key hashing: the bytes a probe key feeds to the
//! hasher, its three hash words, and the displacement arithmetic.
//!
//! These must agree bit for bit with what the macros computed while the
//! program compiled, or a lookup lands on the wrong slot.

use core::hash::Hasher;

/// A value that can be hashed as a zil key.
///
/// `zil_hash` feeds the value's *hash input* to `state` with
/// [`Hasher::write`] and does nothing else. The hash input is the payload
/// alone, with no length prefix and no tag for the kind of key; the
/// [list of key kinds](crate#keys) gives it for every kind (`str` and
/// `String` as text, `[u8]`, `[u8; N]` and `Vec<u8>` as bytes), and `&T`
/// feeds the hash input of `T`.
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
/// What a key feeds to the hasher decides its slot, so a probe of another
/// type finds a key when it feeds the same bytes:
///
#[doc = alloc_example!()]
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
///
/// // A `&[u8]` key and an owned `Vec<u8>` probe feed the same bytes.
/// static MAGIC: zil::Map<&[u8], &str> = zil::zil_map! { b"\x89PNG" => "png", b"GIF8" => "gif" };
/// assert_eq!(MAGIC.get(&b"GIF8".to_vec()), Some(&"gif"));
/// ```
pub trait ZilHash {
    /// Feeds the hash input of `self` to `state`.
    fn zil_hash<H: Hasher>(&self, state: &mut H);

    /// The hash words of `self` under `key`: those of its hash input, which
    /// is what the default computes. Byte strings override it with a
    /// one-shot hash of the whole slice; an override must give the same
    /// words as the default.
    #[doc(hidden)]
    #[inline(always)]
    fn zil_hashes(&self, key: u64) -> Hashes {
        let mut state = Sip13::new(key);
        self.zil_hash(&mut state);
        state.finish_hashes()
    }

    /// The fast hash of `self`'s hash input under `seed`, for the fast
    /// tables: what the default computes through the streaming hasher.
    /// Byte strings override it with the one-shot form over the whole
    /// slice; an override must give the same word as the default.
    #[doc(hidden)]
    #[inline(always)]
    fn zil_fast_hash(&self, seed: u64) -> u64 {
        let mut state = crate::fast_hash::FastHasher::new(seed);
        self.zil_hash(&mut state);
        state.finish()
    }
}

// The implementations for the key types, a family at a time with their
// probe equality, are in keys.rs.

impl<T: ZilHash + ?Sized> ZilHash for &T {
    #[inline(always)]
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        (**self).zil_hash(state);
    }

    #[inline(always)]
    fn zil_hashes(&self, key: u64) -> Hashes {
        (**self).zil_hashes(key)
    }

    #[inline(always)]
    fn zil_fast_hash(&self, seed: u64) -> u64 {
        (**self).zil_fast_hash(seed)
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
#[doc(hidden)]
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
#[doc(hidden)]
#[inline]
pub fn hash<T: ZilHash + ?Sized>(value: &T, key: u64) -> Hashes {
    value.zil_hashes(key)
}

/// The hash words of the bytes `input` under `key`, in one pass: the whole
/// words, then the last word, which holds the 0 to 7 bytes left over and the
/// length modulo 256 in its top byte.
#[inline(always)]
pub(crate) fn hash_bytes(input: &[u8], key: u64) -> Hashes {
    let n = input.len();
    let mut state = SipState::new(key);
    let rest = if n < 8 {
        read_short(input)
    } else {
        let mut words = input.chunks_exact(8);
        for word in &mut words {
            state.compress(read_word(word));
        }
        // The last eight bytes end with the leftover ones: one load, shifted
        // down so that only they remain (none when n is a multiple of 8;
        // the shift is split in two so that it never reaches 64).
        (read_word(&input[n - 8..]) >> 8) >> (56 - 8 * (n % 8))
    };
    state.compress(rest | (n as u64) << 56);
    state.finish()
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
#[doc(hidden)]
pub const fn displace(scale: u32, offset: u32, d1: u32, d2: u32) -> u32 {
    d2.wrapping_add(scale.wrapping_mul(d1)).wrapping_add(offset)
}

/// The slot that a probe with hashes `h` occupies, if the structure has any:
/// bucket = `select` mod b, slot = `displace` mod n, both in 32-bit
/// arithmetic. An empty structure (or one whose sizes do not fit 32 bits)
/// has no slot for anything.
///
/// Inlined so that the lengths of a `static` table are constants here: the
/// two remainders then compile to multiplications, and the bounds checks
/// (which the remainders already guarantee) fold away.
#[inline]
pub(crate) fn slot_of(h: Hashes, disps: &[(u32, u32)], n: usize) -> Option<usize> {
    let buckets = u32::try_from(disps.len()).ok().filter(|&b| b != 0)?;
    let slots = u32::try_from(n).ok().filter(|&n| n != 0)?;
    let &(d1, d2) = disps.get((h.select % buckets) as usize)?;
    Some((displace(h.scale, h.offset, d1, d2) % slots) as usize)
}

/// The four state words of SipHash-1-3 in its 128-bit output mode, keyed
/// with the words (0, `k1`).
#[derive(Clone, Copy)]
struct SipState {
    v0: u64,
    v1: u64,
    v2: u64,
    v3: u64,
}

impl SipState {
    #[inline(always)]
    fn new(k1: u64) -> Self {
        // The initial words "somepseudorandomlygeneratedbytes" XOR (k0, k1, k0, k1)
        // with k0 = 0; v1 also takes 0xee, which selects 128-bit output.
        SipState {
            v0: 0x736f_6d65_7073_6575,
            v1: k1 ^ 0x646f_7261_6e64_6f83,
            v2: 0x6c79_6765_6e65_7261,
            v3: k1 ^ 0x7465_6462_7974_6573,
        }
    }

    #[inline(always)]
    fn round(&mut self) {
        self.v0 = self.v0.wrapping_add(self.v1);
        self.v1 = self.v1.rotate_left(13) ^ self.v0;
        self.v0 = self.v0.rotate_left(32);
        self.v2 = self.v2.wrapping_add(self.v3);
        self.v3 = self.v3.rotate_left(16) ^ self.v2;
        self.v0 = self.v0.wrapping_add(self.v3);
        self.v3 = self.v3.rotate_left(21) ^ self.v0;
        self.v2 = self.v2.wrapping_add(self.v1);
        self.v1 = self.v1.rotate_left(17) ^ self.v2;
        self.v2 = self.v2.rotate_left(32);
    }

    /// One compression: a single round per message word, the "1" of 1-3.
    #[inline(always)]
    fn compress(&mut self, m: u64) {
        self.v3 ^= m;
        self.round();
        self.v0 ^= m;
    }

    #[inline(always)]
    fn digest_word(&self) -> u64 {
        self.v0 ^ self.v1 ^ self.v2 ^ self.v3
    }

    /// After the last word: three rounds for the first output word h1, three
    /// more for the second, h2, cut into the three hash words.
    #[inline(always)]
    fn finish(mut self) -> Hashes {
        self.v2 ^= 0xee;
        self.round();
        self.round();
        self.round();
        let h1 = self.digest_word();
        self.v1 ^= 0xdd;
        self.round();
        self.round();
        self.round();
        let h2 = self.digest_word();
        Hashes {
            select: (h1 >> 32) as u32,
            scale: h1 as u32,
            offset: h2 as u32,
        }
    }
}

/// The same hash as a streaming [`Hasher`], for keys that feed their input
/// through [`ZilHash::zil_hash`]: integers, characters, booleans, and any
/// key type of the user's. Later writes continue the same byte stream, so a
/// key that feeds its input in pieces hashes the same.
///
/// A key hashes into a fresh state, so once inlined the pending-bytes branch
/// of the first write is dead, and for a fixed-width key the length is a
/// constant: the word loop unrolls and the length word is a constant too.
#[derive(Clone, Copy)]
pub(crate) struct Sip13 {
    state: SipState,
    /// The 0 to 7 bytes not yet compressed, least significant first.
    tail: u64,
    /// How many bytes `tail` holds.
    ntail: usize,
    /// The number of bytes written so far (only its low byte is hashed).
    length: usize,
}

impl Sip13 {
    #[inline(always)]
    pub(crate) fn new(k1: u64) -> Self {
        Sip13 {
            state: SipState::new(k1),
            tail: 0,
            ntail: 0,
            length: 0,
        }
    }

    /// The last word (pending bytes, and the length modulo 256 in the top
    /// byte), then the output.
    #[inline(always)]
    fn finish_hashes(&self) -> Hashes {
        let mut state = self.state;
        state.compress(self.tail | (self.length as u64) << 56);
        state.finish()
    }
}

impl Hasher for Sip13 {
    // Always inlined: LLVM judges the general body too large to inline by
    // itself, and out of line it neither learns a fixed-width key's length
    // nor keeps the state in registers.
    #[inline(always)]
    fn write(&mut self, bytes: &[u8]) {
        self.length = self.length.wrapping_add(bytes.len());
        let mut rest = bytes;
        if self.ntail != 0 {
            let fill = (8 - self.ntail).min(rest.len());
            self.tail |= read_short(&rest[..fill]) << (8 * self.ntail);
            self.ntail += fill;
            rest = &rest[fill..];
            if self.ntail < 8 {
                return;
            }
            self.state.compress(self.tail);
            self.tail = 0;
            self.ntail = 0;
        }
        let mut words = rest.chunks_exact(8);
        for word in &mut words {
            self.state.compress(read_word(word));
        }
        let tail = words.remainder();
        self.ntail = tail.len();
        self.tail = match rest.len().checked_sub(8) {
            // The last eight bytes end with the tail: one load and a shift.
            Some(start) if !tail.is_empty() => read_word(&rest[start..]) >> (64 - 8 * tail.len()),
            _ => read_short(tail),
        };
    }

    /// The first output word, h1, as `select` and `scale`; `hash` uses all
    /// three hash words.
    #[inline]
    fn finish(&self) -> u64 {
        let h = self.finish_hashes();
        u64::from(h.select) << 32 | u64::from(h.scale)
    }
}

/// The little-endian word in the first eight bytes of `bytes` (at least 8).
#[inline(always)]
pub(crate) fn read_word(bytes: &[u8]) -> u64 {
    let mut word = [0; 8];
    word.copy_from_slice(&bytes[..8]);
    u64::from_le_bytes(word)
}

/// The little-endian 32-bit word in the first four bytes of `bytes` (at
/// least 4).
#[inline(always)]
pub(crate) fn read_half(bytes: &[u8]) -> u32 {
    let mut half = [0; 4];
    half.copy_from_slice(&bytes[..4]);
    u32::from_le_bytes(half)
}

/// The little-endian value of `bytes`, fewer than eight of them, read with
/// two overlapping four-byte loads (or, below four bytes, three byte loads)
/// rather than byte by byte.
#[inline(always)]
fn read_short(bytes: &[u8]) -> u64 {
    let n = bytes.len();
    if n >= 4 {
        // The two loads overlap in bytes n-4 .. 4; OR-ing equal bytes is harmless.
        return u64::from(read_half(bytes))
            | u64::from(read_half(&bytes[n - 4..])) << (8 * (n - 4));
    }
    if n == 0 {
        return 0;
    }
    // One to three bytes: the first, the middle and the last cover them all.
    u64::from(bytes[0])
        | u64::from(bytes[n / 2]) << (8 * (n / 2))
        | u64::from(bytes[n - 1]) << (8 * (n - 1))
}
