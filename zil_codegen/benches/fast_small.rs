//! Small fast tables (1 to 32 keys): ns per lookup of the ways a small
//! table could answer, side by side, to choose the fast tables' small-table
//! path and its threshold:
//!
//! - `hashed`: the fast tables' lookup before the small-table path (hash,
//!   one pilot, the slot, then the key compared lengths first; the
//!   generator's tables of up to 12 keys are seed-only now, and for them
//!   `hashed` takes the direct slot, as `seeded` does);
//! - `scan`: every key compared in turn, the first equal one returned (a
//!   branch on every key);
//! - `masked`: every key compared with no early exit, the answer selected
//!   from the comparisons (text: the lengths of every key first, bytes only
//!   for the keys of the probe's length);
//! - `seeded`: a table whose seed alone places every key,
//!   slot = ((h >> 32) * n) >> 32, no pilot read (up to 16 keys; its own
//!   SplitMix64 seed, where the generator's seed-only tables of up to 12
//!   keys take the key stream's);
//! - `hashed-eq`: `hashed` with the fixed-width keys' compare written
//!   without branches;
//! - `zil`: `zil::fast::FastMap::get` as it is now.
//!
//! Four key kinds, those of the lookup suite: text of 3–14 and 20–60 bytes,
//! `u64`, `[u8; 16]`. The tables are `static` fast tables
//! (data/fast_small_tables.rs, written by examples/fast_small_tables.rs),
//! named by each walk, so that their seed, lengths and entries are
//! constants as in a user's table. Streams of 1 000 000 probes drawn at
//! random with replacement (hits, misses, and a 50/50 mix) from the keys as
//! owned probes and 1 000 misses of the same shape, laid out before
//! anything is timed. The candidates take turns, one walk of the stream
//! each, round after round (`ZIL_SMALL_ROUNDS`, default 7); the median is
//! printed:
//!
//!     cargo bench -p zil_codegen --bench fast_small
//!
//! `ZIL_SMALL_KIND` (a kind's first word, e.g. `u64`), `ZIL_SMALL_SIZE`,
//! `ZIL_SMALL_STREAM` and `ZIL_SMALL_ONLY` (a candidate, or `none`) keep
//! one kind, size, stream or candidate: under callgrind, with 0 rounds, the
//! instructions of one candidate less those of `none`, over the 1 250 000
//! lookups of its one walk (and the quarter before it), are its count per
//! lookup.
//!
//! Output: one line per table and stream, tab separated: kind, size,
//! stream, then the median ns of each candidate (`-` where it does not
//! apply), then the spread (largest interquartile range over its median).

use std::time::Instant;

use criterion::black_box;
use zil::fast::FastMap;
use zil::{ZilBorrow, ZilHash};

include!("data/fast_small_tables.rs");

#[path = "../../zil/tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

#[path = "../../zil/tests/support/hash_input.rs"]
mod hash_input;
use hash_input::input;

const STREAM: usize = 1_000_000;
const MISSES: usize = 1000;

const PILOT_MUL: u64 = 0x9E37_79B9_7F4A_7C15;
const SLOT_MUL: u64 = 0x94D0_49BB_1331_11EB;

impl Rng {
    fn text(&mut self, alphabet: &[u8], min: usize, max: usize) -> &'static str {
        let len = min + self.below(max - min + 1);
        let s: String = (0..len)
            .map(|_| char::from(alphabet[self.below(alphabet.len())]))
            .collect();
        Box::leak(s.into_boxed_str())
    }
}

const SHORT: &[u8] = b"abcdefghijklmnopqrstuvwxyz0123456789_";
const LONG: &[u8] = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._";

/// A key kind: its keys, their owned probes, and the branch-free compares.
trait Kind {
    const NAME: &'static str;
    type Key: ZilHash + ZilBorrow<Self::Probe> + Copy + PartialEq + 'static;
    type Probe: ZilHash + 'static;
    fn draw(rng: &mut Rng) -> Self::Key;
    fn probe(key: &Self::Key) -> Self::Probe;
    /// `masked`: the position of the key equal to `probe`, or `usize::MAX`.
    fn masked<V>(entries: &[(Self::Key, V)], probe: &Self::Probe) -> usize;
    /// `hashed-eq`'s compare, or `None` where it is `zil_eq`.
    fn eq_free(key: &Self::Key, probe: &Self::Probe) -> bool {
        key.zil_eq(probe)
    }
}

