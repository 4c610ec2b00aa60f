//! Lookups, iteration and formatting of hand-built structures.
//!
//! The hash states below were computed by the C++ generator for the key
//! lists shown, in the order shown. A state depends only on the keys' hash
//! input, so the state of "a" … "g" also serves the byte keys b"a" … b"g",
//! the arrays [97] … [103] and the integers 97u8 … 103u8, which feed the same
//! bytes.
//!
//! To regenerate a state, run the pipeline outside rustc and read `key`,
//! `disps` and `idxs` (the slot map) off the expansion:
//!
//!     cmake -S . -B build -G Ninja && cmake --build build --target zil-expand
//!     printf '"a", "b", "c", "d", "e", "f", "g"' | build/zil-expand ordered_set

use std::fmt::Debug;
use std::iter::FusedIterator;
use std::panic::{catch_unwind, AssertUnwindSafe};

use zil::{Map, OrderedMap, OrderedSet, Set};

/// "a", "b".
const AB_KEY: u64 = 12913932095322966823;
const AB_DISPS: &[(u32, u32)] = &[(0, 0)];
const AB_SLOTS: &[usize] = &[1, 0];

/// "one", "two", "three".
const NUM_KEY: u64 = 15467950696543387533;
const NUM_DISPS: &[(u32, u32)] = &[(2, 0)];
const NUM_SLOTS: &[usize] = &[0, 1, 2];

/// "a", "b", "c", "d", "e", "f", "g".
const AG_KEY: u64 = 10121458955350035957;
const AG_DISPS: &[(u32, u32)] = &[(0, 4), (1, 0)];
const AG_SLOTS: &[usize] = &[4, 3, 2, 6, 1, 5, 0];

const AB: &[&str] = &["a", "b"];
const NUM: &[&str] = &["one", "two", "three"];
const AG: &[&str] = &["a", "b", "c", "d", "e", "f", "g"];

// Every value is the key's position in its input list.
static AB_MAP: Map<&str, usize> = Map {
    key: AB_KEY,
    disps: AB_DISPS,
    entries: &[("b", 1), ("a", 0)],
};
static AB_ORD: OrderedMap<&str, usize> = OrderedMap {
    key: AB_KEY,
    disps: AB_DISPS,
    idxs: AB_SLOTS,
    entries: &[("a", 0), ("b", 1)],
};
static NUM_MAP: Map<&str, usize> = Map {
    key: NUM_KEY,
    disps: NUM_DISPS,
    entries: &[("one", 0), ("two", 1), ("three", 2)],
};
static NUM_ORD: OrderedMap<&str, usize> = OrderedMap {
    key: NUM_KEY,
    disps: NUM_DISPS,
    idxs: NUM_SLOTS,
    entries: &[("one", 0), ("two", 1), ("three", 2)],
};
static AG_MAP: Map<&str, usize> = Map {
    key: AG_KEY,
    disps: AG_DISPS,
    entries: &[
        ("e", 4),
        ("d", 3),
        ("c", 2),
        ("g", 6),
        ("b", 1),
        ("f", 5),
        ("a", 0),
    ],
};
static AG_ORD: OrderedMap<&str, usize> = OrderedMap {
    key: AG_KEY,
    disps: AG_DISPS,
    idxs: AG_SLOTS,
    entries: &[
        ("a", 0),
        ("b", 1),
        ("c", 2),
        ("d", 3),
        ("e", 4),
        ("f", 5),
        ("g", 6),
    ],
};

