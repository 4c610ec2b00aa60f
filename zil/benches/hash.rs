//! Hashing a probe key (3 to 14 bytes) and looking it up.
//!
//! `zil::hash` streams the key through siphasher's SipHash-1-3. The two
//! one-shot forms beside it hash a whole slice at once; they are kept to
//! show that streaming costs nothing on short keys (on the machine where this
//! was decided, streaming and siphasher's one-shot tied and the hand-written
//! one-shot was about 10% slower), which is why the crate has no SipHash of
//! its own.

use criterion::{black_box, criterion_group, criterion_main, Criterion};
use siphasher::sip128::SipHasher13;

const HASH_KEY: u64 = 12913932095322966823;

/// Keys of every length from 3 to 14 bytes.
fn keys() -> Vec<Vec<u8>> {
    (3..=14)
        .map(|len| (0..len).map(|i| b'a' + (i * 7 % 26) as u8).collect())
        .collect()
}

/// SipHash-1-3 with 128-bit output over a whole slice, written out.
fn sip13_128(k1: u64, input: &[u8]) -> (u64, u64) {
    let mut v = [
        0x736f_6d65_7073_6575u64,
        k1 ^ 0x646f_7261_6e64_6f83,
        0x6c79_6765_6e65_7261,
        k1 ^ 0x7465_6462_7974_6573,
    ];
    fn round(v: &mut [u64; 4]) {
        v[0] = v[0].wrapping_add(v[1]);
        v[1] = v[1].rotate_left(13) ^ v[0];
        v[0] = v[0].rotate_left(32);
        v[2] = v[2].wrapping_add(v[3]);
        v[3] = v[3].rotate_left(16) ^ v[2];
        v[0] = v[0].wrapping_add(v[3]);
        v[3] = v[3].rotate_left(21) ^ v[0];
        v[2] = v[2].wrapping_add(v[1]);
        v[1] = v[1].rotate_left(17) ^ v[2];
        v[2] = v[2].rotate_left(32);
    }
    let compress = |m: u64, v: &mut [u64; 4]| {
        v[3] ^= m;
        round(v);
        v[0] ^= m;
    };
    let mut words = input.chunks_exact(8);
    for word in &mut words {
        compress(u64::from_le_bytes(word.try_into().unwrap()), &mut v);
    }
    let mut last = (input.len() as u64 & 0xff) << 56;
    for (i, &b) in words.remainder().iter().enumerate() {
        last |= u64::from(b) << (8 * i);
    }
    compress(last, &mut v);
    v[2] ^= 0xee;
    round(&mut v);
    round(&mut v);
    round(&mut v);
    let h1 = v[0] ^ v[1] ^ v[2] ^ v[3];
    v[1] ^= 0xdd;
    round(&mut v);
    round(&mut v);
    round(&mut v);
    (h1, v[0] ^ v[1] ^ v[2] ^ v[3])
}

static COLORS: zil::Map<&str, usize> = zil::Map {
    key: 10121458955350035957,
    disps: &[(0, 4), (1, 0)],
    entries: &[
        ("e", 4),
        ("d", 3),
        ("c", 2),
        ("g", 6),
        ("b", 1),
        ("f", 5),
        ("a", 0),
    ],
};

fn hashing(c: &mut Criterion) {
    let keys = keys();
    // The three must agree before their speeds mean anything.
    for key in &keys {
        let h = zil::hash(key.as_slice(), HASH_KEY);
        let (h1, h2) = sip13_128(HASH_KEY, key);
        let lib = SipHasher13::new_with_keys(0, HASH_KEY).hash(key);
        assert_eq!(
            (h.select, h.scale, h.offset),
            ((h1 >> 32) as u32, h1 as u32, h2 as u32)
        );
        assert_eq!((lib.h1, lib.h2), (h1, h2));
    }
    let mut group = c.benchmark_group("hash 3-14 bytes");
    group.bench_function("zil::hash (siphasher, streaming)", |b| {
        b.iter(|| {
            keys.iter()
                .map(|k| zil::hash(black_box(k.as_slice()), HASH_KEY).offset)
                .fold(0, u32::wrapping_add)
        })
    });
    group.bench_function("siphasher one-shot", |b| {
        b.iter(|| {
            keys.iter()
                .map(|k| {
                    SipHasher13::new_with_keys(0, HASH_KEY)
                        .hash(black_box(k))
                        .h2 as u32
                })
                .fold(0, u32::wrapping_add)
        })
    });
    group.bench_function("hand-written one-shot", |b| {
        b.iter(|| {
            keys.iter()
                .map(|k| sip13_128(HASH_KEY, black_box(k)).1 as u32)
                .fold(0, u32::wrapping_add)
        })
    });
    group.finish();
}

fn lookup(c: &mut Criterion) {
    let probes = ["a", "d", "g", "h", "zz"];
    c.bench_function("Map::get, 7 entries", |b| {
        b.iter(|| {
            probes
                .iter()
                .filter(|p| COLORS.get(black_box(**p)).is_some())
                .count()
        })
    });
}

criterion_group!(benches, hashing, lookup);
criterion_main!(benches);