/// The position of the first entry whose bit is set in `mask`.
#[inline(always)]
fn select(mask: u64) -> usize {
    let i = mask.trailing_zeros() as usize;
    if mask == 0 {
        usize::MAX
    } else {
        i
    }
}

/// Text: a mask of the keys of the probe's length, then the bytes of
/// those alone.
#[inline(always)]
fn masked_text<V>(entries: &[(&'static str, V)], probe: &str) -> usize {
    let len = probe.len();
    let mut mask = 0u64;
    for (i, (k, _)) in entries.iter().enumerate() {
        mask |= u64::from(k.len() == len) << i;
    }
    while mask != 0 {
        let i = mask.trailing_zeros() as usize;
        if entries[i].0.zil_eq(probe) {
            return i;
        }
        mask &= mask - 1;
    }
    usize::MAX
}

struct ShortText;
struct LongText;
struct U64;
struct Bytes16;

impl Kind for ShortText {
    const NAME: &'static str = "short text";
    type Key = &'static str;
    type Probe = String;
    fn draw(rng: &mut Rng) -> &'static str {
        rng.text(SHORT, 3, 14)
    }
    fn probe(key: &&'static str) -> String {
        String::from(*key)
    }
    #[inline(always)]
    fn masked<V>(entries: &[(&'static str, V)], probe: &String) -> usize {
        masked_text(entries, probe)
    }
}

impl Kind for LongText {
    const NAME: &'static str = "long text";
    type Key = &'static str;
    type Probe = String;
    fn draw(rng: &mut Rng) -> &'static str {
        rng.text(LONG, 20, 60)
    }
    fn probe(key: &&'static str) -> String {
        String::from(*key)
    }
    #[inline(always)]
    fn masked<V>(entries: &[(&'static str, V)], probe: &String) -> usize {
        masked_text(entries, probe)
    }
}

impl Kind for U64 {
    const NAME: &'static str = "u64";
    type Key = u64;
    type Probe = u64;
    fn draw(rng: &mut Rng) -> u64 {
        rng.next()
    }
    fn probe(key: &u64) -> u64 {
        *key
    }
    #[inline(always)]
    fn masked<V>(entries: &[(u64, V)], probe: &u64) -> usize {
        let mut mask = 0u64;
        for (i, (k, _)) in entries.iter().enumerate() {
            mask |= u64::from(*k == *probe) << i;
        }
        select(mask)
    }
    #[inline(always)]
    fn eq_free(key: &u64, probe: &u64) -> bool {
        key == probe
    }
}

#[inline(always)]
fn halves(x: &[u8; 16]) -> (u64, u64) {
    let mut lo = [0; 8];
    let mut hi = [0; 8];
    lo.copy_from_slice(&x[..8]);
    hi.copy_from_slice(&x[8..]);
    (u64::from_le_bytes(lo), u64::from_le_bytes(hi))
}

impl Kind for Bytes16 {
    const NAME: &'static str = "[u8; 16]";
    type Key = [u8; 16];
    type Probe = [u8; 16];
    fn draw(rng: &mut Rng) -> [u8; 16] {
        let mut key = [0; 16];
        for byte in &mut key {
            *byte = 0x20 + rng.below(0x5F) as u8;
        }
        key
    }
    fn probe(key: &[u8; 16]) -> [u8; 16] {
        *key
    }
    #[inline(always)]
    fn masked<V>(entries: &[([u8; 16], V)], probe: &[u8; 16]) -> usize {
        let (p0, p1) = halves(probe);
        let mut mask = 0u64;
        for (i, (k, _)) in entries.iter().enumerate() {
            let (k0, k1) = halves(k);
            mask |= u64::from((k0 ^ p0) | (k1 ^ p1) == 0) << i;
        }
        select(mask)
    }
    #[inline(always)]
    fn eq_free(key: &[u8; 16], probe: &[u8; 16]) -> bool {
        let (k0, k1) = halves(key);
        let (p0, p1) = halves(probe);
        (k0 ^ p0) | (k1 ^ p1) == 0
    }
}

/// The fast tables' slot arithmetic as `zil::fast` had it before the
/// small-table path.
#[inline(always)]
fn hashed_slot(h: u64, pilots: &[u32], n: usize) -> Option<usize> {
    if pilots.is_empty() {
        // A seed-only table (the generator's up to 12 keys): the direct slot.
        return (n != 0).then_some(((h >> 32).wrapping_mul(n as u64) >> 32) as usize);
    }
    let buckets = pilots.len() as u64;
    let pilot = *pilots.get(((h >> 32).wrapping_mul(buckets) >> 32) as usize)?;
    let x = (h ^ u64::from(pilot >> 6).wrapping_mul(PILOT_MUL)).wrapping_mul(SLOT_MUL);
    let n = n as u64;
    let slot = ((x >> 32).wrapping_mul(n) >> 32) + u64::from(pilot & 63);
    Some((if slot >= n { slot - n } else { slot }) as usize)
}

type Table<K> = FastMap<<K as Kind>::Key, u32>;

/// `hashed`: the lookup as `FastMap::get` did it before the small-table
/// path.
#[inline(always)]
fn hashed<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    let h = p.zil_fast_hash(t.seed);
    let slot = hashed_slot(h, t.pilots, t.entries.len())?;
    let (k, v) = t.entries.get(slot)?;
    k.zil_eq(p).then_some(*v)
}

/// `hashed-eq`: the same with the fixed-width keys' compare written
/// without branches and the entry read before the compare.
#[inline(always)]
fn hashed_eq<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    let h = p.zil_fast_hash(t.seed);
    let slot = hashed_slot(h, t.pilots, t.entries.len())?;
    let (k, v) = t.entries.get(slot)?;
    let v = *v;
    K::eq_free(k, p).then_some(v)
}

/// `zil`: `zil::fast::FastMap::get` itself.
#[inline(always)]
fn zil<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    t.get(p).copied()
}

#[inline(always)]
fn scan<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    t.entries.iter().find(|(k, _)| k.zil_eq(p)).map(|e| e.1)
}

