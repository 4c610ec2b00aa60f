//! Writes the tables of the `fast_small` benchmark (benches/data/
//! fast_small_tables.rs) as `static` fast tables, so that the benchmark
//! times lookups whose seed, lengths and entries are constants, as in a
//! user's table:
//!
//!     cargo run -p zil_codegen --example fast_small_tables > \
//!         zil_codegen/benches/data/fast_small_tables.rs
//!
//! For every kind (text of 3–14 and of 20–60 bytes, `u64`, `[u8; 16]`) and
//! size, random distinct keys, the fast generator's table over them, and up
//! to `SEEDED_MAX` keys the same keys under a seed alone: the first seed of
//! a SplitMix64 stream under which slot = ((h >> 32) * n) >> 32 gives every
//! key a slot of its own (n^n / n! seeds expected; the count is written).

use std::collections::HashSet;
use std::fmt::Debug;

use zil::ZilHash;
use zil_codegen::test_states::fast_hash_state;

#[path = "../../zil/tests/support/splitmix.rs"]
mod splitmix;
use splitmix::Rng;

#[path = "../../zil/tests/support/hash_input.rs"]
mod hash_input;
use hash_input::input;

const SIZES: [usize; 10] = [1, 2, 4, 6, 8, 10, 12, 16, 24, 32];
const SEEDED_MAX: usize = 16;
const SHORT: &[u8] = b"abcdefghijklmnopqrstuvwxyz0123456789_";
const LONG: &[u8] = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._";

fn text(rng: &mut Rng, alphabet: &[u8], min: usize, max: usize) -> String {
    let len = min + rng.below(max - min + 1);
    (0..len)
        .map(|_| char::from(alphabet[rng.below(alphabet.len())]))
        .collect()
}

/// The first seed under which the seed alone places every key, its slot
/// map, and the number of seeds tried.
fn seed_only(inputs: &[Vec<u8>], rng: &mut Rng) -> (u64, Vec<usize>, u64) {
    let n = inputs.len() as u64;
    let mut tries = 0;
    loop {
        tries += 1;
        let seed = rng.next();
        let mut taken = 0u64;
        let mut map = vec![0; inputs.len()];
        let fits = inputs.iter().enumerate().all(|(i, k)| {
            let slot = (zil::fast_hash::fast_hash_bytes(k, seed) >> 32).wrapping_mul(n) >> 32;
            let free = taken & (1 << slot) == 0;
            taken |= 1 << slot;
            map[slot as usize] = i;
            free
        });
        if fits {
            return (seed, map, tries);
        }
    }
}

fn write_table<K: Debug>(
    name: &str,
    ty: &str,
    keys: &[K],
    seed: u64,
    pilots: &[u32],
    map: &[usize],
) {
    let entries: Vec<String> = map
        .iter()
        .map(|&i| format!("({:?}, {i})", keys[i]))
        .collect();
    println!(
        "pub static {name}: zil::fast::FastMap<{ty}, u32> = zil::fast::FastMap {{ seed: {seed}, pilots: &{pilots:?}, entries: &[{}] }};",
        entries.join(", ")
    );
}

fn kind<K: ZilHash + Debug>(
    rng: &mut Rng,
    prefix: &str,
    ty: &str,
    mut draw: impl FnMut(&mut Rng) -> K,
) {
    for n in SIZES {
        let mut seen = HashSet::new();
        let mut keys = Vec::new();
        while keys.len() < n {
            let k = draw(rng);
            if seen.insert(input(&k)) {
                keys.push(k);
            }
        }
        let inputs: Vec<Vec<u8>> = keys.iter().map(|k| input(k)).collect();
        let refs: Vec<&[u8]> = inputs.iter().map(Vec::as_slice).collect();
        let state = fast_hash_state(&refs).expect("distinct keys");
        write_table(
            &format!("{prefix}_{n}"),
            ty,
            &keys,
            state.seed,
            &state.pilots,
            &state.map,
        );
        if n <= SEEDED_MAX {
            let (seed, map, tries) = seed_only(&inputs, rng);
            println!("// {prefix}_{n}_SEEDED: {tries} seeds tried");
            write_table(&format!("{prefix}_{n}_SEEDED"), ty, &keys, seed, &[], &map);
        }
    }
}

fn main() {
    let mut rng = Rng(0x5A11);
    println!("// Written by `cargo run -p zil_codegen --example fast_small_tables`.");
    kind(&mut rng, "SHORT", "&'static str", |r| text(r, SHORT, 3, 14));
    kind(&mut rng, "LONG", "&'static str", |r| text(r, LONG, 20, 60));
    kind(&mut rng, "U64", "u64", Rng::next);
    kind(&mut rng, "BYTES", "[u8; 16]", |r| {
        let mut key = [0u8; 16];
        for byte in &mut key {
            *byte = 0x20 + r.below(0x5F) as u8;
        }
        key
    });
}
