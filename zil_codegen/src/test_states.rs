//! Hash states straight from the generators, for zil's own tests and
//! benchmarks of the fast tables until they have builders of their own: not
//! part of the API, and may change or go in any release.
//!
//! Each function takes the hash inputs of the entries, in order, and gives
//! the state the macros' generator ([`hash_state`]) or the fast tables'
//! generator ([`fast_hash_state`], src/fast_generate.cpp) finds for them, or
//! `None` when there is none (two entries with the same hash input).

use crate::generate::{generate, HashInputs, Outcome};

/// A contract table's state: hash key, `(d1, d2)` per bucket, slot to entry.
pub type HashState = (u64, Vec<(u32, u32)>, Vec<usize>);

/// A fast table's state: every entry `i` with fast hash `h` under `seed`
/// sits in the slot that `h` and `pilots` give (zil/fast_generator.h), and
/// `map[slot] == i`.
#[derive(Debug, PartialEq, Eq)]
pub struct FastHashState {
    /// The fast hash's seed.
    pub seed: u64,
    /// One pilot per bucket, `ceil(n / 4)` of them.
    pub pilots: Vec<u32>,
    /// Slot to entry position; a permutation of `0..n`.
    pub map: Vec<usize>,
}

fn inputs_of(inputs: &[&[u8]]) -> HashInputs {
    let mut laid = HashInputs::with_capacity(inputs.len());
    for input in inputs {
        laid.bytes.extend_from_slice(input);
        laid.finish_entry();
    }
    laid
}

/// The state the macros would find for entries with these hash inputs.
pub fn hash_state(inputs: &[&[u8]]) -> Option<HashState> {
    match generate(&inputs_of(inputs)) {
        Outcome::Solved(state) => {
            let disps = state.disps.iter().map(|&[d1, d2]| (d1, d2)).collect();
            Some((state.key, disps, state.map))
        }
        _ => None,
    }
}

// Status codes of zil_codegen_fast_generate (src/fast_generate.cpp).
const SOLVED: u32 = 0;
const IDENTICAL_INPUT: u32 = 1;
const UNSOLVED: u32 = 2;

extern "C" {
    fn zil_codegen_fast_bucket_count(n: usize) -> usize;
    fn zil_codegen_fast_generate(
        bytes: *const u8,
        bytes_size: usize,
        ends: *const usize,
        n: usize,
        seed: *mut u64,
        pilots: *mut u32,
        map: *mut usize,
        pair: *mut usize,
    ) -> u32;
}

/// The fast tables' state for entries with these hash inputs.
pub fn fast_hash_state(inputs: &[&[u8]]) -> Option<FastHashState> {
    let laid = inputs_of(inputs);
    let n = laid.ends.len();
    let mut seed = 0u64;
    // SAFETY: a pure function of its argument.
    let buckets = unsafe { zil_codegen_fast_bucket_count(n) };
    let mut pilots = vec![0u32; buckets];
    let mut map = vec![0usize; n];
    let mut pair = [0usize; 2];
    // SAFETY: `bytes` and `ends` are valid for reads of their lengths, which
    // are passed with them (the C++ checks every end against the byte count).
    // `pilots` holds zil_codegen_fast_bucket_count(n) u32 words and `map` n
    // usizes, the sizes the C++ writes on success (it checks the state
    // against them first); `pair` holds two. The C++ keeps no pointer after
    // returning and lets no exception out.
    let status = unsafe {
        zil_codegen_fast_generate(
            laid.bytes.as_ptr(),
            laid.bytes.len(),
            laid.ends.as_ptr(),
            n,
            &mut seed,
            pilots.as_mut_ptr(),
            map.as_mut_ptr(),
            pair.as_mut_ptr(),
        )
    };
    match status {
        SOLVED => Some(FastHashState { seed, pilots, map }),
        IDENTICAL_INPUT | UNSOLVED => None,
        _ => panic!("zil_codegen: the fast generator failed (out of memory or an internal error)"),
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    // The same list and state as the C++ test FastGenerator.KnownState
    // (zil_generator/tests/fast_generator_test.cpp): both sides find it.
    #[test]
    fn known_state() {
        let keys: [&[u8]; 9] = [b"a", b"b", b"c", b"d", b"e", b"f", b"g", b"hello", b"zil"];
        let expected = FastHashState {
            seed: 12913932095322966823,
            pilots: vec![0, 451, 0],
            map: vec![5, 1, 2, 6, 0, 7, 4, 8, 3],
        };
        assert_eq!(fast_hash_state(&keys), Some(expected));
    }

    #[test]
    fn identical_inputs_have_no_state() {
        assert_eq!(fast_hash_state(&[b"x", b"ab", b"x"]), None);
        assert_eq!(fast_hash_state(&[]).map(|s| s.map), Some(vec![]));
    }
}
