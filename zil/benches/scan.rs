//! The curve that sets the small-table threshold: ns per lookup of the hash
//! path against the scan of every key, for tables of 1 to 32 keys of the
//! lookup benchmark's four kinds (text of 3–14 bytes, text of 20–60 bytes,
//! `u64`, `[u8; 16]`), on streams of 1 000 000 probes drawn at random with
//! replacement: hits, misses and a 50/50 mix.
//!
//! Both paths are timed on the same `static` tables (benches/data/
//! scan_tables.rs, written by scan_tables.py), through the hidden methods
//! that force one path whatever the size, so that the compiler sees the
//! table's length as a constant on both, as it does for a user's lookup.
//! The probes are owned copies of the table's keys followed by 1 000
//! misses of the same shape, made once per table; a stream is an array of
//! indices into them, drawn with the project's SplitMix64 before anything is
//! timed. The contenders of a case take turns, one walk of the stream each,
//! round after round (`ZIL_SCAN_ROUNDS`, default 9), and the median of the
//! rounds is printed:
//!
//!     cargo bench -p zil-maps --bench scan
//!
//! Each table is timed twice: as a `static` that the lookup names, and
//! through an opaque reference (a function that takes any table), where
//! neither its length nor its keys are known to the compiler. Beside the two
//! paths, the fast table of the same entries (`#![fast]`) takes its turn
//! too, through its own lookup (`get`, which also reads the value where the
//! two paths give a position).
//!
//! Output: one line per case, `kind size table stream hash-ns scan-ns
//! fast-ns scan/hash scan/fast spread`, tab separated; the ratios are the
//! medians of the ratios within a round, `spread` the largest interquartile
//! range of the three times over the rounds, over its median.

use std::time::Instant;

use criterion::black_box;

include!("data/scan_tables.rs");

#[path = "../tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

impl Rng {
    fn text(&mut self, alphabet: &[u8], min: usize, max: usize) -> String {
        let len = min + self.below(max - min + 1);
        (0..len)
            .map(|_| char::from(alphabet[self.below(alphabet.len())]))
            .collect()
    }
}

/// A key kind: the owned probe of a key, and a probe of the same shape
/// drawn at random.
trait Kind {
    const NAME: &'static str;
    type Key: PartialEq + 'static;
    type Probe;
    fn probe(key: &Self::Key) -> Self::Probe;
    fn draw(rng: &mut Rng) -> Self::Probe;
}

struct ShortText;
struct LongText;
struct U64;
struct Bytes16;

// The alphabets of scan_tables.py.
const SHORT: &[u8] = b"abcdefghijklmnopqrstuvwxyz0123456789_";
const LONG: &[u8] = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._";

impl Kind for ShortText {
    const NAME: &'static str = "short text";
    type Key = &'static str;
    type Probe = String;
    fn probe(key: &&'static str) -> String {
        String::from(*key)
    }
    fn draw(rng: &mut Rng) -> String {
        rng.text(SHORT, 3, 14)
    }
}

impl Kind for LongText {
    const NAME: &'static str = "long text";
    type Key = &'static str;
    type Probe = String;
    fn probe(key: &&'static str) -> String {
        String::from(*key)
    }
    fn draw(rng: &mut Rng) -> String {
        rng.text(LONG, 20, 60)
    }
}

impl Kind for U64 {
    const NAME: &'static str = "u64";
    type Key = u64;
    type Probe = u64;
    fn probe(key: &u64) -> u64 {
        *key
    }
    fn draw(rng: &mut Rng) -> u64 {
        rng.next()
    }
}

impl Kind for Bytes16 {
    const NAME: &'static str = "[u8; 16]";
    type Key = [u8; 16];
    type Probe = [u8; 16];
    fn probe(key: &[u8; 16]) -> [u8; 16] {
        *key
    }
    fn draw(rng: &mut Rng) -> [u8; 16] {
        let mut key = [0; 16];
        for byte in &mut key {
            *byte = 0x20 + rng.below(0x5F) as u8;
        }
        key
    }
}

/// Probes per stream.
const STREAM: usize = 1_000_000;

/// Misses in a table's pool of probes.
const MISSES: usize = 1000;

/// Every key as an owned probe, then `MISSES` probes of the same shape that
/// no key equals.
fn pool<K: Kind>(rng: &mut Rng, keys: &[&K::Key]) -> Vec<K::Probe>
where
    K::Probe: PartialEq<K::Key>,
{
    let mut probes: Vec<_> = keys.iter().map(|k| K::probe(k)).collect();
    while probes.len() < keys.len() + MISSES {
        let probe = K::draw(rng);
        if !keys.iter().any(|k| probe == **k) {
            probes.push(probe);
        }
    }
    probes
}

