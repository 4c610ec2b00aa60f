//! Fast tables whose state the C++ generator found without the Rust side:
//! "a", "b", "c", "d", "e", "f", "g", "hello", "zil", the state that the C++
//! test FastGenerator.KnownState pins (zil_generator/tests), with slot map
//! 5, 1, 2, 6, 0, 7, 4, 8, 3 (slot to input position).

use zil::fast::{FastMap, FastOrderedMap, FastSet};

pub const KNOWN_SEED: u64 = 12913932095322966823;
pub const KNOWN_PILOTS: &[u32] = &[0, 451, 0];

/// The keys in slot order.
pub static KNOWN: FastSet<&str> = FastSet {
    map: FastMap {
        seed: KNOWN_SEED,
        pilots: KNOWN_PILOTS,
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

/// The keys in input order, each with its position.
pub static KNOWN_ORDERED: FastOrderedMap<&str, u8> = FastOrderedMap {
    seed: KNOWN_SEED,
    pilots: KNOWN_PILOTS,
    idxs: &[5, 1, 2, 6, 0, 7, 4, 8, 3],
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
