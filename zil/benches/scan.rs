//! The curve that sets the small-table threshold: ns per lookup of the hash
//! path against the scan of every key, for tables of 1 to 32 keys of three
//! kinds (text of 3–14 bytes, `u64`, `[u8; 16]`), hits and misses.
//!
//! Both paths are timed on the same `static` tables (benches/data/
//! scan_tables.rs, written by scan_tables.py), through the hidden methods
//! that force one path whatever the size, so that the compiler sees the
//! table's length as a constant on both, as it does for a user's lookup.
//! The contenders of a case take turns for a few milliseconds each, round
//! after round (`ZIL_SCAN_ROUNDS`, default 9), and the median of the rounds
//! is printed:
//!
//!     cargo bench -p zil-maps --bench scan
//!
//! Each table is timed twice: as a `static` that the lookup names, and
//! through an opaque reference (a function that takes any table), where
//! neither its length nor its keys are known to the compiler.
//!
//! Output: one line per case, `kind size table stream hash-ns scan-ns`, tab
//! separated.

use std::time::{Duration, Instant};

use criterion::black_box;

include!("data/scan_tables.rs");

#[path = "../tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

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
struct U64;
struct Bytes16;

impl Kind for ShortText {
    const NAME: &'static str = "short text";
    type Key = &'static str;
    type Probe = String;
    fn probe(key: &&'static str) -> String {
        String::from(*key)
    }
    fn draw(rng: &mut Rng) -> String {
        const SHORT: &[u8] = b"abcdefghijklmnopqrstuvwxyz0123456789_";
        let len = 3 + rng.below(12);
        (0..len)
            .map(|_| char::from(SHORT[rng.below(SHORT.len())]))
            .collect()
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

/// Every key as an owned probe, shuffled and repeated up to 1 000 probes,
/// and as many probes of the same shape that no key equals.
fn streams<K: Kind>(keys: &[&K::Key]) -> (Vec<K::Probe>, Vec<K::Probe>)
where
    K::Probe: PartialEq<K::Key>,
{
    let mut rng = Rng(keys.len() as u64);
    let mut hits: Vec<_> = keys
        .iter()
        .cycle()
        .take(1000)
        .map(|k| K::probe(k))
        .collect();
    for i in (1..hits.len()).rev() {
        hits.swap(i, rng.below(i + 1));
    }
    let mut misses = Vec::with_capacity(1000);
    while misses.len() < 1000 {
        let probe = K::draw(&mut rng);
        if !keys.iter().any(|k| probe == **k) {
            misses.push(probe);
        }
    }
    (hits, misses)
}

const ROUND_TIME: Duration = Duration::from_millis(3);

/// ns per probe of `walk` over a stream of `probes`, timed for `ROUND_TIME`
/// after one untimed walk.
fn time_walks(walk: &dyn Fn() -> usize, probes: usize) -> f64 {
    black_box(walk());
    let started = Instant::now();
    let mut walks = 0u32;
    while walks == 0 || started.elapsed() < ROUND_TIME {
        black_box(walk());
        walks += 1;
    }
    started.elapsed().as_nanos() as f64 / (f64::from(walks) * probes as f64)
}

fn median(mut xs: Vec<f64>) -> f64 {
    xs.sort_by(|a, b| a.partial_cmp(b).unwrap());
    xs[xs.len() / 2]
}

/// Times the two paths in turn on both streams and prints the medians.
fn run(
    rounds: usize,
    name: &str,
    size: usize,
    table: &str,
    contenders: [(&str, &dyn Fn() -> usize); 4],
) {
    let mut times: [Vec<f64>; 4] = Default::default();
    for round in 0..rounds + 1 {
        for (i, (_, walk)) in contenders.iter().enumerate() {
            let ns = time_walks(*walk, 1000);
            if round > 0 {
                times[i].push(ns);
            }
        }
    }
    let [h_hash, h_scan, m_hash, m_scan] = times.map(median);
    println!("{name}\t{size}\t{table}\thits\t{h_hash:.2}\t{h_scan:.2}");
    println!("{name}\t{size}\t{table}\tmisses\t{m_hash:.2}\t{m_scan:.2}");
}

/// One table: both streams, both paths; each walk folds the answers so that
/// no lookup can be left out.
macro_rules! case {
    ($rounds:ident, $kind:ident, $table:ident) => {{
        let keys: Vec<_> = $table.keys().collect();
        let (hits, misses) = streams::<$kind>(&keys);
        for probe in &hits {
            assert_eq!(
                $table.__hashed_position(probe),
                $table.__scanned_position(probe)
            );
        }
        for probe in &misses {
            assert_eq!($table.__hashed_position(probe), None);
            assert_eq!($table.__scanned_position(probe), None);
        }
        let fold = |stream: &[<$kind as Kind>::Probe], hashed: bool| {
            stream.iter().fold(0usize, |total, probe| {
                let probe = black_box(probe);
                let found = if hashed {
                    $table.__hashed_position(probe)
                } else {
                    $table.__scanned_position(probe)
                };
                total.wrapping_add(found.unwrap_or(usize::MAX))
            })
        };
        // The same through a reference the compiler cannot see through, as
        // in a function that takes any table: lengths and keys unknown.
        let opaque = |stream: &[<$kind as Kind>::Probe], hashed: bool| {
            let table = black_box(&$table);
            stream.iter().fold(0usize, |total, probe| {
                let probe = black_box(probe);
                let found = if hashed {
                    table.__hashed_position(probe)
                } else {
                    table.__scanned_position(probe)
                };
                total.wrapping_add(found.unwrap_or(usize::MAX))
            })
        };
        run(
            $rounds,
            <$kind as Kind>::NAME,
            $table.len(),
            "static",
            [
                ("hash", &|| fold(&hits, true)),
                ("scan", &|| fold(&hits, false)),
                ("hash", &|| fold(&misses, true)),
                ("scan", &|| fold(&misses, false)),
            ],
        );
        run(
            $rounds,
            <$kind as Kind>::NAME,
            $table.len(),
            "opaque",
            [
                ("hash", &|| opaque(&hits, true)),
                ("scan", &|| opaque(&hits, false)),
                ("hash", &|| opaque(&misses, true)),
                ("scan", &|| opaque(&misses, false)),
            ],
        );
    }};
}

fn main() {
    let rounds: usize = std::env::var("ZIL_SCAN_ROUNDS")
        .map(|r| r.parse().expect("ZIL_SCAN_ROUNDS must be a number"))
        .unwrap_or(9);
    println!("kind\tsize\ttable\tstream\thash-ns\tscan-ns");
    all_cases!(rounds);
}
