//! The calls into the C++ generators, the contract's and the fast tables':
//! hash inputs in, hash state out.

/// The hash inputs of all entries, back to back: entry `i` feeds the bytes
/// `bytes[ends[i - 1]..ends[i]]` (with `ends[-1]` taken as 0).
#[derive(Default)]
pub(crate) struct HashInputs {
    pub(crate) bytes: Vec<u8>,
    pub(crate) ends: Vec<usize>,
}

impl HashInputs {
    pub(crate) fn with_capacity(entries: usize) -> Self {
        HashInputs {
            bytes: Vec::with_capacity(entries * 8),
            ends: Vec::with_capacity(entries),
        }
    }

    /// Closes the entry whose bytes were appended since the last call.
    pub(crate) fn finish_entry(&mut self) {
        self.ends.push(self.bytes.len());
    }
}

/// The generator's result: every entry `i` with hash words `h` under `key`
/// sits in slot `displace(h.scale, h.offset, disps[h.select % b]) % n`, and
/// `map[slot] == i`.
#[derive(Debug, PartialEq, Eq)]
pub(crate) struct HashState {
    pub(crate) key: u64,
    /// `[d1, d2]` of each bucket, by bucket number.
    pub(crate) disps: Vec<[u32; 2]>,
    /// Slot to entry position; a permutation of `0..n`.
    pub(crate) map: Vec<usize>,
}

/// The fast generator's result (zil/fast_generator.h): every entry `i`
/// with fast hash `h` under `seed` sits in the slot that `h` and its
/// bucket's pilot give (with no pilots, a seed-only state: the direct slot
/// `((h >> 32) * n) >> 32`), and `map[slot] == i`.
#[derive(Debug, PartialEq, Eq)]
pub(crate) struct FastHashState {
    pub(crate) seed: u64,
    /// One pilot per bucket, `ceil(n / 4)` of them, by bucket number; none
    /// in a seed-only state.
    pub(crate) pilots: Vec<u32>,
    /// Slot to entry position; a permutation of `0..n`.
    pub(crate) map: Vec<usize>,
}

/// The state of a table of either kind, as a builder keeps it for its text.
#[derive(Debug, PartialEq, Eq)]
pub(crate) enum TableState {
    Contract(HashState),
    Fast(FastHashState),
}

/// What a search ends with: a state (`HashState` or `FastHashState`), or
/// why there is none.
#[derive(Debug, PartialEq, Eq)]
pub(crate) enum Outcome<State> {
    Solved(State),
    /// Entries `first` < `second` feed the hash the same bytes: the earliest
    /// such pair by the later position.
    IdenticalInput {
        first: usize,
        second: usize,
    },
    /// The generator's bound on attempts was reached.
    Unsolved,
}

// Status codes of zil_codegen_generate (src/generate.cpp) and
// zil_codegen_fast_generate (src/fast_generate.cpp).
const SOLVED: u32 = 0;
const IDENTICAL_INPUT: u32 = 1;
const UNSOLVED: u32 = 2;

extern "C" {
    fn zil_codegen_bucket_count(n: usize) -> usize;
    fn zil_codegen_generate(
        bytes: *const u8,
        bytes_size: usize,
        ends: *const usize,
        n: usize,
        key: *mut u64,
        disps: *mut u32,
        map: *mut usize,
        pair: *mut usize,
    ) -> u32;
    fn zil_codegen_fast_bucket_count(n: usize) -> usize;
    fn zil_codegen_fast_generate(
        bytes: *const u8,
        bytes_size: usize,
        ends: *const usize,
        n: usize,
        seed: *mut u64,
        pilots: *mut u32,
        pilot_count: *mut usize,
        map: *mut usize,
        pair: *mut usize,
    ) -> u32;
}

/// The outcome that a generator's `status` stands for, with `state` on success.
fn outcome<State>(status: u32, pair: [usize; 2], state: State, what: &str) -> Outcome<State> {
    match status {
        SOLVED => Outcome::Solved(state),
        IDENTICAL_INPUT => Outcome::IdenticalInput {
            first: pair[0],
            second: pair[1],
        },
        UNSOLVED => Outcome::Unsolved,
        _ => panic!(
            "zil_codegen: the {} failed (out of memory or an internal error)",
            what
        ),
    }
}

/// Runs the generator's search over `inputs`, exactly as a macro invocation
/// with the same keys in the same order would.
pub(crate) fn generate(inputs: &HashInputs) -> Outcome<HashState> {
    let n = inputs.ends.len();
    let mut key = 0u64;
    // SAFETY: a pure function of its argument.
    let buckets = unsafe { zil_codegen_bucket_count(n) };
    let mut disps = vec![[0u32; 2]; buckets];
    let mut map = vec![0usize; n];
    let mut pair = [0usize; 2];
    // SAFETY: `bytes` and `ends` are valid for reads of their lengths, which
    // are passed with them (the C++ checks every end against the byte count).
    // `disps` holds 2 * zil_codegen_bucket_count(n) contiguous u32 words and
    // `map` n usizes, the sizes the C++ writes on success (it checks the hash
    // state against them first); `pair` holds two. The C++ keeps no pointer
    // after returning and lets no exception out.
    let status = unsafe {
        zil_codegen_generate(
            inputs.bytes.as_ptr(),
            inputs.bytes.len(),
            inputs.ends.as_ptr(),
            n,
            &mut key,
            disps.as_mut_ptr().cast::<u32>(),
            map.as_mut_ptr(),
            pair.as_mut_ptr(),
        )
    };
    outcome(status, pair, HashState { key, disps, map }, "generator")
}

