//! Lookup speed: `zil::Map::get` (the contract's table) and
//! `zil::FastMap::get` (the fast table of the same entries, `#![fast]`)
//! against `std::collections::HashMap::get` (default hasher) and against a
//! `match` over the same keys, with `zil::hash` and the fast hash alone as
//! the floors of the two tables' lookups and the walk of the stream alone
//! (no lookup) as the floor of the harness; built by the crate in peers/,
//! also against the static maps of frozen-collections (its macros) and
//! quickphf (its build-script tables).
//!
//! Cases: four key kinds (text of 3–14 bytes, text of 20–60 bytes, `u64`,
//! `[u8; 16]`) × tables of 10, 1 000 and 100 000 keys × four probe streams.
//! Three are drawn at random with replacement, 1 000 000 probes each, with
//! the project's SplitMix64 from a seed per table: `hits` (keys of the
//! table), `misses` (keys of the same shape that the table does not hold)
//! and `mixed` (each probe a hit or a miss with even odds). The fourth,
//! `repeated`, is every key of the table shuffled and repeated up to 1 000
//! probes, walked again and again, for tables of up to 1 000 keys: a short
//! sequence that the branch predictor learns, kept to show how much that
//! flatters the small tables. Each stream is drawn as indices into a pool
//! of owned probes (the table's keys, then 1 000 misses or as many as the
//! keys), and laid out in stream order before anything is timed, as a
//! program's input would be; `walk`, a contender that reads each probe and
//! looks nothing up, is the cost of the walk itself. One criterion group
//! per case, named `kind/size/stream`, one function per contender; each
//! iteration walks the whole stream, and the group's throughput is the
//! stream length, so time per iteration / elements is the time per lookup.
//! Every contender is checked to answer every probe of the pool (so every
//! probe of every stream) as `HashMap` does before any is timed.
//!
//! `cargo bench -p zil-maps --bench lookup` runs the 10- and 1 000-key
//! tables without the peers. The 100 000-key tables are not kept in the
//! repository (12 MB of source): `python3 zil/benches/lookup.py` writes
//! them, builds this benchmark with them and the peers (peers/Cargo.toml,
//! a workspace of its own, so that nothing else builds the peers), and
//! prints every case as ns per lookup with the ratios. There is no `match`
//! over 100 000 keys, which rustc does not finish compiling.
//!
//! The tables are `static`s read through [`Table::map`], which inlines to
//! the static itself, as in a program that names its table: their lengths
//! are constants for the compiler, as they are for the user.
// `zil_bench_large` and `zil_bench_peers` are set only by lookup.py (for
// the zil crate's own bench) and by peers/build.rs.
#![allow(unknown_lints, unexpected_cfgs)]
// The frozen-collections macros build their 100 000-entry tables in constant
// evaluation, which runs past the time after which rustc asks whether it is
// stuck.
#![allow(long_running_const_eval)]

use std::borrow::Borrow;
use std::collections::HashMap;
use std::hash::Hash;
use std::time::{Duration, Instant};

use criterion::{black_box, Criterion, SamplingMode, Throughput};
use zil::{ZilBorrow, ZilHash};

/// A key kind: the table's key type, what a lookup takes, the owned probe
/// that stands for program input, how to draw a key of the same shape, and
/// how a pool of probes lies in memory.
trait Kind {
    const NAME: &'static str;
    type Key: Copy + Eq + Hash + Borrow<Self::Query> + ZilBorrow<Self::Query> + 'static;
    type Query: ?Sized + Eq + Hash + ZilHash;
    type Probe;
    /// The probes of a stream, packed in stream order: for text, one buffer
    /// that holds the bytes of every probe, as input read into memory
    /// would, and where each probe ends.
    type Packed;

    fn probe(key: &Self::Key) -> Self::Probe;
    fn query(probe: &Self::Probe) -> &Self::Query;
    fn draw(rng: &mut Rng) -> Self::Probe;
    fn pack<'a>(probes: impl Iterator<Item = &'a Self::Probe>) -> Self::Packed
    where
        Self::Probe: 'a;
    /// The probes of a packed stream, in order.
    fn unpack(packed: &Self::Packed) -> Vec<&Self::Query>;
    /// A cheap function of the probe that reads it (its first byte, and its
    /// length for text): the walk alone, which fetches each probe as every
    /// lookup must, but looks nothing up.
    fn touch(query: &Self::Query) -> u32;
}