/// The three streams over a pool whose first `keys` probes are hits:
/// indices drawn at random with replacement from the hits, from the misses,
/// and from either with even odds.
fn streams(rng: &mut Rng, keys: usize) -> [(&'static str, Vec<u32>); 3] {
    let mut draw = |hit_odds: u64| -> Vec<u32> {
        (0..STREAM)
            .map(|_| {
                let index = if rng.next() % 2 < hit_odds {
                    rng.below(keys)
                } else {
                    keys + rng.below(MISSES)
                };
                index as u32
            })
            .collect()
    };
    // Odds out of two: always, never, one in two.
    [("hits", draw(2)), ("misses", draw(0)), ("mixed", draw(1))]
}

/// ns per probe of one walk of `stream`, after an untimed walk of a quarter
/// of it.
fn time_walk(walk: &dyn Fn(&[u32]) -> usize, stream: &[u32]) -> f64 {
    black_box(walk(&stream[..stream.len() / 4]));
    let started = Instant::now();
    black_box(walk(stream));
    started.elapsed().as_nanos() as f64 / stream.len() as f64
}

fn median(mut xs: Vec<f64>) -> f64 {
    xs.sort_by(|a, b| a.partial_cmp(b).unwrap());
    xs[xs.len() / 2]
}

/// The interquartile range of `xs` over its median (the range, for fewer
/// than four values).
fn spread(mut xs: Vec<f64>) -> f64 {
    xs.sort_by(|a, b| a.partial_cmp(b).unwrap());
    let n = xs.len();
    let (low, high) = if n >= 4 {
        (xs[n / 4], xs[(3 * n) / 4])
    } else {
        (xs[0], xs[n - 1])
    };
    (high - low) / xs[n / 2]
}

/// The three walks of a table: the hash path, the scan, the fast table.
struct Walks<'a> {
    hash: &'a dyn Fn(&[u32]) -> usize,
    scan: &'a dyn Fn(&[u32]) -> usize,
    fast: &'a dyn Fn(&[u32]) -> usize,
}

/// The median of the ratios `a[i] / b[i]`.
fn median_ratio(a: &[f64], b: &[f64]) -> f64 {
    median(a.iter().zip(b).map(|(a, b)| a / b).collect())
}

/// Times the three walks in turn on every stream and prints the medians.
fn run(
    rounds: usize,
    name: &str,
    size: usize,
    table: &str,
    streams: &[(&str, Vec<u32>)],
    walks: Walks,
) {
    for (stream_name, stream) in streams {
        let (mut hashed, mut scanned, mut fast) = (Vec::new(), Vec::new(), Vec::new());
        // One round of warm-up for the clocks, then the timed rounds.
        for round in 0..rounds + 1 {
            let h = time_walk(walks.hash, stream);
            let s = time_walk(walks.scan, stream);
            let f = time_walk(walks.fast, stream);
            if round > 0 {
                hashed.push(h);
                scanned.push(s);
                fast.push(f);
            }
        }
        let by_hash = median_ratio(&scanned, &hashed);
        let by_fast = median_ratio(&scanned, &fast);
        let noise = [&hashed, &scanned, &fast]
            .iter()
            .map(|times| spread(times.to_vec()))
            .fold(0.0, f64::max);
        let case = format!("{name}\t{size}\t{table}\t{stream_name}");
        println!(
            "{case}\t{:.2}\t{:.2}\t{:.2}\t{by_hash:.2}\t{by_fast:.2}\t{:.0}%",
            median(hashed),
            median(scanned),
            median(fast),
            100.0 * noise
        );
    }
}

/// One table: every stream, both paths and the fast table; each walk folds
/// the answers so that no lookup can be left out.
macro_rules! case {
    ($rounds:ident, $kind:ident, $table:ident, $fast:ident) => {{
        let keys: Vec<_> = $table.keys().collect();
        let mut rng = Rng(0x5CA9 + keys.len() as u64);
        let probes = pool::<$kind>(&mut rng, &keys);
        for (index, probe) in probes.iter().enumerate() {
            // `keys` are in the order of the table's entries.
            let expected = (index < keys.len()).then_some(index);
            assert_eq!($table.__hashed_position(probe), expected);
            assert_eq!($table.__scanned_position(probe), expected);
            assert_eq!($fast.get(probe), $table.get(probe));
        }
        let streams = streams(&mut rng, keys.len());
        let fold = |stream: &[u32], hashed: bool| {
            stream.iter().fold(0usize, |total, &index| {
                let probe = black_box(&probes[index as usize]);
                let found = if hashed {
                    $table.__hashed_position(probe)
                } else {
                    $table.__scanned_position(probe)
                };
                total.wrapping_add(found.unwrap_or(usize::MAX))
            })
        };
        // The fast table answers with the entry's value, its input position.
        let fast = |stream: &[u32], opaque: bool| {
            let table = if opaque { black_box(&$fast) } else { &$fast };
            stream.iter().fold(0usize, |total, &index| {
                let probe = black_box(&probes[index as usize]);
                let found = table.get(probe).map(|&v| v as usize);
                total.wrapping_add(found.unwrap_or(usize::MAX))
            })
        };
        // The same through a reference the compiler cannot see through, as
        // in a function that takes any table: lengths and keys unknown.
        let opaque = |stream: &[u32], hashed: bool| {
            let table = black_box(&$table);
            stream.iter().fold(0usize, |total, &index| {
                let probe = black_box(&probes[index as usize]);
                let found = if hashed {
                    table.__hashed_position(probe)
                } else {
                    table.__scanned_position(probe)
                };
                total.wrapping_add(found.unwrap_or(usize::MAX))
            })
        };
        let name = <$kind as Kind>::NAME;
        run(
            $rounds,
            name,
            $table.len(),
            "static",
            &streams,
            Walks {
                hash: &|s| fold(s, true),
                scan: &|s| fold(s, false),
                fast: &|s| fast(s, false),
            },
        );
        run(
            $rounds,
            name,
            $table.len(),
            "opaque",
            &streams,
            Walks {
                hash: &|s| opaque(s, true),
                scan: &|s| opaque(s, false),
                fast: &|s| fast(s, true),
            },
        );
    }};
}

fn main() {
    let rounds: usize = std::env::var("ZIL_SCAN_ROUNDS")
        .map(|r| r.parse().expect("ZIL_SCAN_ROUNDS must be a number"))
        .unwrap_or(9);
    println!("kind\tsize\ttable\tstream\thash-ns\tscan-ns\tfast-ns\tscan/hash\tscan/fast\tspread");
    all_cases!(rounds);
}