static AB_SET: Set<&str> = Set {
    map: Map {
        key: AB_KEY,
        disps: AB_DISPS,
        entries: &[("b", ()), ("a", ())],
    },
};
static AB_OSET: OrderedSet<&str> = OrderedSet {
    map: OrderedMap {
        key: AB_KEY,
        disps: AB_DISPS,
        idxs: AB_SLOTS,
        entries: &[("a", ()), ("b", ())],
    },
};
static NUM_SET: Set<&str> = Set {
    map: Map {
        key: NUM_KEY,
        disps: NUM_DISPS,
        entries: &[("one", ()), ("two", ()), ("three", ())],
    },
};
static NUM_OSET: OrderedSet<&str> = OrderedSet {
    map: OrderedMap {
        key: NUM_KEY,
        disps: NUM_DISPS,
        idxs: NUM_SLOTS,
        entries: &[("one", ()), ("two", ()), ("three", ())],
    },
};
static AG_SET: Set<&str> = Set {
    map: Map {
        key: AG_KEY,
        disps: AG_DISPS,
        entries: &[
            ("e", ()),
            ("d", ()),
            ("c", ()),
            ("g", ()),
            ("b", ()),
            ("f", ()),
            ("a", ()),
        ],
    },
};
static AG_OSET: OrderedSet<&str> = OrderedSet {
    map: OrderedMap {
        key: AG_KEY,
        disps: AG_DISPS,
        idxs: AG_SLOTS,
        entries: &[
            ("a", ()),
            ("b", ()),
            ("c", ()),
            ("d", ()),
            ("e", ()),
            ("f", ()),
            ("g", ()),
        ],
    },
};

static EMPTY_MAP: Map<&str, usize> = Map {
    key: AB_KEY,
    disps: &[],
    entries: &[],
};
static EMPTY_ORD: OrderedMap<&str, usize> = OrderedMap {
    key: AB_KEY,
    disps: &[],
    idxs: &[],
    entries: &[],
};
static EMPTY_SET: Set<&str> = Set {
    map: Map {
        key: AB_KEY,
        disps: &[],
        entries: &[],
    },
};
static EMPTY_OSET: OrderedSet<&str> = OrderedSet {
    map: OrderedMap {
        key: AB_KEY,
        disps: &[],
        idxs: &[],
        entries: &[],
    },
};

/// A string fixture: its input keys, its map and its ordered map.
type StrFixture = (
    &'static [&'static str],
    &'static Map<&'static str, usize>,
    &'static OrderedMap<&'static str, usize>,
);

fn string_fixtures() -> [StrFixture; 3] {
    [
        (AB, &AB_MAP, &AB_ORD),
        (NUM, &NUM_MAP, &NUM_ORD),
        (AG, &AG_MAP, &AG_ORD),
    ]
}

#[test]
fn every_key_is_found() {
    for (input, map, ordered) in string_fixtures() {
        for (i, &k) in input.iter().enumerate() {
            assert_eq!(map.get(k), Some(&i), "Map.get({k:?})");
            assert_eq!(map[k], i, "Map[{k:?}]");
            assert_eq!(ordered.get(k), Some(&i), "OrderedMap.get({k:?})");
            assert_eq!(ordered[k], i, "OrderedMap[{k:?}]");
            assert_eq!(ordered.get_index_of(k), Some(i), "get_index_of({k:?})");
            assert_eq!(ordered.get_index(i), Some((&k, &i)), "get_index({i})");
            assert!(
                map.contains_key(k) && ordered.contains_key(k),
                "contains_key({k:?})"
            );

            // The stored key itself is handed out, not a copy of the probe.
            let (stored, _) = map.entries.iter().find(|(s, _)| *s == k).unwrap();
            assert!(
                std::ptr::eq(map.get_key(k).unwrap(), stored),
                "Map.get_key({k:?})"
            );
            assert!(
                std::ptr::eq(ordered.get_key(k).unwrap(), &ordered.entries[i].0),
                "OrderedMap.get_key({k:?})"
            );
            assert_eq!(map.get_key_value(k), Some((stored, &i)));
            assert_eq!(ordered.get_key_value(k), Some((&ordered.entries[i].0, &i)));

            // These tables are small enough to be scanned; the hash must
            // find the same entries.
            let slot = map.entries.iter().position(|(s, _)| *s == k);
            assert_eq!(map.__hashed_position(k), slot, "hashed Map({k:?})");
            assert_eq!(map.__scanned_position(k), slot, "scanned Map({k:?})");
            assert_eq!(
                ordered.__hashed_position(k),
                Some(i),
                "hashed OrderedMap({k:?})"
            );
            assert_eq!(
                ordered.__scanned_position(k),
                Some(i),
                "scanned OrderedMap({k:?})"
            );
        }
    }
}