/// One table of the data files: the `zil_map!` statics of a kind.
trait Table {
    type Kind: Kind;
    fn map() -> &'static zil::Map<<Self::Kind as Kind>::Key, u32>;
    /// The fast table of the same entries.
    fn fast() -> &'static zil::FastMap<<Self::Kind as Kind>::Key, u32>;
    /// The frozen-collections map of the same entries.
    #[cfg(zil_bench_peers)]
    fn frozen(probe: &Query<Self>) -> Option<u32>;
    /// The quickphf map of the same entries.
    #[cfg(zil_bench_peers)]
    fn quickphf(probe: &Query<Self>) -> Option<u32>;
    /// The type that the frozen-collections macro chose for the entries.
    #[cfg(zil_bench_peers)]
    fn frozen_type() -> &'static str;
}

/// quickphf's key type for `[u8; 16]`: it writes its tables as source and
/// takes as keys only the types it can spell, which leave out arrays; this
/// one is spelled `crate::Key16([…])` by build.rs, and hashes and compares
/// exactly as the array inside it does.
#[cfg(zil_bench_peers)]
#[derive(PartialEq, Eq, Hash)]
pub struct Key16(pub [u8; 16]);

#[cfg(zil_bench_peers)]
impl Borrow<[u8; 16]> for Key16 {
    fn borrow(&self) -> &[u8; 16] {
        &self.0
    }
}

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

// The alphabets of generate.py.
const SHORT: &[u8] = b"abcdefghijklmnopqrstuvwxyz0123456789_";
const LONG: &[u8] = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._";

struct ShortText;
struct LongText;
struct U64;
struct Bytes16;

/// A text kind: `&'static str` keys probed with owned `String`s of
/// `min..=max` bytes from `alphabet`.
macro_rules! text_kind {
    ($kind:ident, $name:literal, $alphabet:expr, $min:literal..=$max:literal) => {
        impl Kind for $kind {
            const NAME: &'static str = $name;
            type Key = &'static str;
            type Query = str;
            type Probe = String;

            fn probe(key: &&'static str) -> String {
                String::from(*key)
            }
            fn query(probe: &String) -> &str {
                probe
            }
            fn draw(rng: &mut Rng) -> String {
                rng.text($alphabet, $min, $max)
            }

            type Packed = (String, Vec<usize>);

            fn pack<'a>(probes: impl Iterator<Item = &'a String>) -> (String, Vec<usize>) {
                let mut text = String::new();
                let ends = probes
                    .map(|probe| {
                        text.push_str(probe);
                        text.len()
                    })
                    .collect();
                (text, ends)
            }
            fn unpack((text, ends): &(String, Vec<usize>)) -> Vec<&str> {
                let starts = std::iter::once(0).chain(ends.iter().copied());
                starts
                    .zip(ends)
                    .map(|(start, &end)| &text[start..end])
                    .collect()
            }
            fn touch(query: &str) -> u32 {
                query.len() as u32 + u32::from(query.as_bytes()[0])
            }
        }
    };
}

text_kind!(ShortText, "short text", SHORT, 3..=14);
text_kind!(LongText, "long text", LONG, 20..=60);

impl Kind for U64 {
    const NAME: &'static str = "u64";
    type Key = u64;
    type Query = u64;
    type Probe = u64;

    fn probe(key: &u64) -> u64 {
        *key
    }
    fn query(probe: &u64) -> &u64 {
        probe
    }
    fn draw(rng: &mut Rng) -> u64 {
        rng.next()
    }

    type Packed = Vec<u64>;

    fn pack<'a>(probes: impl Iterator<Item = &'a u64>) -> Vec<u64> {
        probes.copied().collect()
    }
    fn unpack(packed: &Vec<u64>) -> Vec<&u64> {
        packed.iter().collect()
    }
    fn touch(query: &u64) -> u32 {
        *query as u32
    }
}

impl Kind for Bytes16 {
    const NAME: &'static str = "[u8; 16]";
    type Key = [u8; 16];
    type Query = [u8; 16];
    type Probe = [u8; 16];

