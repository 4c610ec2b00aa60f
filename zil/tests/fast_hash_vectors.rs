//! The runtime's fast hash against the vectors that the C++ fast hash wrote
//! (data/fast_hash_vectors.txt): every typed key of a line feeds the listed
//! bytes and hashes to the listed word, one-shot and streamed.

use std::collections::BTreeSet;
use std::hash::Hasher;

use zil::fast_hash::{fast_hash, fast_hash_bytes, FastHasher};
use zil::ZilHash;

#[path = "support/hash_input.rs"]
mod hash_input;
#[path = "support/hex.rs"]
mod hex;

use hash_input::input as input_of;
use hex::from_hex;

const VECTORS: &str = include_str!("data/fast_hash_vectors.txt");
const KINDS: [&str; 14] = [
    "text", "bytes", "char", "bool", "i8", "i16", "i32", "i64", "i128", "u8", "u16", "u32", "u64",
    "u128",
];

/// One line of the vector file.
struct Vector<'a> {
    line: &'a str,
    kind: &'a str,
    input: Vec<u8>,
    seed: u64,
    hash: u64,
}

fn parse(line: &str) -> Vector<'_> {
    let fields: Vec<&str> = line.split(' ').collect();
    assert_eq!(fields.len(), 4, "line {line:?} needs four fields");
    Vector {
        line,
        kind: fields[0],
        input: from_hex(fields[1]),
        seed: fields[2].parse().expect("decimal seed"),
        hash: u64::from_str_radix(fields[3], 16).expect("hex hash"),
    }
}

/// The line that lists the kinds the file holds.
const KINDS_WORD: &str = "kinds ";

fn vectors() -> impl Iterator<Item = Vector<'static>> {
    VECTORS
        .lines()
        .filter(|l| !l.is_empty() && !l.starts_with('#') && !l.starts_with(KINDS_WORD))
        .map(parse)
}

/// Checks one typed key against its vector; notes every mismatch.
fn check<T: ZilHash + ?Sized>(v: &Vector<'_>, what: &str, value: &T, failures: &mut Vec<String>) {
    let input = input_of(value);
    if input != v.input {
        failures.push(format!("{}: {what} feeds {input:02x?}", v.line));
    }
    let got = fast_hash(value, v.seed);
    if got != v.hash {
        failures.push(format!("{}: {what} hashes to {got:016x}", v.line));
    }
}

/// The input as a `[u8; N]`, for the lengths an array key is checked at.
fn check_array<const N: usize>(v: &Vector<'_>, failures: &mut Vec<String>) {
    if let Ok(array) = <[u8; N]>::try_from(v.input.as_slice()) {
        check(v, "[u8; N]", &array, failures);
        check(v, "&[u8; N]", &&array, failures);
    }
}

/// The little-endian value of the input, which must be exactly `N` bytes.
fn le<const N: usize>(v: &Vector<'_>) -> [u8; N] {
    <[u8; N]>::try_from(v.input.as_slice())
        .unwrap_or_else(|_| panic!("{}: a {} input has {N} bytes", v.line, v.kind))
}