#[test]
fn sets_find_every_element() {
    let sets: [(&[&str], &Set<&str>, &OrderedSet<&str>); 2] =
        [(AB, &AB_SET, &AB_OSET), (NUM, &NUM_SET, &NUM_OSET)];
    for (input, set, ordered) in sets {
        for (i, &k) in input.iter().enumerate() {
            assert!(set.contains(k) && ordered.contains(k), "contains({k:?})");
            assert_eq!(set.get(k), Some(&k));
            assert_eq!(ordered.get_index_of(k), Some(i));
            assert_eq!(ordered.get_index(i), Some(&k));
        }
        assert!(!set.contains("x") && !ordered.contains("x"));
        assert_eq!(ordered.get_index(input.len()), None);
    }
    for &k in AG {
        assert!(AG_SET.contains(k), "Set.contains({k:?})");
    }
}

/// Every probe lands in some slot; these must all be told apart from the
/// key found there.
#[test]
fn non_keys_are_absent() {
    let probes = [
        "", "A", "B", "ab", "ba", "aa", "h", "z", "a\0", "\u{1}", "é", "on", "one ", "One", "thre",
        "threee", "twoo", "abcdefg",
    ];
    for (input, map, ordered) in string_fixtures() {
        for probe in probes.iter().filter(|p| !input.contains(p)) {
            assert_eq!(map.get(*probe), None, "Map.get({probe:?})");
            assert_eq!(map.__hashed_position(*probe), None, "hashed Map({probe:?})");
            assert_eq!(
                ordered.__hashed_position(*probe),
                None,
                "hashed OrderedMap({probe:?})"
            );
            assert_eq!(map.get_key(*probe), None, "Map.get_key({probe:?})");
            assert!(!map.contains_key(*probe), "Map.contains_key({probe:?})");
            assert_eq!(ordered.get(*probe), None, "OrderedMap.get({probe:?})");
            assert_eq!(
                ordered.get_index_of(*probe),
                None,
                "get_index_of({probe:?})"
            );
        }
    }
    assert_eq!(AG_ORD.get_index(7), None);
}

#[test]
fn string_keys_take_owned_and_double_references() {
    let owned = String::from("three");
    let short: &str = &owned[..3];
    assert_eq!(NUM_MAP.get(&owned), Some(&2));
    assert_eq!(NUM_MAP[&owned], 2);
    assert_eq!(NUM_ORD.get_index_of(&owned), Some(2));
    assert!(NUM_SET.contains(&owned));
    assert_eq!(NUM_MAP.get(&short), None);
    assert_eq!(NUM_MAP.get(&"two"), Some(&1));
    assert_eq!(NUM_MAP.get(&String::new()), None);
}

// The same hash states, for key types whose hash input equals the strings'.
static NUM_BYTES: Map<&[u8], usize> = Map {
    key: NUM_KEY,
    disps: NUM_DISPS,
    entries: &[(b"one", 0), (b"two", 1), (b"three", 2)],
};
static AG_BYTE_REFS: Map<&[u8; 1], usize> = Map {
    key: AG_KEY,
    disps: AG_DISPS,
    entries: &[
        (b"e", 4),
        (b"d", 3),
        (b"c", 2),
        (b"g", 6),
        (b"b", 1),
        (b"f", 5),
        (b"a", 0),
    ],
};
static AG_ARRAYS: OrderedMap<[u8; 1], usize> = OrderedMap {
    key: AG_KEY,
    disps: AG_DISPS,
    idxs: AG_SLOTS,
    entries: &[
        (*b"a", 0),
        ([98], 1),
        ([99], 2),
        ([100], 3),
        ([101], 4),
        ([102], 5),
        ([103], 6),
    ],
};
static AG_U8: Set<u8> = Set {
    map: Map {
        key: AG_KEY,
        disps: AG_DISPS,
        entries: &[
            (b'e', ()),
            (b'd', ()),
            (b'c', ()),
            (b'g', ()),
            (b'b', ()),
            (b'f', ()),
            (b'a', ()),
        ],
    },
};
static AG_I8: OrderedMap<i8, char> = OrderedMap {
    key: AG_KEY,
    disps: AG_DISPS,
    idxs: AG_SLOTS,
    entries: &[
        (97i8, 'a'),
        (98, 'b'),
        (99, 'c'),
        (100, 'd'),
        (101, 'e'),
        (102, 'f'),
        (103, 'g'),
    ],
};