    fn probe(key: &[u8; 16]) -> [u8; 16] {
        *key
    }
    fn query(probe: &[u8; 16]) -> &[u8; 16] {
        probe
    }
    fn draw(rng: &mut Rng) -> [u8; 16] {
        // Printable ASCII without `"` and `\`, as in generate.py.
        let mut key = [0; 16];
        for byte in &mut key {
            *byte = loop {
                let b = 0x20 + rng.below(0x5F) as u8;
                if b != b'"' && b != b'\\' {
                    break b;
                }
            };
        }
        key
    }

    type Packed = Vec<[u8; 16]>;

    fn pack<'a>(probes: impl Iterator<Item = &'a [u8; 16]>) -> Vec<[u8; 16]> {
        probes.copied().collect()
    }
    fn unpack(packed: &Vec<[u8; 16]>) -> Vec<&[u8; 16]> {
        packed.iter().collect()
    }
    fn touch(query: &[u8; 16]) -> u32 {
        u32::from(query[0])
    }
}

/// The body of a data file: `table! { Kind with_match "key"=>0, … }` gives
/// the module a static `MAP`, the fast table `FAST` of the same entries
/// (`#![fast]`), a `Table` named `T` for them and, with
/// `with_match`, `by_match`, a `match` over the same keys. Byte keys are
/// written as byte strings, which `match` takes as they are and
/// `zil_map!` takes dereferenced. In the peer build the module also gets
/// `FROZEN`, the frozen-collections macro's map of the same entries (its
/// string macro for text, its scalar macro for `u64`, its hash macro for
/// `[u8; 16]`, which takes `*b"…"` keys as expressions and so builds that
/// table at first use); `QUICKPHF`, quickphf's, comes from build.rs.
macro_rules! table {
    ($kind:ident with_match $($k:tt => $v:tt,)*) => {
        table!($kind map_only $($k => $v,)*);

        pub fn by_match(probe: &<crate::$kind as crate::Kind>::Query) -> Option<u32> {
            match probe {
                $($k => Some($v),)*
                _ => None,
            }
        }
    };
    (Bytes16 map_only $($k:tt => $v:tt,)*) => {
        pub static MAP: zil::Map<[u8; 16], u32> = zil::zil_map! { $(*$k => $v,)* };
        pub static FAST: zil::FastMap<[u8; 16], u32> = zil::zil_map! { #![fast] $(*$k => $v,)* };
        #[cfg(zil_bench_peers)]
        frozen_collections::fz_hash_map!(static FROZEN: Frozen<[u8; 16], u32>, { $(*$k: $v,)* });
        table!(@table Bytes16);
    };
    (U64 map_only $($k:tt => $v:tt,)*) => {
        pub static MAP: zil::Map<u64, u32> = zil::zil_map! { $($k => $v,)* };
        pub static FAST: zil::FastMap<u64, u32> = zil::zil_map! { #![fast] $($k => $v,)* };
        #[cfg(zil_bench_peers)]
        frozen_collections::fz_scalar_map!(static FROZEN: Frozen<u64, u32>, { $($k: $v,)* });
        table!(@table U64);
    };
    ($kind:ident map_only $($k:tt => $v:tt,)*) => {
        pub static MAP: zil::Map<&'static str, u32> = zil::zil_map! { $($k => $v,)* };
        pub static FAST: zil::FastMap<&'static str, u32> = zil::zil_map! { #![fast] $($k => $v,)* };
        #[cfg(zil_bench_peers)]
        frozen_collections::fz_string_map!(
            static FROZEN: Frozen<&'static str, u32>, { $($k: $v,)* }
        );
        table!(@table $kind);
    };
    (@table $kind:ident) => {
        pub struct T;

        impl crate::Table for T {
            type Kind = crate::$kind;

            #[inline(always)]
            fn map() -> &'static zil::Map<<crate::$kind as crate::Kind>::Key, u32> {
                &MAP
            }

            #[inline(always)]
            fn fast() -> &'static zil::FastMap<<crate::$kind as crate::Kind>::Key, u32> {
                &FAST
            }

            #[cfg(zil_bench_peers)]
            #[inline(always)]
            fn frozen(probe: &crate::Query<Self>) -> Option<u32> {
                FROZEN.get(probe).copied()
            }

            #[cfg(zil_bench_peers)]
            fn frozen_type() -> &'static str {
                std::any::type_name_of_val(&FROZEN)
            }

            #[cfg(zil_bench_peers)]
            #[inline(always)]
            fn quickphf(probe: &crate::Query<Self>) -> Option<u32> {
                QUICKPHF.get(probe).copied()
            }
        }
    };
}