fn check_line(v: &Vector<'_>, failures: &mut Vec<String>) {
    let got = fast_hash_bytes(&v.input, v.seed);
    if got != v.hash {
        failures.push(format!("{}: fast_hash_bytes gives {got:016x}", v.line));
    }
    match v.kind {
        "text" => {
            let text = String::from_utf8(v.input.clone()).expect("text vectors are UTF-8");
            check(v, "&str", text.as_str(), failures);
            check(v, "&&str", &text.as_str(), failures);
            check(v, "String", &text, failures);
        }
        "bytes" => {
            check(v, "&[u8]", v.input.as_slice(), failures);
            check(v, "Vec<u8>", &v.input, failures);
            check_array::<0>(v, failures);
            check_array::<1>(v, failures);
            check_array::<7>(v, failures);
            check_array::<8>(v, failures);
            check_array::<16>(v, failures);
            check_array::<17>(v, failures);
            check_array::<64>(v, failures);
        }
        "char" => {
            let c = char::from_u32(u32::from_le_bytes(le(v))).expect("scalar values");
            check(v, "char", &c, failures);
        }
        "bool" => {
            let [b] = le::<1>(v);
            assert!(b <= 1, "{}: a bool is 0 or 1", v.line);
            check(v, "bool", &(b == 1), failures);
        }
        "i8" => check(v, "i8", &i8::from_le_bytes(le(v)), failures),
        "i16" => check(v, "i16", &i16::from_le_bytes(le(v)), failures),
        "i32" => check(v, "i32", &i32::from_le_bytes(le(v)), failures),
        "i64" => check(v, "i64", &i64::from_le_bytes(le(v)), failures),
        "i128" => check(v, "i128", &i128::from_le_bytes(le(v)), failures),
        "u8" => check(v, "u8", &u8::from_le_bytes(le(v)), failures),
        "u16" => check(v, "u16", &u16::from_le_bytes(le(v)), failures),
        "u32" => check(v, "u32", &u32::from_le_bytes(le(v)), failures),
        "u64" => check(v, "u64", &u64::from_le_bytes(le(v)), failures),
        "u128" => check(v, "u128", &u128::from_le_bytes(le(v)), failures),
        other => failures.push(format!("{}: unknown kind {other:?}", v.line)),
    }
}

#[test]
fn every_vector_matches() {
    let mut failures = Vec::new();
    let mut kinds = BTreeSet::new();
    let mut seeds = BTreeSet::new();
    let mut lengths = BTreeSet::new();
    for v in vectors() {
        kinds.insert(v.kind);
        seeds.insert(v.seed);
        lengths.insert(v.input.len());
        check_line(&v, &mut failures);
    }
    assert!(
        failures.is_empty(),
        "{} mismatches:\n{}",
        failures.len(),
        failures.join("\n")
    );
    // A file that lost a kind, a seed or a length would pass without
    // checking it; its one kinds line names the kinds the file holds.
    let listed: Vec<&str> = VECTORS
        .lines()
        .filter_map(|l| l.strip_prefix(KINDS_WORD))
        .collect();
    assert_eq!(listed.len(), 1, "one kinds line: {listed:?}");
    let named: BTreeSet<&str> = listed[0].split(' ').collect();
    assert_eq!(named, KINDS.iter().copied().collect(), "kinds named");
    assert_eq!(kinds, named, "kinds present");
    assert_eq!(seeds.len(), 4, "seeds {seeds:?}");
    assert!(
        (0..=64).all(|n| lengths.contains(&n)),
        "every length 0..=64"
    );
    assert!(lengths.iter().any(|&n| n >= 1000), "a long input");
}