#[inline(always)]
fn masked<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    let i = K::masked(t.entries, p);
    t.entries.get(i).map(|e| e.1)
}

/// `seeded`: a table without pilots, slot = ((h >> 32) * n) >> 32.
#[inline(always)]
fn seeded<K: Kind>(t: &Table<K>, p: &K::Probe) -> Option<u32> {
    let n = t.entries.len() as u64;
    let slot = ((p.zil_fast_hash(t.seed) >> 32).wrapping_mul(n) >> 32) as usize;
    let (k, v) = t.entries.get(slot)?;
    k.zil_eq(p).then_some(*v)
}

fn median(mut xs: Vec<f64>) -> f64 {
    xs.sort_by(|a, b| a.partial_cmp(b).unwrap());
    xs[xs.len() / 2]
}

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

type Walk<'a> = Box<dyn Fn(&[u32]) -> u32 + 'a>;

/// ns per probe of one walk, after an untimed walk of a quarter.
fn time_walk(walk: &Walk<'_>, stream: &[u32]) -> f64 {
    black_box(walk(&stream[..stream.len() / 4]));
    let started = Instant::now();
    black_box(walk(stream));
    started.elapsed().as_nanos() as f64 / stream.len() as f64
}

const CANDIDATES: [&str; 6] = ["hashed", "scan", "masked", "seeded", "hashed-eq", "zil"];

/// The table's keys as owned probes (in slot order), then `MISSES` probes
/// of the same shape that no key equals.
fn pool<K: Kind>(rng: &mut Rng, t: &Table<K>) -> Vec<K::Probe> {
    let mut seen: std::collections::HashSet<Vec<u8>> =
        t.entries.iter().map(|(k, _)| input(k)).collect();
    let mut probes: Vec<K::Probe> = t.entries.iter().map(|(k, _)| K::probe(k)).collect();
    while probes.len() < t.entries.len() + MISSES {
        let k = K::draw(rng);
        if seen.insert(input(&k)) {
            probes.push(K::probe(&k));
        }
    }
    probes
}

