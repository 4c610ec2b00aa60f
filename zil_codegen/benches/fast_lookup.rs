//! Lookups in the fast tables (`zil::fast::FastMap`) against the contract's
//! tables (`zil::Map`) and std's `HashMap` over the same keys, side by side:
//! short text (3 to 14 letters) and `u64`, 1 000 and 100 000 keys, streams
//! of 1 000 000 probes drawn at random with replacement, all hits or all
//! misses (random keys of the same shape that are not in the table).
//!
//! `cargo bench -p zil_codegen --bench fast_lookup` (here, beside the
//! generators' entry points that build the tables, so that the runtime
//! crate compiles no C++ for its own tests and benchmarks).

use std::collections::{HashMap, HashSet};
use std::time::Duration;

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use zil::fast::FastMap;
use zil::{Map, ZilBorrow, ZilHash};
use zil_codegen::test_states::{fast_hash_state, hash_state};

const PROBES: usize = 1_000_000;

#[path = "../../zil/tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

#[path = "../../zil/tests/support/hash_input.rs"]
mod hash_input;
use hash_input::input;

impl Rng {
    fn text(&mut self) -> &'static str {
        let len = 3 + self.below(12);
        let s: String = (0..len)
            .map(|_| char::from(b'a' + self.below(26) as u8))
            .collect();
        Box::leak(s.into_boxed_str())
    }
}

/// The three tables over `keys`, each key's value its position.
struct Tables<K: 'static> {
    fast: FastMap<K, u32>,
    contract: Map<K, u32>,
    std: HashMap<K, u32>,
}

fn tables<K: ZilHash + Copy + Eq + std::hash::Hash + 'static>(keys: &[K]) -> Tables<K> {
    let inputs: Vec<Vec<u8>> = keys.iter().map(input).collect();
    let refs: Vec<&[u8]> = inputs.iter().map(Vec::as_slice).collect();
    let slot_order = |map: &[usize]| -> &'static [(K, u32)] {
        let entries: Vec<(K, u32)> = map.iter().map(|&i| (keys[i], i as u32)).collect();
        Box::leak(entries.into_boxed_slice())
    };
    let fast = fast_hash_state(&refs).unwrap();
    let (key, disps, map) = hash_state(&refs).unwrap();
    Tables {
        fast: FastMap {
            seed: fast.seed,
            pilots: Box::leak(fast.pilots.into_boxed_slice()),
            entries: slot_order(&fast.map),
        },
        contract: Map {
            key,
            disps: Box::leak(disps.into_boxed_slice()),
            entries: slot_order(&map),
        },
        std: keys
            .iter()
            .enumerate()
            .map(|(i, &k)| (k, i as u32))
            .collect(),
    }
}

/// `n` distinct keys and as many distinct non-keys.
fn keys_and_misses<K: Eq + std::hash::Hash + Copy>(
    rng: &mut Rng,
    n: usize,
    mut draw: impl FnMut(&mut Rng) -> K,
) -> (Vec<K>, Vec<K>) {
    let mut seen = HashSet::new();
    let mut all = Vec::new();
    while all.len() < 2 * n {
        let k = draw(rng);
        if seen.insert(k) {
            all.push(k);
        }
    }
    let misses = all.split_off(n);
    (all, misses)
}

fn bench_kind<K>(c: &mut Criterion, name: &str, rng: &mut Rng, draw: impl Fn(&mut Rng) -> K)
where
    K: ZilHash + ZilBorrow<K> + Copy + Eq + std::hash::Hash + 'static,
{
    for n in [1000, 100_000] {
        let (keys, misses) = keys_and_misses(rng, n, &draw);
        let t = tables(&keys);
        for k in &keys {
            assert_eq!(t.fast.get(k), t.contract.get(k));
        }
        for (stream_name, pool) in [("hits", &keys), ("misses", &misses)] {
            let stream: Vec<K> = (0..PROBES).map(|_| pool[rng.below(n)]).collect();
            for k in &stream[..1000] {
                assert_eq!(t.fast.get(k), t.contract.get(k));
            }
            let mut group = c.benchmark_group(format!("fast_lookup/{name}/{n}/{stream_name}"));
            group.throughput(Throughput::Elements(PROBES as u64));
            group.bench_function("fast", |b| {
                b.iter(|| sum(&stream, |k| t.fast.get(black_box(k)).copied()))
            });
            group.bench_function("contract", |b| {
                b.iter(|| sum(&stream, |k| t.contract.get(black_box(k)).copied()))
            });
            group.bench_function("HashMap", |b| {
                b.iter(|| sum(&stream, |k| t.std.get(black_box(k)).copied()))
            });
            group.finish();
        }
    }
}

fn sum<K>(stream: &[K], get: impl Fn(&K) -> Option<u32>) -> u32 {
    stream
        .iter()
        .map(|k| get(k).unwrap_or(7))
        .fold(0, u32::wrapping_add)
}

fn lookups(c: &mut Criterion) {
    let mut rng = Rng(21);
    bench_kind(c, "text 3-14", &mut rng, Rng::text);
    bench_kind(c, "u64", &mut rng, Rng::next);
}

criterion_group! {
    name = benches;
    config = Criterion::default()
        .measurement_time(Duration::from_secs(2))
        .sample_size(10);
    targets = lookups
}
criterion_main!(benches);