#[test]
fn byte_keys_of_mixed_lengths() {
    let owned: Vec<u8> = b"two".to_vec();
    let cases: [(Option<&usize>, Option<&usize>); 6] = [
        (NUM_BYTES.get(b"one"), Some(&0)),
        (NUM_BYTES.get(&b"three"[..]), Some(&2)),
        (NUM_BYTES.get(&owned), Some(&1)),
        (NUM_BYTES.get(&b"two"), Some(&1)),
        (NUM_BYTES.get(b"thre"), None),
        (NUM_BYTES.get(&[0u8; 0][..]), None),
    ];
    for (i, (got, expected)) in cases.into_iter().enumerate() {
        assert_eq!(got, expected, "case {i}");
    }
    // The keys keep their own lengths after the coercion to `&[u8]`.
    assert_eq!(
        NUM_BYTES.keys().map(|k| k.len()).collect::<Vec<_>>(),
        [3, 3, 5]
    );
}

#[test]
fn fixed_length_byte_keys() {
    for (i, b) in (b'a'..=b'g').enumerate() {
        let array = [b];
        assert_eq!(
            AG_BYTE_REFS.get(&array),
            Some(&i),
            "&[u8; 1] key, [u8; 1] probe"
        );
        assert_eq!(
            AG_BYTE_REFS.get(&array[..]),
            Some(&i),
            "&[u8; 1] key, [u8] probe"
        );
        assert_eq!(
            AG_ARRAYS.get(&array),
            Some(&i),
            "[u8; 1] key, [u8; 1] probe"
        );
        assert_eq!(
            AG_ARRAYS.get_index_of(&array[..]),
            Some(i),
            "[u8; 1] key, [u8] probe"
        );
        assert_eq!(AG_ARRAYS.get(&vec![b]), Some(&i), "[u8; 1] key, Vec probe");
    }
    // Untyped array literals take the key's element type.
    assert_eq!(AG_ARRAYS.get(&[99]), Some(&2));
    assert_eq!(AG_ARRAYS.get(b"d"), Some(&3));
    // Probes of another length are never equal, whatever slot they land in.
    for probe in [&b""[..], b"aa", b"ab", b"gg", b"\x61\x00"] {
        assert_eq!(AG_BYTE_REFS.get(probe), None, "{probe:?}");
        assert_eq!(AG_ARRAYS.get(probe), None, "{probe:?}");
    }
    assert_eq!(AG_ARRAYS.get(b"ab"), None);
    assert_eq!(AG_BYTE_REFS.get(b"h"), None);
}

#[test]
fn integer_keys() {
    for (i, b) in (b'a'..=b'g').enumerate() {
        assert!(AG_U8.contains(&b), "u8 {b}");
        assert_eq!(AG_I8.get(&(b as i8)), Some(&char::from(b)), "i8 {b}");
        assert_eq!(AG_I8.get_index_of(&(b as i8)), Some(i));
    }
    // Untyped literals take the key type.
    assert!(AG_U8.contains(&100));
    assert_eq!(AG_I8[&103], 'g');
    for probe in [0, 1, 96, 104, 127, -97, -1, -128] {
        assert_eq!(AG_I8.get(&probe), None, "i8 {probe}");
    }
    for probe in [0u8, 96, 104, 225, 255] {
        assert!(!AG_U8.contains(&probe), "u8 {probe}");
    }
}