/// The three streams over a pool whose first `n` probes are hits.
fn streams(rng: &mut Rng, n: usize) -> [(&'static str, Vec<u32>); 3] {
    let mut draw = |hit_odds: u64| -> Vec<u32> {
        (0..STREAM)
            .map(|_| {
                let index = if rng.next() % 2 < hit_odds {
                    rng.below(n)
                } else {
                    n + rng.below(MISSES)
                };
                index as u32
            })
            .collect()
    };
    [("hits", draw(2)), ("misses", draw(0)), ("mixed", draw(1))]
}

/// Every candidate on every stream, in turns; one line per stream.
fn run(
    rounds: usize,
    name: &str,
    n: usize,
    streams: &[(&str, Vec<u32>)],
    walks: &[Option<Walk<'_>>],
) {
    let only = |var: &str, name: &str| std::env::var(var).map_or(true, |o| o == name);
    for (stream_name, stream) in streams {
        if !only("ZIL_SMALL_STREAM", stream_name) {
            continue;
        }
        let mut times: Vec<Vec<f64>> = vec![Vec::new(); walks.len()];
        for round in 0..=rounds {
            for (w, walk) in walks.iter().enumerate() {
                if !only("ZIL_SMALL_ONLY", CANDIDATES[w]) {
                    continue;
                }
                if let Some(walk) = walk {
                    let t = time_walk(walk, stream);
                    if round > 0 {
                        times[w].push(t);
                    }
                }
            }
        }
        let mut line = format!("{name}\t{n}\t{stream_name}");
        let mut noise: f64 = 0.0;
        for t in &times {
            if t.is_empty() {
                line.push_str("\t-");
            } else {
                noise = noise.max(spread(t.clone()));
                line.push_str(&format!("\t{:.2}", median(t.clone())));
            }
        }
        println!("{line}\t{:.0}%", 100.0 * noise);
    }
}

/// One table (and its seed-only form, if any): the candidates checked
/// against each other on every probe, then timed. Each walk names the
/// `static` table itself, so that its seed and lengths are constants.
macro_rules! case {
    ($rounds:ident, $rng:ident, $kind:ty, $table:ident $(, $seeded:ident)?) => {{
        let probes = pool::<$kind>(&mut $rng, &$table);
        let n = $table.len();
        let size_wanted = std::env::var("ZIL_SMALL_SIZE").map_or(true, |s| s == n.to_string());
        for (i, p) in probes.iter().enumerate() {
            let expected = $table.entries.get(i).map(|e| e.1);
            assert_eq!(hashed::<$kind>(&$table, p), expected);
            assert_eq!(hashed_eq::<$kind>(&$table, p), expected);
            assert_eq!(zil::<$kind>(&$table, p), expected);
            assert_eq!(scan::<$kind>(&$table, p), expected);
            assert_eq!(masked::<$kind>(&$table, p), expected);
            $(assert_eq!(seeded::<$kind>(&$seeded, p), expected);)?
        }
        let fold = |stream: &[u32], f: &dyn Fn(&<$kind as Kind>::Probe) -> Option<u32>| {
            stream.iter().fold(0u32, |total, &index| {
                total.wrapping_add(f(black_box(&probes[index as usize])).unwrap_or(u32::MAX))
            })
        };
        #[allow(unused_mut)]
        let mut walks: Vec<Option<Walk<'_>>> = vec![
            Some(Box::new(|s: &[u32]| fold(s, &|p| hashed::<$kind>(&$table, p)))),
            Some(Box::new(|s: &[u32]| fold(s, &|p| scan::<$kind>(&$table, p)))),
            Some(Box::new(|s: &[u32]| fold(s, &|p| masked::<$kind>(&$table, p)))),
            None,
            Some(Box::new(|s: &[u32]| fold(s, &|p| hashed_eq::<$kind>(&$table, p)))),
            Some(Box::new(|s: &[u32]| fold(s, &|p| zil::<$kind>(&$table, p)))),
        ];
        $(walks[3] = Some(Box::new(|s: &[u32]| fold(s, &|p| seeded::<$kind>(&$seeded, p))));)?
        let streams = streams(&mut $rng, n);
        if size_wanted {
            run($rounds, <$kind as Kind>::NAME, n, &streams, &walks);
        }
    }};
}

fn main() {
    let rounds: usize = std::env::var("ZIL_SMALL_ROUNDS")
        .map(|r| r.parse().expect("ZIL_SMALL_ROUNDS must be a number"))
        .unwrap_or(7);
    let only = std::env::var("ZIL_SMALL_KIND").ok();
    println!("kind\tsize\tstream\t{}\tspread", CANDIDATES.join("\t"));
    let mut rng = Rng(0x5A11);
    let wanted = |name: &str| only.as_deref().map_or(true, |o| name.starts_with(o));
    if wanted(ShortText::NAME) {
        case!(rounds, rng, ShortText, SHORT_1, SHORT_1_SEEDED);
        case!(rounds, rng, ShortText, SHORT_2, SHORT_2_SEEDED);
        case!(rounds, rng, ShortText, SHORT_4, SHORT_4_SEEDED);
        case!(rounds, rng, ShortText, SHORT_6, SHORT_6_SEEDED);
        case!(rounds, rng, ShortText, SHORT_8, SHORT_8_SEEDED);
        case!(rounds, rng, ShortText, SHORT_10, SHORT_10_SEEDED);
        case!(rounds, rng, ShortText, SHORT_12, SHORT_12_SEEDED);
        case!(rounds, rng, ShortText, SHORT_16, SHORT_16_SEEDED);
        case!(rounds, rng, ShortText, SHORT_24);
        case!(rounds, rng, ShortText, SHORT_32);
    }
    if wanted(LongText::NAME) {
        case!(rounds, rng, LongText, LONG_1, LONG_1_SEEDED);
        case!(rounds, rng, LongText, LONG_2, LONG_2_SEEDED);
        case!(rounds, rng, LongText, LONG_4, LONG_4_SEEDED);
        case!(rounds, rng, LongText, LONG_6, LONG_6_SEEDED);
        case!(rounds, rng, LongText, LONG_8, LONG_8_SEEDED);
        case!(rounds, rng, LongText, LONG_10, LONG_10_SEEDED);
        case!(rounds, rng, LongText, LONG_12, LONG_12_SEEDED);
        case!(rounds, rng, LongText, LONG_16, LONG_16_SEEDED);
        case!(rounds, rng, LongText, LONG_24);
        case!(rounds, rng, LongText, LONG_32);
    }
    if wanted(U64::NAME) {
        case!(rounds, rng, U64, U64_1, U64_1_SEEDED);
        case!(rounds, rng, U64, U64_2, U64_2_SEEDED);
        case!(rounds, rng, U64, U64_4, U64_4_SEEDED);
        case!(rounds, rng, U64, U64_6, U64_6_SEEDED);
        case!(rounds, rng, U64, U64_8, U64_8_SEEDED);
        case!(rounds, rng, U64, U64_10, U64_10_SEEDED);
        case!(rounds, rng, U64, U64_12, U64_12_SEEDED);
        case!(rounds, rng, U64, U64_16, U64_16_SEEDED);
        case!(rounds, rng, U64, U64_24);
        case!(rounds, rng, U64, U64_32);
    }
    if wanted(Bytes16::NAME) {
        case!(rounds, rng, Bytes16, BYTES_1, BYTES_1_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_2, BYTES_2_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_4, BYTES_4_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_6, BYTES_6_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_8, BYTES_8_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_10, BYTES_10_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_12, BYTES_12_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_16, BYTES_16_SEEDED);
        case!(rounds, rng, Bytes16, BYTES_24);
        case!(rounds, rng, Bytes16, BYTES_32);
    }
}
