//! The fast hash: one 64-bit word per key under a 64-bit seed, for the fast
//! tables ([`crate::fast`]) beside the SipHash tables of
//! [`Map`](crate::Map) and [`Set`](crate::Set).
//!
//! It hashes the same *hash input* as [`ZilHash`] feeds to SipHash (the
//! payload bytes, no kind, no length prefix), so every key kind and every
//! probe type hashes alike in both. Every read is an explicit little-endian
//! read, so a table built on one target answers on every other, and the
//! work for a key depends on its length only: one folded multiply per 16
//! bytes before the last 16, and two more (besides one multiply of the seed
//! alone, which a table with a constant seed folds away).
//!
//! # Definition
//!
//! `fold(x, y)`: the full 128-bit product of the 64-bit words `x` and `y`,
//! its low 64 bits XOR its high 64 bits.
//!
//! Constants (the first fraction digits of pi, and 2^64 over the golden
//! ratio, made odd):
//!
//! | name | value |
//! |---|---|
//! | `P0` | `0x243F_6A88_85A3_08D3` |
//! | `P1` | `0x1319_8A2E_0370_7344` |
//! | `P2` | `0xA409_3822_299F_31D0` |
//! | `P3` | `0x082E_FA98_EC4E_6C89` |
//! | `K`  | `0x9E37_79B9_7F4A_7C15` |
//!
//! For the `n` input bytes `x[0..n]` and the seed, with all arithmetic
//! modulo 2^64, `le32(i)` the four bytes `x[i..i+4]` and `le64(i)` the eight
//! bytes `x[i..i+8]`, each read least significant byte first:
//!
//! 1. Seed words: `s = seed ^ P0`; `m = (seed ^ P1) * K`.
//! 2. The two last words `a` and `b`:
//!    - `n = 0`: `a = b = 0`.
//!    - `1 <= n <= 3`: `a = x[0] << 16 | x[n / 2] << 8 | x[n - 1]`, `b = 0`.
//!    - `4 <= n <= 16`: with `d = 4 * (n / 8)` (0, 4 or 8),
//!      `a = le32(0) << 32 | le32(n - 4)` and
//!      `b = le32(d) << 32 | le32(n - 4 - d)`. These four reads overlap
//!      and cover every byte.
//!    - `n > 16`: first, for each block `i = 0, 1, …, (n - 1) / 16 - 1`
//!      in order (every whole 16 bytes before the last 1 to 16),
//!      `s = fold(le64(16 i) ^ s, le64(16 i + 8) ^ m)`; then the last
//!      sixteen bytes, which may overlap the last block:
//!      `a = le64(n - 16)`, `b = le64(n - 8)`.
//! 3. `h = fold(a ^ s, b ^ m)`.
//! 4. The result: `fold(h ^ P2, n ^ P3)`, with `n` as a 64-bit word.
//!
//! # Why it looks like this
//!
//! - For one length, the reads of step 2 are a one-to-one image of the
//!   bytes, so two inputs of one length differ in a word that is folded.
//! - The length enters only the last multiplier, where no input bytes can
//!   cancel it: XORed into a word that the bytes also reach, an 8-byte and
//!   a 9-byte input would be built to collide under every seed.
//! - The two operands of every fold are keyed with unrelated seed words
//!   (`s` and `m`, one of them multiplied), so no pair of inputs collides by
//!   swapping the operands of the commutative multiply under every seed.
//!   What degenerate cases remain (an operand that happens to be 0) depend
//!   on the seed, which the generator changes when an attempt fails.
//! - Reading up to 16 bytes with four overlapping loads, instead of
//!   assembling a zero-padded tail, leaves no branch on the length between
//!   4 and 16: with keys of mixed length that is most of the time a lookup
//!   spends hashing.
//!
//! # What a table takes from it
//!
//! The one 64-bit word: its high 32 bits choose the bucket (multiply-shift,
//! `(hi * buckets) >> 32`); the slot comes from the low 32 bits, or from
//! the whole word mixed with the bucket's pilot. Both halves pass the same
//! bucket- and slot-load checks as SipHash over sequential, strided and
//! shifted integers, common-prefix texts and one-byte variations
//! (tests/fast_hash_vectors.rs).

use core::hash::Hasher;

use crate::ZilHash;

const P0: u64 = 0x243F_6A88_85A3_08D3;
const P1: u64 = 0x1319_8A2E_0370_7344;
const P2: u64 = 0xA409_3822_299F_31D0;
const P3: u64 = 0x082E_FA98_EC4E_6C89;
const K: u64 = 0x9E37_79B9_7F4A_7C15;

/// The low 64 bits of the 128-bit product XOR its high 64 bits.
#[inline(always)]
fn fold(x: u64, y: u64) -> u64 {
    let p = u128::from(x) * u128::from(y);
    (p as u64) ^ ((p >> 64) as u64)
}

#[inline(always)]
fn le64(bytes: &[u8]) -> u64 {
    let mut word = [0; 8];
    word.copy_from_slice(&bytes[..8]);
    u64::from_le_bytes(word)
}