/// With one entry every probe lands in slot 0, so any hash key is a valid
/// state; the comparison alone decides.
#[test]
fn single_entry_structures_of_every_key_type() {
    macro_rules! single {
        ($k:ty, $key:expr, $probe:expr, $absent:expr) => {{
            static M: Map<$k, u8> = Map {
                key: 7,
                disps: &[(0, 0)],
                entries: &[($key, 1)],
            };
            static O: OrderedSet<$k> = OrderedSet {
                map: OrderedMap {
                    key: 7,
                    disps: &[(0, 0)],
                    idxs: &[0],
                    entries: &[($key, ())],
                },
            };
            assert_eq!(M.get($probe), Some(&1), "{} key {:?}", stringify!($k), $key);
            assert_eq!(
                O.get_index_of($probe),
                Some(0),
                "{} key {:?}",
                stringify!($k),
                $key
            );
            assert_eq!(
                M.get($absent),
                None,
                "{} probe {:?}",
                stringify!($k),
                $absent
            );
            assert!(
                !O.contains($absent),
                "{} probe {:?}",
                stringify!($k),
                $absent
            );
        }};
    }
    single!(bool, true, &true, &false);
    single!(char, 'é', &'é', &'e');
    single!(i16, -1i16, &-1, &1);
    single!(i32, i32::MIN, &i32::MIN, &i32::MAX);
    single!(i64, -5i64, &-5, &5);
    single!(i128, -2i128, &-2, &2);
    single!(u16, 513u16, &513, &258);
    single!(u32, 97u32, &97, &98);
    single!(u64, u64::MAX, &u64::MAX, &0);
    single!(u128, 1u128 << 100, &(1 << 100), &1);
    single!(&str, "", "", "a");
    single!(&[u8], b"", b"", b"\0");
    single!(&[u8; 2], b"ab", b"ab", b"ba");
    single!([u8; 2], [1, 2], &[1, 2], &[2, 1]);
}

#[test]
fn const_items_hand_out_static_references() {
    const M: Map<&str, usize> = Map {
        key: AB_KEY,
        disps: AB_DISPS,
        entries: &[("b", 1), ("a", 0)],
    };
    const S: OrderedSet<&str> = OrderedSet {
        map: OrderedMap {
            key: AB_KEY,
            disps: AB_DISPS,
            idxs: AB_SLOTS,
            entries: &[("a", ()), ("b", ())],
        },
    };
    // Each use of a const is a temporary; what it hands out outlives it.
    let value: &'static usize = M.get("a").unwrap();
    let first: &'static &str = S.get_index(0).unwrap();
    let keys: Vec<&'static &str> = M.keys().collect();
    assert_eq!((*value, *first, keys), (0, "a", vec![&"b", &"a"]));
    const LEN: usize = S.len();
    const EMPTY: bool = M.is_empty();
    const SECOND: Option<&&str> = S.get_index(1);
    assert_eq!((LEN, EMPTY, SECOND), (2, false, Some(&"b")));
}

#[test]
fn maps_iterate_in_slot_order_and_ordered_maps_in_input_order() {
    for (input, map, ordered) in string_fixtures() {
        let by_slot: Vec<&str> = map.keys().copied().collect();
        let expected: Vec<&str> = map.entries.iter().map(|(k, _)| *k).collect();
        assert_eq!(by_slot, expected);
        assert_eq!(ordered.keys().copied().collect::<Vec<_>>(), input);
        assert_eq!(
            ordered.values().copied().collect::<Vec<_>>(),
            (0..input.len()).collect::<Vec<_>>()
        );
        assert!(ordered
            .iter()
            .eq(ordered.entries.iter().map(|(k, v)| (k, v))));
        assert!(map.iter().eq(map), "IntoIterator for &Map");
        assert!(ordered.iter().eq(ordered), "IntoIterator for &OrderedMap");
        assert!(map.entries().eq(map.iter()) && ordered.entries().eq(ordered.iter()));
    }
    // The slot order of the "a" … "g" state, from its slot map.
    assert_eq!(AG_MAP.keys().copied().collect::<String>(), "edcgbfa");
    assert_eq!(AG_MAP.values().copied().collect::<Vec<_>>(), AG_SLOTS);
    assert_eq!(AG_SET.iter().copied().collect::<String>(), "edcgbfa");
    assert_eq!(NUM_OSET.iter().copied().collect::<Vec<_>>(), NUM);
    assert!((&AB_OSET).into_iter().eq(AB_OSET.iter()) && (&AB_SET).into_iter().eq(AB_SET.iter()));
}

