//! Fast tables whose state the C++ generator found without the Rust side:
//! "a", "b", "c", "d", "e", "f", "g", "hello", "zil", the state that the C++
//! test FastGenerator.KnownState pins (zil_generator/tests): seed-only (no
//! pilots: the seed alone gives every key its direct slot), with slot map
//! 4, 6, 5, 7, 3, 1, 8, 0, 2 (slot to input position).

use zil::fast::{FastMap, FastOrderedMap, FastSet};

pub const KNOWN_SEED: u64 = 1937371814602216758;
pub const KNOWN_PILOTS: &[u32] = &[];

/// The keys in slot order.
pub static KNOWN: FastSet<&str> = FastSet {
    map: FastMap {
        seed: KNOWN_SEED,
        pilots: KNOWN_PILOTS,
        entries: &[
            ("e", ()),
            ("g", ()),
            ("f", ()),
            ("hello", ()),
            ("d", ()),
            ("b", ()),
            ("zil", ()),
            ("a", ()),
            ("c", ()),
        ],
    },
};

/// The keys in input order, each with its position.
pub static KNOWN_ORDERED: FastOrderedMap<&str, u8> = FastOrderedMap {
    seed: KNOWN_SEED,
    pilots: KNOWN_PILOTS,
    idxs: &[4, 6, 5, 7, 3, 1, 8, 0, 2],
    entries: &[
        ("a", 0),
        ("b", 1),
        ("c", 2),
        ("d", 3),
        ("e", 4),
        ("f", 5),
        ("g", 6),
        ("hello", 7),
        ("zil", 8),
    ],
};
