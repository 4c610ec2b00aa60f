//! The fast tables (`zil::fast`) without the generator: a table whose
//! state the C++ generator found, read by the Rust lookups, and the two
//! forms of the fast hash the lookups take. (Tables built by the generators
//! over random keys are tested in zil_codegen/tests/fast_tables.rs.)

use zil::ZilHash;

#[path = "support/known_fast.rs"]
mod known_fast;
use known_fast::{KNOWN, KNOWN_ORDERED, KNOWN_SEED};
use zil::fast::{FastMap, FastSet};

/// The same nine keys in the pilot layout that tables of more than 12 keys
/// get: the state the pilot search finds for them from the start of the
/// key stream (seed 12913932095322966823, pilots 0, 451, 0), which the
/// seed-only search now precedes. Kept so that the pilot path is read on
/// every target too.
static KNOWN_PILOTED: FastSet<&str> = FastSet {
    map: FastMap {
        seed: 12913932095322966823,
        pilots: &[0, 451, 0],
        entries: &[
            ("f", ()),
            ("b", ()),
            ("c", ()),
            ("g", ()),
            ("a", ()),
            ("hello", ()),
            ("e", ()),
            ("zil", ()),
            ("d", ()),
        ],
    },
};

#[test]
fn a_table_from_the_cpp_generator_finds_its_keys() {
    for key in ["a", "b", "c", "d", "e", "f", "g", "hello", "zil"] {
        assert!(KNOWN.contains(key), "{key}");
        assert_eq!(KNOWN.get(&String::from(key)), Some(&key));
    }
    for miss in ["", "h", "hell", "hello!", "zi", "zila", "A", "ab"] {
        assert!(!KNOWN.contains(miss), "{miss}");
    }
    assert_eq!(KNOWN.len(), 9);
    assert_eq!(KNOWN.iter().count(), 9);
    assert_eq!(format!("{:?}", KNOWN).matches('"').count(), 18);
    for (i, (key, position)) in KNOWN_ORDERED.iter().enumerate() {
        assert_eq!(KNOWN_ORDERED.get_index_of(key), Some(i));
        assert_eq!(usize::from(*position), i);
    }
    assert_eq!(KNOWN_ORDERED.get_index_of("h"), None);
}

/// Nine keys are few enough for the small-table scan, so the lookups above
/// take it; the hash path (the generator's seed, read on this target) must
/// find the same slot for every probe: the direct slot of the seed-only
/// table, and the pilots' slot of the same keys in the pilot layout.
#[test]
fn the_known_table_hashed_finds_what_the_scan_finds() {
    assert!(KNOWN.map.pilots.is_empty());
    for table in [&KNOWN, &KNOWN_PILOTED] {
        for (slot, (key, ())) in table.map.entries.iter().enumerate() {
            assert_eq!(table.map.__hashed_position(key), Some(slot), "{key}");
            assert_eq!(table.map.__scanned_position(key), Some(slot), "{key}");
        }
        for miss in ["", "h", "hell", "hello!", "zi", "zila", "A", "ab", "zim"] {
            assert_eq!(table.map.__hashed_position(miss), None, "{miss}");
            assert_eq!(table.map.__scanned_position(miss), None, "{miss}");
        }
    }
}

/// Entries made at run time, `'static` as a table needs them: kept in a
/// static, so that they stay reachable (and miri sees no leak).
fn keep(entries: Vec<(u64, ())>) -> &'static [(u64, ())] {
    static KEPT: std::sync::Mutex<Vec<&'static [(u64, ())]>> = std::sync::Mutex::new(Vec::new());
    let entries: &'static [(u64, ())] = Box::leak(entries.into_boxed_slice());
    KEPT.lock().unwrap().push(entries);
    entries
}

/// A seed-only table is answered by its direct slot, `((h >> 32) * n) >> 32`
/// of the fast hash `h`: its entries put in the slots that formula gives
/// under some seed are found, and moved one slot on, every lookup misses.
#[test]
fn a_seed_only_table_is_answered_by_the_direct_slot() {
    let direct = |key: &u64, seed: u64, n: usize| {
        (((key.zil_fast_hash(seed) >> 32) * n as u64) >> 32) as usize
    };
    let keys: Vec<u64> = (0..16u64).map(|i| i * 0x9E37_79B9 + 7).collect();
    // Sizes whose seed search stays short under miri (n^n / n! seeds).
    for n in [1usize, 2, 4, 5, 7, 8] {
        let keys = &keys[..n];
        // The first seed whose direct slots part the keys.
        let seed = (0u64..)
            .find(|&seed| {
                let mut seen = vec![false; n];
                keys.iter()
                    .all(|k| !core::mem::replace(&mut seen[direct(k, seed, n)], true))
            })
            .unwrap();
        let mut slots = vec![(0u64, ()); n];
        for k in keys {
            slots[direct(k, seed, n)] = (*k, ());
        }
        let entries = keep(slots);
        let table = zil::FastSet {
            map: zil::FastMap {
                seed,
                pilots: &[],
                entries,
            },
        };
        for k in keys {
            assert!(table.contains(k), "{n} keys: {k}");
            assert_eq!(table.map.__hashed_position(k), Some(direct(k, seed, n)));
        }
        assert!(!table.contains(&1), "{n} keys");
        // The same entries one slot on: the direct slot holds another key.
        if n > 1 {
            let mut moved = entries.to_vec();
            moved.rotate_right(1);
            let moved = zil::FastSet {
                map: zil::FastMap {
                    seed,
                    pilots: &[],
                    entries: keep(moved),
                },
            };
            for k in keys {
                assert_eq!(moved.map.__hashed_position(k), None, "{n} keys: {k}");
                // Up to 7 keys the scan answers, whatever the slots.
                assert_eq!(moved.contains(k), n <= 7, "{n} keys: {k}");
            }
        }
    }
}

/// Byte strings take the one-shot fast hash, every other key the streamed
/// one: both give the same word for the same hash input, at every length
/// the one-shot form branches on.
#[test]
fn one_shot_and_streamed_fast_hashes_agree() {
    let data: Vec<u8> = (0..80u32).map(|i| (i * 73 + 5) as u8).collect();
    for n in 0..=data.len() {
        let bytes = &data[..n];
        for seed in [0, 1, KNOWN_SEED, u64::MAX] {
            let streamed = zil::fast_hash::fast_hash(bytes, seed);
            assert_eq!(bytes.zil_fast_hash(seed), streamed, "{n} bytes");
            assert_eq!(Vec::from(bytes).zil_fast_hash(seed), streamed, "{n} bytes");
            let text = String::from_utf8_lossy(bytes);
            let streamed_text = zil::fast_hash::fast_hash(&*text, seed);
            assert_eq!(text.zil_fast_hash(seed), streamed_text, "{n} bytes");
        }
    }
}