/// Walks `it` from both ends at once, checking `len` at every step, that the
/// two ends meet without overlap, and that it stays empty once done.
fn check_iterator<I>(it: I)
where
    I: DoubleEndedIterator + ExactSizeIterator + FusedIterator + Clone,
    I::Item: PartialEq + Debug,
{
    let forward: Vec<I::Item> = it.clone().collect();
    let mut backward: Vec<I::Item> = it.clone().rev().collect();
    backward.reverse();
    assert_eq!(forward, backward, "rev() is the reverse order");
    assert_eq!(it.len(), forward.len());

    let mut it = it;
    let (mut front, mut back) = (Vec::new(), Vec::new());
    let mut step = 0;
    while it.len() > 0 {
        let before = it.len();
        if step % 3 == 2 {
            back.push(it.next_back().expect("len > 0 but no item from the back"));
        } else {
            front.push(it.next().expect("len > 0 but no item"));
        }
        assert_eq!(it.len(), before - 1);
        assert_eq!(it.size_hint(), (before - 1, Some(before - 1)));
        step += 1;
    }
    back.reverse();
    front.extend(back);
    assert_eq!(front, forward, "the two ends meet");
    for _ in 0..2 {
        assert_eq!(it.next(), None);
        assert_eq!(it.next_back(), None);
    }
}

#[test]
fn iterators_are_exact_double_ended_and_fused() {
    for (_, map, ordered) in string_fixtures() {
        check_iterator(map.iter());
        check_iterator(map.keys());
        check_iterator(map.values());
        check_iterator(ordered.iter());
        check_iterator(ordered.keys());
        check_iterator(ordered.values());
    }
    check_iterator(AG_SET.iter());
    check_iterator(NUM_OSET.iter());
    check_iterator(EMPTY_MAP.iter());
    check_iterator(EMPTY_SET.iter());
}

