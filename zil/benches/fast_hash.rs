//! The fast hash against SipHash (`zil::hash`, what the contract's tables
//! use) over streams of 1 000 000 probes drawn at random from 1 000 keys of
//! each shape: one-shot over the bytes (what byte-string keys use) and
//! streamed through `ZilHash` (what every other probe type uses).
//!
//! `cargo bench -p zil-maps --bench fast_hash`

use std::time::Duration;

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use zil::fast_hash::{fast_hash, fast_hash_bytes};
use zil::ZilHash;

/// The generator's first hash key, used as the seed too.
const SEED: u64 = 12913932095322966823;
const KEYS: usize = 1000;
const PROBES: usize = 1_000_000;

#[path = "../tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

impl Rng {
    fn text(&mut self, min: usize, max: usize) -> String {
        let len = min + self.below(max - min + 1);
        (0..len)
            .map(|_| char::from(b'a' + (self.next() % 26) as u8))
            .collect()
    }
}

/// Times the three hashes of `stream`'s keys, side by side; `one_shot` is
/// the fast hash of a key's hash input in one pass.
fn compare<K: ZilHash>(
    c: &mut Criterion,
    name: &str,
    keys: &Keys<K>,
    one_shot: impl Fn(&K) -> u64,
) {
    for key in &keys.keys {
        assert_eq!(fast_hash(key, SEED), one_shot(key));
    }
    let stream = keys.stream();
    let mut group = c.benchmark_group(format!("fast_hash/{name}"));
    group.throughput(Throughput::Elements(PROBES as u64));
    group.bench_function("siphash", |b| {
        b.iter(|| {
            stream
                .clone()
                .map(|k| zil::hash(black_box(k), SEED).offset)
                .fold(0, u32::wrapping_add)
        })
    });
    group.bench_function("fast one-shot", |b| {
        b.iter(|| {
            stream
                .clone()
                .map(|k| one_shot(black_box(k)))
                .fold(0, u64::wrapping_add)
        })
    });
    group.bench_function("fast streamed", |b| {
        b.iter(|| {
            stream
                .clone()
                .map(|k| fast_hash(black_box(k), SEED))
                .fold(0, u64::wrapping_add)
        })
    });
    group.finish();
}

/// `KEYS` keys and a stream of `PROBES` positions among them, drawn with
/// replacement.
struct Keys<K> {
    keys: Vec<K>,
    positions: Vec<u32>,
}

impl<K> Keys<K> {
    fn stream(&self) -> impl Iterator<Item = &K> + Clone {
        self.positions.iter().map(|&i| &self.keys[i as usize])
    }
}

fn stream_of<K>(rng: &mut Rng, mut key: impl FnMut(&mut Rng) -> K) -> Keys<K> {
    let keys = (0..KEYS).map(|_| key(rng)).collect();
    let positions = (0..PROBES).map(|_| rng.below(KEYS) as u32).collect();
    Keys { keys, positions }
}

fn hashing(c: &mut Criterion) {
    let mut rng = Rng(11);
    let text = |k: &String| fast_hash_bytes(k.as_bytes(), SEED);
    for (name, min, max) in [
        ("text 1-64", 1, 64),
        ("text 3-14", 3, 14),
        ("text 20-60", 20, 60),
    ] {
        let stream = stream_of(&mut rng, |r| r.text(min, max));
        compare(c, name, &stream, text);
    }
    // Fixed-width keys hash streamed through `ZilHash`; the one-shot form
    // takes their little-endian bytes.
    let u32s = stream_of(&mut rng, |r| r.next() as u32);
    compare(c, "u32", &u32s, |k| fast_hash_bytes(&k.to_le_bytes(), SEED));
    let u64s = stream_of(&mut rng, Rng::next);
    compare(c, "u64", &u64s, |k| fast_hash_bytes(&k.to_le_bytes(), SEED));
    let arrays = stream_of(&mut rng, |r| {
        (u128::from(r.next()) << 64 | u128::from(r.next())).to_le_bytes()
    });
    compare(c, "[u8; 16]", &arrays, |k| fast_hash_bytes(k, SEED));
}

criterion_group! {
    name = benches;
    config = Criterion::default()
        .measurement_time(Duration::from_secs(2))
        .sample_size(20);
    targets = hashing
}
criterion_main!(benches);
