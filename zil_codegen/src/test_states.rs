//! Fast hash states straight from the fast generator, for zil's own
//! examples that write tables the builders do not write (the small-table
//! benchmark's writer, examples/fast_small_tables.rs on the branch that
//! adds it, sets seed-only tables beside the generator's): not part of the
//! API, and may change or go in any release. Every other test and benchmark
//! takes its states from the builders' text (`fast()`).

use crate::generate::{generate_fast, HashInputs, Outcome};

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

/// The fast tables' state for entries with these hash inputs, in order, or
/// `None` when two of them are equal (or the search gives up).
pub fn fast_hash_state(inputs: &[&[u8]]) -> Option<FastHashState> {
    let mut laid = HashInputs::with_capacity(inputs.len());
    for input in inputs {
        laid.bytes.extend_from_slice(input);
        laid.finish_entry();
    }
    match generate_fast(&laid) {
        Outcome::Solved(state) => Some(FastHashState {
            seed: state.seed,
            pilots: state.pilots,
            map: state.map,
        }),
        Outcome::IdenticalInput { .. } | Outcome::Unsolved => None,
    }
}
