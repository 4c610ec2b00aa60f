//! The hash alone: `zil::hash`, the crate's own SipHash-1-3 with 128-bit
//! output, against the `siphasher` crate's (which the runtime used before)
//! on the key shapes of the lookup benchmark, 1 000 keys per shape.
//!
//! `cargo bench -p zil --bench hash`

use criterion::{black_box, criterion_group, criterion_main, Criterion, Throughput};
use siphasher::sip128::{Hasher128, SipHasher13};

/// The generator's first hash key.
const HASH_KEY: u64 = 12913932095322966823;
const KEYS: usize = 1000;

#[path = "../tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

impl Rng {
    fn text(&mut self, min: u64, max: u64) -> String {
        let len = min + self.next() % (max - min + 1);
        (0..len)
            .map(|_| char::from(b'a' + (self.next() % 26) as u8))
            .collect()
    }
}

fn with_siphasher(bytes: &[u8]) -> u32 {
    let mut state = SipHasher13::new_with_keys(0, HASH_KEY);
    core::hash::Hasher::write(&mut state, bytes);
    state.finish128().h2 as u32
}

/// Times both hashers over `keys`, after checking that they agree on every
/// key; `zil` and `sip` give the `offset` word of a key.
fn compare<K>(
    c: &mut Criterion,
    name: &str,
    keys: &[K],
    zil: impl Fn(&K) -> u32,
    sip: impl Fn(&K) -> u32,
) {
    for key in keys {
        assert_eq!(zil(key), sip(key));
    }
    let mut group = c.benchmark_group(format!("hash/{name}"));
    group.throughput(Throughput::Elements(keys.len() as u64));
    group.bench_function("zil::hash", |b| {
        b.iter(|| {
            keys.iter()
                .map(|k| zil(black_box(k)))
                .fold(0, u32::wrapping_add)
        })
    });
    group.bench_function("siphasher", |b| {
        b.iter(|| {
            keys.iter()
                .map(|k| sip(black_box(k)))
                .fold(0, u32::wrapping_add)
        })
    });
    group.finish();
}

fn hashing(c: &mut Criterion) {
    let mut rng = Rng(7);
    let short: Vec<String> = (0..KEYS).map(|_| rng.text(3, 14)).collect();
    let long: Vec<String> = (0..KEYS).map(|_| rng.text(20, 60)).collect();
    let ints: Vec<u64> = (0..KEYS).map(|_| rng.next()).collect();
    let arrays: Vec<[u8; 16]> = (0..KEYS)
        .map(|_| (u128::from(rng.next()) << 64 | u128::from(rng.next())).to_le_bytes())
        .collect();
    let text = |k: &String| zil::hash(k.as_str(), HASH_KEY).offset;
    let text_sip = |k: &String| with_siphasher(k.as_bytes());
    compare(c, "short text", &short, text, text_sip);
    compare(c, "long text", &long, text, text_sip);
    compare(
        c,
        "u64",
        &ints,
        |k| zil::hash(k, HASH_KEY).offset,
        // A u64 key hashes its eight little-endian bytes.
        |k| with_siphasher(&k.to_le_bytes()),
    );
    compare(
        c,
        "[u8; 16]",
        &arrays,
        |k| zil::hash(k, HASH_KEY).offset,
        |k| with_siphasher(k),
    );
}

criterion_group!(benches, hashing);
criterion_main!(benches);
