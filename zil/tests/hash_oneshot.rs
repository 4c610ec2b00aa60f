//! The runtime's own SipHash-1-3 (128-bit output) against the `siphasher`
//! crate on many random inputs: every length from 0 to 299 bytes, inputs fed
//! in one piece and split into random pieces, and the fixed-width keys whose
//! hashing the compiler specialises (integers, `char`, `bool`, `[u8; N]`).

use core::hash::Hasher;
use siphasher::sip128::SipHasher13;
use zil::{hash, Hashes, ZilHash};

#[path = "support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

impl Rng {
    fn bytes(&mut self, len: usize) -> Vec<u8> {
        (0..len).map(|_| self.next() as u8).collect()
    }
}

/// The hash words of `input` under `key` as siphasher computes them.
fn reference(input: &[u8], key: u64) -> Hashes {
    let digest = SipHasher13::new_with_keys(0, key).hash(input);
    Hashes {
        select: (digest.h1 >> 32) as u32,
        scale: digest.h1 as u32,
        offset: digest.h2 as u32,
    }
}

/// A key that feeds its bytes in the given pieces, one `write` each; the
/// hash must not depend on where the input is cut.
struct Pieces<'a> {
    bytes: &'a [u8],
    cuts: &'a [usize],
}

impl ZilHash for Pieces<'_> {
    fn zil_hash<H: Hasher>(&self, state: &mut H) {
        let mut start = 0;
        for &cut in self.cuts {
            state.write(&self.bytes[start..cut]);
            start = cut;
        }
        state.write(&self.bytes[start..]);
    }
}

/// Random inputs drawn per length; miri, whose interpreter is slow, takes one
/// per length, which still reaches every length.
const SAMPLES: usize = if cfg!(miri) { 1 } else { 20 };

#[test]
fn every_length_up_to_300_matches_siphasher() {
    let mut rng = Rng(1);
    for len in 0..300 {
        for _ in 0..SAMPLES {
            let input = rng.bytes(len);
            let key = rng.next();
            assert_eq!(
                hash(input.as_slice(), key),
                reference(&input, key),
                "{len} bytes {input:02x?} under {key}"
            );
        }
    }
}

#[test]
fn inputs_written_in_pieces_match_siphasher() {
    let mut rng = Rng(2);
    for len in 0..300 {
        for _ in 0..SAMPLES {
            let input = rng.bytes(len);
            let key = rng.next();
            // Up to five cuts at random places, empty pieces included.
            let mut cuts: Vec<usize> = (0..rng.next() % 6)
                .map(|_| (rng.next() % (len as u64 + 1)) as usize)
                .collect();
            cuts.sort_unstable();
            let pieces = Pieces {
                bytes: &input,
                cuts: &cuts,
            };
            assert_eq!(
                hash(&pieces, key),
                reference(&input, key),
                "{len} bytes {input:02x?} cut at {cuts:?} under {key}"
            );
        }
    }
}

/// Checks `value` against siphasher over the little-endian bytes it stands for.
fn check_fixed<T: ZilHash + core::fmt::Debug>(value: T, bytes: &[u8], key: u64) {
    assert_eq!(
        hash(&value, key),
        reference(bytes, key),
        "{value:?} under {key}"
    );
}

#[test]
fn fixed_width_keys_match_siphasher() {
    let mut rng = Rng(3);
    // Miri, whose interpreter is slow, draws 100 values of each type.
    for _ in 0..if cfg!(miri) { 100 } else { 2000 } {
        let key = rng.next();
        let x = rng.next();
        let wide = u128::from(x) << 64 | u128::from(rng.next());
        check_fixed(x as u8, &(x as u8).to_le_bytes(), key);
        check_fixed(x as i8, &(x as i8).to_le_bytes(), key);
        check_fixed(x as u16, &(x as u16).to_le_bytes(), key);
        check_fixed(x as i16, &(x as i16).to_le_bytes(), key);
        check_fixed(x as u32, &(x as u32).to_le_bytes(), key);
        check_fixed(x as i32, &(x as i32).to_le_bytes(), key);
        check_fixed(x, &x.to_le_bytes(), key);
        check_fixed(x as i64, &(x as i64).to_le_bytes(), key);
        check_fixed(wide, &wide.to_le_bytes(), key);
        check_fixed(wide as i128, &(wide as i128).to_le_bytes(), key);
        check_fixed(x & 1 == 1, &[(x & 1) as u8], key);
        let c = char::from_u32(x as u32 % 0x11_0000).unwrap_or('\u{fffd}');
        check_fixed(c, &u32::from(c).to_le_bytes(), key);
        let b16: [u8; 16] = wide.to_le_bytes();
        check_fixed(b16, &b16, key);
        let b7: [u8; 7] = b16[..7].try_into().unwrap();
        check_fixed(b7, &b7, key);
        let b32: [u8; 32] = [b16, b16].concat().try_into().unwrap();
        check_fixed(b32, &b32, key);
    }
}
