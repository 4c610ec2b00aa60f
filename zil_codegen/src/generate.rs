//! The call into the C++ generator: hash inputs in, hash state out.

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

#[derive(Debug, PartialEq, Eq)]
pub(crate) enum Outcome {
    Solved(HashState),
    /// Entries `first` < `second` feed the hash the same bytes: the earliest
    /// such pair by the later position.
    IdenticalInput {
        first: usize,
        second: usize,
    },
    /// The generator's bound on attempts was reached.
    Unsolved,
}

// Status codes of zil_codegen_generate (src/generate.cpp).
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
}

/// Runs the generator's search over `inputs`, exactly as a macro invocation
/// with the same keys in the same order would.
pub(crate) fn generate(inputs: &HashInputs) -> Outcome {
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
    match status {
        SOLVED => Outcome::Solved(HashState { key, disps, map }),
        IDENTICAL_INPUT => Outcome::IdenticalInput {
            first: pair[0],
            second: pair[1],
        },
        UNSOLVED => Outcome::Unsolved,
        _ => panic!("zil_codegen: the generator failed (out of memory or an internal error)"),
    }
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

    fn solved(key: u64, disps: &[[u32; 2]], map: &[usize]) -> Outcome {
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
        let cases: &[(&[&[u8]], Outcome)] = &[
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
