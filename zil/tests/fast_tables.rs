//! The fast tables (`zil::fast`) without the generator: a table whose
//! state the C++ generator found, read by the Rust lookups, and the two
//! forms of the fast hash the lookups take. (Tables built by the generators
//! over random keys are tested in zil_codegen/tests/fast_tables.rs.)

use zil::ZilHash;

#[path = "support/known_fast.rs"]
mod known_fast;
use known_fast::{KNOWN, KNOWN_ORDERED, KNOWN_SEED};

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
/// take it; the hash path (the generator's seed and pilots, read on this
/// target) must find the same slot for every probe.
#[test]
fn the_known_table_hashed_finds_what_the_scan_finds() {
    for (slot, (key, ())) in KNOWN.map.entries.iter().enumerate() {
        assert_eq!(KNOWN.map.__hashed_position(key), Some(slot), "{key}");
        assert_eq!(KNOWN.map.__scanned_position(key), Some(slot), "{key}");
    }
    for miss in ["", "h", "hell", "hello!", "zi", "zila", "A", "ab", "zim"] {
        assert_eq!(KNOWN.map.__hashed_position(miss), None, "{miss}");
        assert_eq!(KNOWN.map.__scanned_position(miss), None, "{miss}");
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