/// However the input is split into writes, the streamed hash is the one-shot
/// hash: at every split point into two writes, at two split points into
/// three, and one byte at a time.
#[test]
fn streamed_writes_hash_as_one() {
    let mut failures = Vec::new();
    // Miri takes the short inputs only, which still fold blocks.
    let longest = if cfg!(miri) { 40 } else { 300 };
    for v in vectors().filter(|v| v.kind == "bytes" && v.input.len() <= longest) {
        let x = &v.input;
        let n = x.len();
        let mut splits: Vec<Vec<usize>> = (0..=n).map(|i| vec![i]).collect();
        splits.extend(
            (0..=n)
                .step_by(3)
                .flat_map(|i| (i..=n).step_by(5).map(move |j| vec![i, j])),
        );
        splits.push((1..n).collect());
        for cuts in splits {
            let mut hasher = FastHasher::new(v.seed);
            let mut start = 0;
            for &cut in cuts.iter().chain([n].iter()) {
                hasher.write(&x[start..cut]);
                start = cut;
            }
            if hasher.finish() != v.hash {
                failures.push(format!("{} bytes split at {cuts:?}, seed {}", n, v.seed));
            }
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n"));
}

/// Pairs of inputs built against the shape of the hash: each would hash
/// alike under every seed had the length been XORed into a word that the
/// bytes reach, or had both operands of a fold been keyed with words that
/// differ by a constant. No seed may separate such a pair, so a table of
/// both could never be built.
#[test]
fn built_pairs_differ_under_every_seed_tried() {
    let swapped = |a: u64, b: u64| -> Vec<u8> {
        // The 16-byte input whose words are (a, b): a's halves are bytes
        // 0..4 and 12..16, b's bytes 8..12 and 4..8.
        [a >> 32, b, b >> 32, a]
            .iter()
            .flat_map(|&w| (w as u32).to_le_bytes())
            .collect()
    };
    let (a, b) = (0x0102_0304_0506_0708, 0x1112_1314_1516_1718);
    let c = 0x243F_6A88_85A3_08D3 ^ 0x1319_8A2E_0370_7344;
    let pairs: [(&str, Vec<u8>, Vec<u8>); 3] = [
        ("8 and 9 bytes", 1u64.to_le_bytes().to_vec(), {
            let mut x = vec![0; 9];
            x[0] = 1;
            x
        }),
        (
            "4 and 8 bytes",
            vec![7, 0, 0, 0],
            vec![7, 0, 0, 0, 7, 0, 0, 0],
        ),
        ("swapped words", swapped(a, b), swapped(b ^ c, a ^ c)),
    ];
    for (what, x, y) in &pairs {
        assert_ne!(x, y);
        for i in 0..1000u64 {
            let seed = i.wrapping_mul(0x9E37_79B9_7F4A_7C15);
            assert_ne!(
                fast_hash_bytes(x, seed),
                fast_hash_bytes(y, seed),
                "{what} under seed {seed}"
            );
        }
    }
}

/// What a table takes from the hash: over structured key sets no two keys
/// share all 64 bits, and the bucket loads (high half, multiply-shift onto
/// n / 5 buckets) and slot loads (low half onto n slots) spread as a random
/// function's do: chi-square over degrees of freedom within 0.9 to 1.1
/// (the spread of a random function is about 0.01 here).
#[test]
#[cfg_attr(miri, ignore = "a million hashes; the vectors pin the arithmetic")]
fn structured_keys_spread_like_random_ones() {
    const N: usize = 100_000;
    let sets: [(&str, Vec<Vec<u8>>); 5] = [
        (
            "sequential u64",
            (0..N as u64).map(|i| i.to_le_bytes().to_vec()).collect(),
        ),
        (
            "u64 << 32",
            (0..N as u64)
                .map(|i| (i << 32).to_le_bytes().to_vec())
                .collect(),
        ),
        (
            "sequential u128",
            (0..N as u128).map(|i| i.to_le_bytes().to_vec()).collect(),
        ),
        (
            "key_N",
            (0..N).map(|i| format!("key_{i}").into_bytes()).collect(),
        ),
        (
            "40-byte prefix, last 8 differ",
            (0..N as u64)
                .map(|i| [&[b'p'; 40][..], &i.to_le_bytes()].concat())
                .collect(),
        ),
    ];
    let chi = |counts: &[u32]| {
        let e = N as f64 / counts.len() as f64;
        let sum: f64 = counts.iter().map(|&c| (f64::from(c) - e).powi(2) / e).sum();
        sum / (counts.len() - 1) as f64
    };
    let reduce = |x: u64, n: usize| (((x & 0xFFFF_FFFF) * n as u64) >> 32) as usize;
    for (what, keys) in &sets {
        for seed in [0, 12913932095322966823] {
            let mut hashes: Vec<u64> = keys.iter().map(|k| fast_hash_bytes(k, seed)).collect();
            let (mut buckets, mut slots) = (vec![0u32; N / 5], vec![0u32; N]);
            for &h in &hashes {
                buckets[reduce(h >> 32, N / 5)] += 1;
                slots[reduce(h, N)] += 1;
            }
            let (b, s) = (chi(&buckets), chi(&slots));
            assert!((0.9..1.1).contains(&b), "{what}, seed {seed}: buckets {b}");
            assert!((0.9..1.1).contains(&s), "{what}, seed {seed}: slots {s}");
            hashes.sort_unstable();
            hashes.dedup();
            assert_eq!(hashes.len(), N, "{what}, seed {seed}: equal hashes");
        }
    }
}