/// Runs the fast generator's search over `inputs`, as a `#![fast]` macro
/// invocation with the same keys in the same order would.
pub(crate) fn generate_fast(inputs: &HashInputs) -> Outcome<FastHashState> {
    let n = inputs.ends.len();
    let mut seed = 0u64;
    // SAFETY: a pure function of its argument.
    let buckets = unsafe { zil_codegen_fast_bucket_count(n) };
    let mut pilots = vec![0u32; buckets];
    let mut pilot_count = 0usize;
    let mut map = vec![0usize; n];
    let mut pair = [0usize; 2];
    // SAFETY: as in `generate`: `pilots` holds zil_codegen_fast_bucket_count(n)
    // u32 words and `map` n usizes, the most the C++ writes on success (it
    // checks the state against them first), `pair` two; the C++ checks the
    // ends, keeps no pointer after returning and lets no exception out.
    let status = unsafe {
        zil_codegen_fast_generate(
            inputs.bytes.as_ptr(),
            inputs.bytes.len(),
            inputs.ends.as_ptr(),
            n,
            &mut seed,
            pilots.as_mut_ptr(),
            &mut pilot_count,
            map.as_mut_ptr(),
            pair.as_mut_ptr(),
        )
    };
    // None for a seed-only state, all of them otherwise.
    pilots.truncate(pilot_count);
    let state = FastHashState { seed, pilots, map };
    outcome(status, pair, state, "fast generator")
}

#[cfg(test)]
mod tests {
    use super::*;

    fn inputs(keys: &[&[u8]]) -> HashInputs {
        let mut inputs = HashInputs::default();
        for key in keys {
            inputs.bytes.extend_from_slice(key);
            inputs.finish_entry();
        }
        inputs
    }

    fn solved(key: u64, disps: &[[u32; 2]], map: &[usize]) -> Outcome<HashState> {
        Outcome::Solved(HashState {
            key,
            disps: disps.to_vec(),
            map: map.to_vec(),
        })
    }

    // The generator's known searches: the first, second and third hash key
    // of the key stream, as the macros find them.
    #[test]
    fn known_searches() {
        let first = 12913932095322966823;
        let cases: &[(&[&[u8]], Outcome<HashState>)] = &[
            (&[], solved(first, &[], &[])),
            (&[b"x"], solved(first, &[[0, 0]], &[0])),
            (&[b"a", b"b"], solved(first, &[[0, 0]], &[1, 0])),
            (
                &[b"one", b"two", b"three"],
                solved(15467950696543387533, &[[2, 0]], &[0, 1, 2]),
            ),
            (
                &[b"a", b"b", b"c", b"d", b"e", b"f", b"g"],
                solved(
                    10121458955350035957,
                    &[[0, 4], [1, 0]],
                    &[4, 3, 2, 6, 1, 5, 0],
                ),
            ),
        ];
        for (keys, expected) in cases {
            assert_eq!(&generate(&inputs(keys)), expected, "keys {:?}", keys);
        }
    }

    #[test]
    fn identical_inputs_report_the_earliest_pair_by_the_later_position() {
        // Runs {1, 4} and {2, 3}: the pair that closes first is (2, 3).
        let outcome = generate(&inputs(&[b"x", b"ab", b"c", b"c", b"ab"]));
        assert_eq!(
            outcome,
            Outcome::IdenticalInput {
                first: 2,
                second: 3
            }
        );
        let outcome = generate(&inputs(&[b"", b"q", b""]));
        assert_eq!(
            outcome,
            Outcome::IdenticalInput {
                first: 0,
                second: 2
            }
        );
    }

    // The same list and state as the C++ test FastGenerator.KnownState
    // (zil_generator/tests/fast_generator_test.cpp): both sides find it.
    #[test]
    fn known_fast_searches() {
        let keys: [&[u8]; 9] = [b"a", b"b", b"c", b"d", b"e", b"f", b"g", b"hello", b"zil"];
        // Seed-only: no pilots.
        let expected = FastHashState {
            seed: 1937371814602216758,
            pilots: vec![],
            map: vec![4, 6, 5, 7, 3, 1, 8, 0, 2],
        };
        assert_eq!(generate_fast(&inputs(&keys)), Outcome::Solved(expected));
        let empty = FastHashState {
            seed: 12913932095322966823,
            pilots: vec![],
            map: vec![],
        };
        assert_eq!(generate_fast(&inputs(&[])), Outcome::Solved(empty));
    }

    #[test]
    fn identical_inputs_report_the_earliest_pair_to_both_generators() {
        let keys: [&[u8]; 5] = [b"x", b"ab", b"c", b"c", b"ab"];
        let pair = Outcome::IdenticalInput {
            first: 2,
            second: 3,
        };
        assert_eq!(generate_fast(&inputs(&keys)), pair);
        assert_eq!(
            generate_fast(&inputs(&[b"", b"q", b""])),
            Outcome::IdenticalInput {
                first: 0,
                second: 2
            }
        );
    }

    #[test]
    fn every_entry_gets_a_slot_of_its_own() {
        let keys: Vec<Vec<u8>> = (0..2000u32).map(|i| i.to_le_bytes().to_vec()).collect();
        let refs: Vec<&[u8]> = keys.iter().map(Vec::as_slice).collect();
        let Outcome::Solved(state) = generate(&inputs(&refs)) else {
            panic!("2000 distinct keys must solve");
        };
        assert_eq!(state.disps.len(), 400);
        let mut seen = vec![false; keys.len()];
        for &i in &state.map {
            assert!(!seen[i], "entry {} in two slots", i);
            seen[i] = true;
        }
    }
}