#[test]
fn debug_prints_like_std_collections() {
    let cases = [
        (format!("{AB_MAP:?}"), r#"{"b": 1, "a": 0}"#),
        (format!("{AB_ORD:?}"), r#"{"a": 0, "b": 1}"#),
        (format!("{AB_SET:?}"), r#"{"b", "a"}"#),
        (format!("{AB_OSET:?}"), r#"{"a", "b"}"#),
        (format!("{EMPTY_MAP:?}"), "{}"),
        (format!("{EMPTY_ORD:?}"), "{}"),
        (format!("{EMPTY_SET:?}"), "{}"),
        (format!("{EMPTY_OSET:?}"), "{}"),
        (
            format!("{AG_I8:?}"),
            "{97: 'a', 98: 'b', 99: 'c', 100: 'd', 101: 'e', 102: 'f', 103: 'g'}",
        ),
        (format!("{:#?}", AB_OSET), "{\n    \"a\",\n    \"b\",\n}"),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}

fn panic_message(f: impl FnOnce()) -> String {
    let payload = catch_unwind(AssertUnwindSafe(f)).expect_err("expected a panic");
    payload
        .downcast_ref::<&str>()
        .map(|s| s.to_string())
        .or_else(|| payload.downcast_ref::<String>().cloned())
        .unwrap_or_default()
}

#[test]
fn indexing_an_absent_key_panics() {
    let cases: [(&dyn Fn(), &str); 4] = [
        (
            &|| {
                let _: &usize = &AB_MAP["c"];
            },
            "key not found in zil::Map",
        ),
        (
            &|| {
                let _: &usize = &AB_ORD["c"];
            },
            "key not found in zil::OrderedMap",
        ),
        (
            &|| {
                let _: &usize = &EMPTY_MAP["a"];
            },
            "key not found in zil::Map",
        ),
        (
            &|| {
                let _: &usize = &EMPTY_ORD[""];
            },
            "key not found in zil::OrderedMap",
        ),
    ];
    for (index, expected) in cases {
        assert_eq!(panic_message(index), expected);
    }
}

#[test]
fn empty_structures_answer_absent() {
    for probe in ["", "a", "one"] {
        assert_eq!(EMPTY_MAP.get(probe), None);
        assert_eq!(EMPTY_MAP.get_key_value(probe), None);
        assert!(!EMPTY_MAP.contains_key(probe));
        assert_eq!(EMPTY_ORD.get(probe), None);
        assert_eq!(EMPTY_ORD.get_index_of(probe), None);
        assert!(!EMPTY_SET.contains(probe));
        assert_eq!(EMPTY_OSET.get(probe), None);
    }
    assert_eq!(
        (
            EMPTY_MAP.len(),
            EMPTY_ORD.len(),
            EMPTY_SET.len(),
            EMPTY_OSET.len()
        ),
        (0, 0, 0, 0)
    );
    assert!(
        EMPTY_MAP.is_empty()
            && EMPTY_ORD.is_empty()
            && EMPTY_SET.is_empty()
            && EMPTY_OSET.is_empty()
    );
    assert_eq!(EMPTY_ORD.get_index(0), None);
    assert_eq!(EMPTY_OSET.get_index(0), None);
    assert_eq!(
        EMPTY_MAP.iter().len() + EMPTY_ORD.keys().len() + EMPTY_OSET.iter().len(),
        0
    );
}

/// A structure whose arrays disagree (only possible when built by hand)
/// does not panic: the hash finds nothing, and a lookup, which scans a
/// table this small, may find the entry or nothing.
#[test]
fn inconsistent_hand_built_structures_do_not_panic() {
    static NO_BUCKETS: Map<&str, u8> = Map {
        key: AB_KEY,
        disps: &[],
        entries: &[("a", 1)],
    };
    static SHORT_IDXS: OrderedMap<&str, u8> = OrderedMap {
        key: AB_KEY,
        disps: AB_DISPS,
        idxs: &[],
        entries: &[("a", 1), ("b", 2)],
    };
    static BAD_IDX: OrderedMap<&str, u8> = OrderedMap {
        key: AB_KEY,
        disps: AB_DISPS,
        idxs: &[9, 9],
        entries: &[("a", 1), ("b", 2)],
    };
    assert_eq!(NO_BUCKETS.__hashed_position("a"), None);
    assert_eq!(SHORT_IDXS.__hashed_position("a"), None);
    assert_eq!(BAD_IDX.__hashed_position("b"), None);
    assert!(matches!(NO_BUCKETS.get("a"), None | Some(1)));
    assert!(matches!(SHORT_IDXS.get("a"), None | Some(1)));
    assert!(matches!(BAD_IDX.get("b"), None | Some(2)));
}

#[test]
fn set_relations() {
    static A: Set<&str> = Set {
        map: Map {
            key: 0,
            disps: &[(0, 0)],
            entries: &[("a", ())],
        },
    };
    static A_ORD: OrderedSet<&str> = OrderedSet {
        map: OrderedMap {
            key: 0,
            disps: &[(0, 0)],
            idxs: &[0],
            entries: &[("a", ())],
        },
    };
    // (left, right, [disjoint, left ⊆ right, left ⊇ right])
    let sets: [(&Set<&str>, &Set<&str>, [bool; 3]); 7] = [
        (&AB_SET, &AG_SET, [false, true, false]),
        (&AG_SET, &AB_SET, [false, false, true]),
        (&AB_SET, &AB_SET, [false, true, true]),
        (&AB_SET, &NUM_SET, [true, false, false]),
        (&A, &AB_SET, [false, true, false]),
        (&EMPTY_SET, &AB_SET, [true, true, false]),
        (&EMPTY_SET, &EMPTY_SET, [true, true, true]),
    ];
    for (i, (l, r, expected)) in sets.into_iter().enumerate() {
        assert_eq!(
            [l.is_disjoint(r), l.is_subset(r), l.is_superset(r)],
            expected,
            "Set case {i}"
        );
    }
    let ordered: [(&OrderedSet<&str>, &OrderedSet<&str>, [bool; 3]); 5] = [
        (&AB_OSET, &AG_OSET, [false, true, false]),
        (&AG_OSET, &AB_OSET, [false, false, true]),
        (&NUM_OSET, &AB_OSET, [true, false, false]),
        (&A_ORD, &NUM_OSET, [true, false, false]),
        (&EMPTY_OSET, &NUM_OSET, [true, true, false]),
    ];
    for (i, (l, r, expected)) in ordered.into_iter().enumerate() {
        assert_eq!(
            [l.is_disjoint(r), l.is_subset(r), l.is_superset(r)],
            expected,
            "OrderedSet case {i}"
        );
    }
}
