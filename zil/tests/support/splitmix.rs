//! SplitMix64: the small deterministic source of the random keys, probes and
//! shuffles of zil's tests and benchmarks, so that every run, and every
//! failure, can be replayed from its seed. Each test or benchmark crate takes
//! it with `#[path]` and adds the draws it needs in an `impl Rng` of its own.

pub struct Rng(pub u64);

#[allow(dead_code)] // not every crate draws below a bound
impl Rng {
    pub fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }

    /// A number below `bound` (slightly biased for huge bounds, which no
    /// caller uses).
    pub fn below(&mut self, bound: usize) -> usize {
        (self.next() % bound as u64) as usize
    }
}