/// One module per data file, holding its tables (and, in the peer build,
/// the quickphf table that build.rs wrote for it under the module's name).
macro_rules! data_files {
    ($($(#[$cfg:meta])* $name:ident $file:literal;)*) => {$(
        $(#[$cfg])*
        mod $name {
            include!($file);
            #[cfg(zil_bench_peers)]
            include!(concat!(env!("OUT_DIR"), "/quickphf/", stringify!($name), ".rs"));
        }
    )*};
}

data_files! {
    short_10 "data/short_10.rs";
    short_1000 "data/short_1000.rs";
    long_10 "data/long_10.rs";
    long_1000 "data/long_1000.rs";
    u64_10 "data/u64_10.rs";
    u64_1000 "data/u64_1000.rs";
    bytes_10 "data/bytes_10.rs";
    bytes_1000 "data/bytes_1000.rs";
    #[cfg(zil_bench_large)]
    short_100000 "data/large/short_100000.rs";
    #[cfg(zil_bench_large)]
    long_100000 "data/large/long_100000.rs";
    #[cfg(zil_bench_large)]
    u64_100000 "data/large/u64_100000.rs";
    #[cfg(zil_bench_large)]
    bytes_100000 "data/large/bytes_100000.rs";
}

type Query<T> = <<T as Table>::Kind as Kind>::Query;
type Probe<T> = <<T as Table>::Kind as Kind>::Probe;

/// Probes per random stream.
const STREAM: usize = 1_000_000;

/// Probes per repeated stream, at least: a 10-key table is walked a hundred
/// times.
const REPEATED_MIN: usize = 1000;

/// The repeated stream is timed only for tables up to this size (above it,
/// the shuffled keys are walked once and the stream is a random one).
const REPEATED_MAX: usize = 1000;

/// Misses held in a table's pool, at least (otherwise as many as its keys).
const MISS_POOL_MIN: usize = 1000;

/// Streams longer than this are sampled flat (the same number of walks in
/// every sample) rather than with criterion's growing sample sizes.
const FLAT_ABOVE: usize = 10_000;

/// The probes of one table: every key of the table as an owned probe, as a
/// program's input would be, then `MISS_POOL_MIN` or more probes of the same
/// shape that no entry holds. A stream is drawn as indices into the pool,
/// and then laid out as packed copies of those probes in stream order, all
/// before any timing: a timed walk reads its probes one after the other,
/// as a program reads its input, and draws nothing. (Walked through the
/// indices instead, the probes of a 100 000-key table lie at random places
/// in megabytes of memory, and fetching a text probe cost more than
/// hashing it: zil's hash alone took 37 to 256 ns there, against 23 ns on
/// a 1 000-key table, for the same work.)
struct Pool<T: Table> {
    probes: Vec<Probe<T>>,
    keys: usize,
}

impl<T: Table> Pool<T> {
    fn new(rng: &mut Rng, std_map: &HashMap<<T::Kind as Kind>::Key, u32>) -> Self {
        let map = T::map();
        let mut probes: Vec<_> = map.keys().map(T::Kind::probe).collect();
        let keys = probes.len();
        let misses = keys.max(MISS_POOL_MIN);
        while probes.len() < keys + misses {
            let probe = T::Kind::draw(rng);
            if !std_map.contains_key(T::Kind::query(&probe)) {
                probes.push(probe);
            }
        }
        Pool { probes, keys }
    }

    /// `STREAM` probes drawn at random with replacement, each from the
    /// table's keys or from the misses as `hit_share` says.
    fn random_stream(&self, rng: &mut Rng, hit_share: Share) -> Vec<u32> {
        let misses = self.probes.len() - self.keys;
        (0..STREAM)
            .map(|_| {
                let hit = match hit_share {
                    Share::All => true,
                    Share::None => false,
                    Share::Half => rng.next() & 1 == 0,
                };
                let index = if hit {
                    rng.below(self.keys)
                } else {
                    self.keys + rng.below(misses)
                };
                index as u32
            })
            .collect()
    }

    /// Every key of the table, shuffled and repeated up to `REPEATED_MIN`
    /// probes: the same sequence on every walk, which a branch predictor
    /// can learn when the table is small.
    fn repeated_stream(&self, rng: &mut Rng) -> Vec<u32> {
        let len = self.keys.max(REPEATED_MIN);
        let mut stream: Vec<u32> = (0..self.keys as u32).cycle().take(len).collect();
        for i in (1..stream.len()).rev() {
            stream.swap(i, rng.below(i + 1));
        }
        stream
    }

    /// The probes at `indices`, in that order, packed.
    fn probes_at(&self, indices: &[u32]) -> <T::Kind as Kind>::Packed {
        T::Kind::pack(indices.iter().map(|&index| &self.probes[index as usize]))
    }
}

/// The share of hits in a random stream.
#[derive(Clone, Copy)]
enum Share {
    All,
    None,
    Half,
}

/// Runs `lookup` on every probe of `stream` and folds the results, so that
/// no lookup can be left out; `black_box` keeps the probes opaque.
#[inline(always)]
fn walk<Q: ?Sized>(stream: &[&Q], lookup: impl Fn(&Q) -> Option<u32>) -> u32 {
    stream.iter().fold(0, |total, &probe| {
        let value = lookup(black_box(probe));
        total.wrapping_add(value.unwrap_or(u32::MAX))
    })
}

/// Every contender must give the same answer on every probe of the pool
/// (so on every probe of every stream) before its speed means anything: the
/// entry's position for a hit, nothing for a miss (`HashMap`, the
/// reference, is checked against the pool itself).
fn check<T: Table>(pool: &Pool<T>, lookups: &[Lookup<T>]) {
    let (_, reference) = lookups[0];
    for (index, probe) in pool.probes.iter().enumerate() {
        let query = T::Kind::query(probe);
        let expected = reference(query);
        assert_eq!(expected.is_some(), index < pool.keys);
        for (name, lookup) in lookups {
            assert_eq!(lookup(query), expected, "{name} on {}", T::Kind::NAME);
        }
    }
}

/// A contender's lookup of one probe, by name, for `check`.
type Lookup<'a, T> = (&'static str, &'a dyn Fn(&Query<T>) -> Option<u32>);

/// How the contenders of a case are timed.
enum Timing {
    /// One criterion benchmark per contender, one after the other.
    Criterion(Box<Criterion>),
    /// Round after round, every contender walks the stream in turn, so that
    /// all of them see the machine in the same state; each round prints one
    /// line per contender for lookup.py.
    Interleaved {
        rounds: usize,
        filter: Option<String>,
        /// The contenders timed, by name (all of them when `None`).
        only: Option<Vec<String>>,
    },
}

impl Timing {
    /// Whether the case named `group` is timed.
    fn times_case(&self, group: &str) -> bool {
        match self {
            Timing::Interleaved {
                filter: Some(filter),
                ..
            } => group.contains(filter.as_str()),
            _ => true,
        }
    }
}

/// The names of the streams, as in the cases' names.
const STREAM_NAMES: [&str; 4] = ["hits", "misses", "mixed", "repeated"];

/// A contender: one walk of a stream of probes `P`, giving the folded
/// answers.
type Contender<'a, P> = (&'static str, Box<dyn Fn(&[P]) -> u32 + 'a>);

/// How long a contender walks its stream per round in interleaved timing,
/// at least (and at least once).
const ROUND_TIME: Duration = Duration::from_millis(3);

/// Benchmarks one table: every stream, every contender.
fn bench_table<T, M>(timing: &mut Timing, by_match: Option<M>)
where
    T: Table,
    M: Fn(&Query<T>) -> Option<u32> + Copy,
{
    let map = T::map();
    let group = |stream: &str| format!("{}/{}/{}", T::Kind::NAME, map.len(), stream);
    if !STREAM_NAMES.iter().any(|s| timing.times_case(&group(s))) {
        return;
    }
    let std_map: HashMap<_, u32> = map.iter().map(|(k, v)| (*k, *v)).collect();
    let mut rng = Rng(map.len() as u64);
    let pool = Pool::<T>::new(&mut rng, &std_map);
    // Each lookup is a closure of its own, so that every walk below inlines
    // it; the same closures are checked first.
    let by_std = |q: &Query<T>| std_map.get(q).copied();
    let by_zil = |q: &Query<T>| T::map().get(q).copied();
    let by_fast = |q: &Query<T>| T::fast().get(q).copied();
    let by_hash = |q: &Query<T>| Some(zil::hash(q, T::map().key).offset);
    let by_fast_hash = |q: &Query<T>| Some(q.zil_fast_hash(T::fast().seed) as u32);
    // The walk alone: the index, the probe, and no lookup.
    let by_nothing = |q: &Query<T>| Some(T::Kind::touch(q));
    let mut lookups: Vec<Lookup<T>> =
        vec![("HashMap", &by_std), ("zil", &by_zil), ("fast", &by_fast)];
    if let Some(by_match) = &by_match {
        lookups.push(("match", by_match));
    }
    #[cfg(zil_bench_peers)]
    lookups.extend([
        (
            "frozen-collections",
            &T::frozen as &dyn Fn(&Query<T>) -> Option<u32>,
        ),
        ("quickphf", &T::quickphf),
    ]);
    check::<T>(&pool, &lookups);
    #[cfg(zil_bench_peers)]
    println!(
        "structure\t{}/{}\tfrozen-collections\t{}",
        T::Kind::NAME,
        map.len(),
        T::frozen_type()
    );
    let mut streams = vec![
        ("hits", pool.random_stream(&mut rng, Share::All)),
        ("misses", pool.random_stream(&mut rng, Share::None)),
        ("mixed", pool.random_stream(&mut rng, Share::Half)),
    ];
    if map.len() <= REPEATED_MAX {
        streams.push(("repeated", pool.repeated_stream(&mut rng)));
    }
    let packed: Vec<_> = streams
        .iter()
        .map(|(name, indices)| (*name, pool.probes_at(indices)))
        .collect();
    drop(streams);
    let streams: Vec<_> = packed
        .iter()
        .map(|(name, packed)| (*name, T::Kind::unpack(packed)))
        .collect();
    // The boxed call happens once per walk of 1 000 probes or more.
    let mut contenders: Vec<Contender<&Query<T>>> = vec![
        ("zil", Box::new(move |s| walk(s, by_zil))),
        ("fast", Box::new(move |s| walk(s, by_fast))),
        ("HashMap", Box::new(move |s| walk(s, by_std))),
    ];
    if let Some(by_match) = by_match {
        contenders.push(("match", Box::new(move |s| walk(s, by_match))));
    }
    #[cfg(zil_bench_peers)]
    {
        contenders.push(("frozen-collections", Box::new(move |s| walk(s, T::frozen))));
        contenders.push(("quickphf", Box::new(move |s| walk(s, T::quickphf))));
    }
    contenders.push(("hash", Box::new(move |s| walk(s, by_hash))));
    contenders.push(("fast hash", Box::new(move |s| walk(s, by_fast_hash))));
    contenders.push(("walk", Box::new(move |s| walk(s, by_nothing))));
    if let Timing::Interleaved {
        only: Some(only), ..
    } = timing
    {
        contenders.retain(|(name, _)| only.iter().any(|o| o == name));
    }
    for (name, stream) in &streams {
        let group = group(name);
        if !timing.times_case(&group) {
            continue;
        }
        match timing {
            Timing::Criterion(c) => with_criterion(c, &group, stream, &contenders),
            Timing::Interleaved { rounds, .. } => interleaved(*rounds, &group, stream, &contenders),
        }
    }
}

fn with_criterion<P>(c: &mut Criterion, group: &str, stream: &[P], contenders: &[Contender<P>]) {
    let mut group = c.benchmark_group(group);
    group.throughput(Throughput::Elements(stream.len() as u64));
    if stream.len() > FLAT_ABOVE {
        // A walk of a long stream takes milliseconds: few equal samples keep
        // the measurement within its time instead of several times it.
        group
            .sampling_mode(SamplingMode::Flat)
            .sample_size(10)
            .warm_up_time(Duration::from_millis(300))
            .measurement_time(Duration::from_secs(1));
    }
    for (name, contender) in contenders {
        group.bench_function(*name, |b| b.iter(|| contender(stream)));
    }
    group.finish();
}

/// Prints `round <group> <contender> <round> <ns per lookup>` lines,
/// tab-separated, after one untimed round that warms up the clocks.
fn interleaved<P>(rounds: usize, group: &str, stream: &[P], contenders: &[Contender<P>]) {
    for (_, contender) in contenders {
        time_walks(contender, stream);
    }
    for round in 0..rounds {
        for (name, contender) in contenders {
            let ns = time_walks(contender, stream);
            println!("round\t{group}\t{name}\t{round}\t{ns}");
        }
    }
}

/// Walks a quarter of the stream untimed, so that the contender finds the
/// caches as its own walks leave them (for the 100 000-entry tables, the
/// walk of another contender would otherwise have evicted them), then the
/// whole stream for `ROUND_TIME` (at least once); ns per lookup.
fn time_walks<P>(contender: &dyn Fn(&[P]) -> u32, stream: &[P]) -> f64 {
    black_box(contender(&stream[..stream.len() / 4]));
    let started = Instant::now();
    let mut walks = 0u32;
    while walks == 0 || started.elapsed() < ROUND_TIME {
        black_box(contender(stream));
        walks += 1;
    }
    started.elapsed().as_nanos() as f64 / (f64::from(walks) * stream.len() as f64)
}

fn small_tables(timing: &mut Timing) {
    bench_table::<short_10::T, _>(timing, Some(short_10::by_match));
    bench_table::<short_1000::T, _>(timing, Some(short_1000::by_match));
    bench_table::<long_10::T, _>(timing, Some(long_10::by_match));
    bench_table::<long_1000::T, _>(timing, Some(long_1000::by_match));
    bench_table::<u64_10::T, _>(timing, Some(u64_10::by_match));
    bench_table::<u64_1000::T, _>(timing, Some(u64_1000::by_match));
    bench_table::<bytes_10::T, _>(timing, Some(bytes_10::by_match));
    bench_table::<bytes_1000::T, _>(timing, Some(bytes_1000::by_match));
}

#[cfg(zil_bench_large)]
fn large_tables(timing: &mut Timing) {
    fn without_match<T: Table>(timing: &mut Timing) {
        bench_table::<T, fn(&Query<T>) -> Option<u32>>(timing, None);
    }
    without_match::<short_100000::T>(timing);
    without_match::<long_100000::T>(timing);
    without_match::<u64_100000::T>(timing);
    without_match::<bytes_100000::T>(timing);
}

#[cfg(not(zil_bench_large))]
fn large_tables(_: &mut Timing) {}

fn config() -> Criterion {
    Criterion::default()
        .warm_up_time(Duration::from_millis(500))
        .measurement_time(Duration::from_secs(2))
        .sample_size(30)
}

/// Criterion's suite, or with `ZIL_LOOKUP_ROUNDS=N` the interleaved timing
/// of N rounds (the first argument that is not an option filters the cases
/// by name, and only the tables of the cases it selects are set up;
/// `ZIL_LOOKUP_CONTENDERS=fast,walk` times only the contenders named, as
/// for instruction counts under callgrind, one contender a run).
fn main() {
    let mut timing = match std::env::var("ZIL_LOOKUP_ROUNDS") {
        Ok(rounds) => Timing::Interleaved {
            rounds: rounds
                .parse()
                .expect("ZIL_LOOKUP_ROUNDS must be a number of rounds"),
            filter: std::env::args().skip(1).find(|arg| !arg.starts_with('-')),
            only: std::env::var("ZIL_LOOKUP_CONTENDERS")
                .ok()
                .map(|names| names.split(',').map(String::from).collect()),
        },
        Err(_) => Timing::Criterion(Box::new(config().configure_from_args())),
    };
    small_tables(&mut timing);
    large_tables(&mut timing);
    if let Timing::Criterion(c) = timing {
        c.final_summary();
    }
}