#[inline(always)]
fn le32(bytes: &[u8]) -> u64 {
    let mut half = [0; 4];
    half.copy_from_slice(&bytes[..4]);
    u64::from(u32::from_le_bytes(half))
}

/// The seed words `s` and `m`.
#[inline(always)]
fn seed_words(seed: u64) -> (u64, u64) {
    (seed ^ P0, (seed ^ P1).wrapping_mul(K))
}

/// The words `a` and `b` of an input of at most 16 bytes.
#[inline(always)]
fn short_words(x: &[u8]) -> (u64, u64) {
    let n = x.len();
    if n >= 4 {
        let d = 4 * (n / 8);
        let a = le32(x) << 32 | le32(&x[n - 4..]);
        let b = le32(&x[d..]) << 32 | le32(&x[n - 4 - d..]);
        return (a, b);
    }
    if n == 0 {
        return (0, 0);
    }
    let a = u64::from(x[0]) << 16 | u64::from(x[n / 2]) << 8 | u64::from(x[n - 1]);
    (a, 0)
}

/// One block of 16 bytes folded into the chain word `s`.
#[inline(always)]
fn block(s: u64, m: u64, x: &[u8]) -> u64 {
    fold(le64(x) ^ s, le64(&x[8..]) ^ m)
}

/// Steps 3 and 4: the last words and the length into the result.
#[inline(always)]
fn finish(s: u64, m: u64, (a, b): (u64, u64), n: u64) -> u64 {
    fold(fold(a ^ s, b ^ m) ^ P2, n ^ P3)
}

/// The fast hash of the bytes `input` under `seed`, in one pass.
///
/// # Example
///
/// ```
/// use zil::fast_hash::{fast_hash, fast_hash_bytes};
///
/// // A key hashes as its hash input, whatever its type.
/// assert_eq!(fast_hash("ab", 7), fast_hash_bytes(b"ab", 7));
/// assert_eq!(fast_hash(&0x0102u16, 7), fast_hash_bytes(&[2, 1], 7));
/// assert_ne!(fast_hash_bytes(b"ab", 7), fast_hash_bytes(b"ab", 8));
/// ```
#[inline(always)]
pub fn fast_hash_bytes(input: &[u8], seed: u64) -> u64 {
    let n = input.len();
    let (mut s, m) = seed_words(seed);
    if n <= 16 {
        return finish(s, m, short_words(input), n as u64);
    }
    let blocks = (n - 1) / 16 * 16;
    for b in input[..blocks].chunks_exact(16) {
        s = block(s, m, b);
    }
    let words = (le64(&input[n - 16..]), le64(&input[n - 8..]));
    finish(s, m, words, n as u64)
}

/// The fast hash of `value`'s hash input under `seed`, fed through
/// [`FastHasher`]: what a probe of any [`ZilHash`] type hashes to.
#[inline(always)]
pub fn fast_hash<T: ZilHash + ?Sized>(value: &T, seed: u64) -> u64 {
    let mut hasher = FastHasher::new(seed);
    value.zil_hash(&mut hasher);
    hasher.finish()
}

/// The fast hash as a streaming [`Hasher`]: all writes form one byte
/// stream, and [`finish`](Hasher::finish) gives [`fast_hash_bytes`] of
/// their concatenation, however it was split.
///
/// Blocks are folded only once a later byte shows that they are not among
/// the last 16; the last folded block is kept, since the last sixteen
/// bytes may reach back into it.
#[derive(Clone, Copy)]
pub struct FastHasher {
    s: u64,
    m: u64,
    /// The last folded block (bytes 0..16) and the pending bytes (16..32).
    buffer: [u8; 32],
    /// How many bytes are pending, 0 to 16.
    pending: usize,
    /// The number of bytes written so far.
    length: u64,
}

impl FastHasher {
    /// A hasher for the fast hash under `seed`.
    #[inline(always)]
    pub fn new(seed: u64) -> Self {
        let (s, m) = seed_words(seed);
        FastHasher {
            s,
            m,
            buffer: [0; 32],
            pending: 0,
            length: 0,
        }
    }
}

impl Hasher for FastHasher {
    #[inline(always)]
    fn write(&mut self, mut bytes: &[u8]) {
        self.length = self.length.wrapping_add(bytes.len() as u64);
        while !bytes.is_empty() {
            if self.pending == 16 {
                // A byte follows, so the pending block is not the last one.
                self.s = block(self.s, self.m, &self.buffer[16..]);
                self.buffer.copy_within(16..32, 0);
                self.pending = 0;
            }
            let take = (16 - self.pending).min(bytes.len());
            self.buffer[16 + self.pending..16 + self.pending + take]
                .copy_from_slice(&bytes[..take]);
            self.pending += take;
            bytes = &bytes[take..];
        }
    }

    #[inline(always)]
    fn finish(&self) -> u64 {
        let n = self.length;
        let words = if n <= 16 {
            short_words(&self.buffer[16..16 + self.pending])
        } else {
            // The last sixteen bytes end the pending ones.
            let last = &self.buffer[self.pending..self.pending + 16];
            (le64(last), le64(&last[8..]))
        };
        finish(self.s, self.m, words, n)
    }
}
