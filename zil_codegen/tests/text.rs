//! The generated text: its exact layout for small tables, and the errors.

use zil_codegen::{Error, MapBuilder, OrderedMapBuilder, OrderedSetBuilder, SetBuilder};

const FIRST_KEY: &str = "12913932095322966823u64";

#[test]
fn empty_structures() {
    let map = MapBuilder::<&str>::new();
    let ordered = OrderedMapBuilder::<&str>::new();
    let set = SetBuilder::<u8>::new();
    let ordered_set = OrderedSetBuilder::<u8>::new();
    let cases = [
        (
            map.build().unwrap().to_string(),
            format!("zil::Map {{\n    key: {FIRST_KEY},\n    disps: &[],\n    entries: &[],\n}}"),
        ),
        (
            ordered.build().unwrap().to_string(),
            format!(
                "zil::OrderedMap {{\n    key: {FIRST_KEY},\n    disps: &[],\n    idxs: &[],\n    entries: &[],\n}}"
            ),
        ),
        (
            set.build().unwrap().to_string(),
            format!(
                "zil::Set {{\n    map: zil::Map {{\n        key: {FIRST_KEY},\n        disps: &[],\n        entries: &[],\n    }}\n}}"
            ),
        ),
        (
            ordered_set.build().unwrap().to_string(),
            format!(
                "zil::OrderedSet {{\n    map: zil::OrderedMap {{\n        key: {FIRST_KEY},\n        disps: &[],\n        idxs: &[],\n        entries: &[],\n    }}\n}}"
            ),
        ),
    ];
    for (written, expected) in cases {
        assert_eq!(written, expected);
    }
}

#[test]
fn empty_fast_structures() {
    let cases = [
        (
            MapBuilder::<&str>::new().fast().build().unwrap().to_string(),
            format!("zil::FastMap {{\n    seed: {FIRST_KEY},\n    pilots: &[],\n    entries: &[],\n}}"),
        ),
        (
            OrderedMapBuilder::<&str>::new().fast().build().unwrap().to_string(),
            format!(
                "zil::FastOrderedMap {{\n    seed: {FIRST_KEY},\n    pilots: &[],\n    idxs: &[],\n    entries: &[],\n}}"
            ),
        ),
        (
            SetBuilder::<u8>::new().fast().build().unwrap().to_string(),
            format!(
                "zil::FastSet {{\n    map: zil::FastMap {{\n        seed: {FIRST_KEY},\n        pilots: &[],\n        entries: &[],\n    }}\n}}"
            ),
        ),
        (
            OrderedSetBuilder::<u8>::new().fast().build().unwrap().to_string(),
            format!(
                "zil::FastOrderedSet {{\n    map: zil::FastOrderedMap {{\n        seed: {FIRST_KEY},\n        pilots: &[],\n        idxs: &[],\n        entries: &[],\n    }}\n}}"
            ),
        ),
    ];
    for (written, expected) in cases {
        assert_eq!(written, expected);
    }
}

// The fast generator's known state for these nine keys (the C++ test
// FastGenerator.KnownState): seed-only (no pilots), seed
// 1937371814602216758 and slots 4, 6, 5, 7, 3, 1, 8, 0, 2 (slot to input
// position), in both fast layouts.
#[test]
fn nine_fast_entries() {
    let keys = ["a", "b", "c", "d", "e", "f", "g", "hello", "zil"];
    let mut map = MapBuilder::new();
    let mut ordered = OrderedSetBuilder::new();
    for (i, key) in keys.iter().enumerate() {
        map.entry(*key, &i.to_string());
        ordered.key(*key);
    }
    assert_eq!(
        map.fast().build().unwrap().to_string(),
        "zil::FastMap {
    seed: 1937371814602216758u64,
    pilots: &[],
    entries: &[
        (\"e\", 4),
        (\"g\", 6),
        (\"f\", 5),
        (\"hello\", 7),
        (\"d\", 3),
        (\"b\", 1),
        (\"zil\", 8),
        (\"a\", 0),
        (\"c\", 2)
    ],
}"
    );
    assert_eq!(
        ordered.fast().build().unwrap().to_string(),
        "zil::FastOrderedSet {
    map: zil::FastOrderedMap {
        seed: 1937371814602216758u64,
        pilots: &[],
        idxs: &[
            4usize, 6usize, 5usize, 7usize, 3usize, 1usize, 8usize, 0usize,
            2usize
        ],
        entries: &[
            (\"a\", ()),
            (\"b\", ()),
            (\"c\", ()),
            (\"d\", ()),
            (\"e\", ()),
            (\"f\", ()),
            (\"g\", ()),
            (\"hello\", ()),
            (\"zil\", ())
        ],
    }
}"
    );
}

// The generator's first attempt places "b" in slot 0 and "a" in slot 1.
#[test]
fn two_entries() {
    let mut map = MapBuilder::new();
    map.entry("a", "1").entry("b", "2");
    let mut ordered = OrderedMapBuilder::new();
    ordered.entry("a", "1").entry("b", "2");
    let set: SetBuilder<&str> = ["a", "b"].into_iter().collect();
    let ordered_set: OrderedSetBuilder<&str> = ["a", "b"].into_iter().collect();
    let cases = [
        (
            map.build().unwrap().to_string(),
            "zil::Map {
    key: 12913932095322966823u64,
    disps: &[
        (0u32, 0u32)
    ],
    entries: &[
        (\"b\", 2),
        (\"a\", 1)
    ],
}",
        ),
        (
            ordered.build().unwrap().to_string(),
            "zil::OrderedMap {
    key: 12913932095322966823u64,
    disps: &[
        (0u32, 0u32)
    ],
    idxs: &[
        1usize, 0usize
    ],
    entries: &[
        (\"a\", 1),
        (\"b\", 2)
    ],
}",
        ),
        (
            set.build().unwrap().to_string(),
            "zil::Set {
    map: zil::Map {
        key: 12913932095322966823u64,
        disps: &[
            (0u32, 0u32)
        ],
        entries: &[
            (\"b\", ()),
            (\"a\", ())
        ],
    }
}",
        ),
        (
            ordered_set.build().unwrap().to_string(),
            "zil::OrderedSet {
    map: zil::OrderedMap {
        key: 12913932095322966823u64,
        disps: &[
            (0u32, 0u32)
        ],
        idxs: &[
            1usize, 0usize
        ],
        entries: &[
            (\"a\", ()),
            (\"b\", ())
        ],
    }
}",
        ),
    ];
    for (written, expected) in cases {
        assert_eq!(written, expected);
    }
}

// Seven one-letter keys take the third hash key; two buckets, seven slots.
// Displacements go four to a line and indices eight, entries one per line.
#[test]
fn rows_of_packed_arrays() {
    let letters = ["a", "b", "c", "d", "e", "f", "g"];
    let ordered: OrderedSetBuilder<&str> = letters.into_iter().collect();
    let text = ordered.build().unwrap().to_string();
    assert!(text.contains(
        "        key: 10121458955350035957u64,
        disps: &[
            (0u32, 4u32), (1u32, 0u32)
        ],
        idxs: &[
            4usize, 3usize, 2usize, 6usize, 1usize, 5usize, 0usize
        ],
"
    ));
    let keys: Vec<u32> = (0..41).collect();
    let map: SetBuilder<u32> = keys.iter().copied().collect();
    let text = map.build().unwrap().to_string();
    let lines: Vec<&str> = text.lines().collect();
    let disps = lines
        .iter()
        .position(|line| line.ends_with("disps: &["))
        .unwrap();
    // 41 keys: nine buckets, so rows of 4, 4 and 1 pairs.
    let rows: Vec<usize> = lines[disps + 1..disps + 4]
        .iter()
        .map(|row| row.matches("u32)").count())
        .collect();
    assert_eq!(rows, [4, 4, 1]);
    assert!(lines[disps + 1].ends_with("),") && lines[disps + 3].ends_with(')'));
    assert_eq!(lines[disps + 4], "        ],");
    let entries: Vec<&&str> = lines
        .iter()
        .filter(|line| line.ends_with("u32, ()),") || line.ends_with("u32, ())"))
        .collect();
    assert_eq!(entries.len(), 41, "one entry per line");
    // The fast table: eleven pilots, in rows of eight and three.
    let mut fast: SetBuilder<u32> = keys.iter().copied().collect();
    let text = fast.fast().build().unwrap().to_string();
    let lines: Vec<&str> = text.lines().collect();
    let pilots = lines
        .iter()
        .position(|line| line == &"        pilots: &[")
        .unwrap();
    let rows: Vec<usize> = lines[pilots + 1..pilots + 3]
        .iter()
        .map(|row| row.matches("u32").count())
        .collect();
    assert_eq!(rows, [8, 3]);
    assert!(lines[pilots + 1].ends_with("u32,") && lines[pilots + 2].ends_with("u32"));
    assert_eq!(lines[pilots + 3], "        ],");
    let entries = lines.iter().filter(|line| line.ends_with(", ()),")).count();
    assert_eq!(entries, 40, "one entry per line, the last without a comma");
}

/// The first error of `builder`, a contract table's or (with `fast`) a
/// fast one's.
macro_rules! error {
    ($builder:expr, $fast:expr) => {{
        let mut builder = $builder;
        if $fast {
            builder.fast();
        }
        builder.build().err().expect("duplicates are an error")
    }};
}

// The same errors for the contract's tables and the fast ones.
#[test]
fn duplicate_keys() {
    for fast in [false, true] {
        duplicate_keys_of(fast);
    }
}

fn duplicate_keys_of(fast: bool) {
    let map_error = |keys: &[&str]| -> Error {
        let mut map = MapBuilder::new();
        for key in keys {
            map.entry(*key, "()");
        }
        error!(map, fast)
    };
    let duplicate = |key: &str, first, second| Error::DuplicateKey {
        key: key.to_string(),
        first,
        second,
    };
    let cases = [
        (map_error(&["a", "b", "a"]), duplicate("\"a\"", 0, 2)),
        // The first repetition in input order, paired with the earliest equal key.
        (
            map_error(&["x", "q\n", "y", "z", "y", "q\n", "q\n"]),
            duplicate("\"y\"", 2, 4),
        ),
        (map_error(&["", ""]), duplicate("\"\"", 0, 1)),
        (
            error!(
                [-1i8, 5, i8::MIN, 5]
                    .into_iter()
                    .collect::<SetBuilder<i8>>(),
                fast
            ),
            duplicate("5i8", 1, 3),
        ),
        (
            error!(
                [*b"ab", *b"cd", *b"ab"]
                    .into_iter()
                    .collect::<OrderedSetBuilder<[u8; 2]>>(),
                fast
            ),
            duplicate("*b\"ab\"", 0, 2),
        ),
        (
            error!(
                [vec![0xffu8], vec![], vec![]]
                    .into_iter()
                    .collect::<SetBuilder<Vec<u8>>>(),
                fast
            ),
            duplicate("b\"\"", 1, 2),
        ),
        (
            error!(
                {
                    let mut map = OrderedMapBuilder::new();
                    map.entry('x', "1").entry('y', "2").entry('x', "3");
                    map
                },
                fast
            ),
            duplicate("'x'", 0, 2),
        ),
    ];
    for (found, expected) in cases {
        assert_eq!(found, expected, "fast: {}", fast);
    }
    assert_eq!(
        map_error(&["html", "htm", "html"]).to_string(),
        "duplicate key \"html\" at positions 0 and 2"
    );
}

// Keys of one type never mix kinds, so values with equal hash input are
// exactly the duplicates: distinct keys of every type build.
#[test]
fn distinct_keys_of_every_type_build() {
    assert!([true, false]
        .into_iter()
        .collect::<SetBuilder<bool>>()
        .build()
        .is_ok());
    assert!(['a', 'b', '\0']
        .into_iter()
        .collect::<SetBuilder<char>>()
        .build()
        .is_ok());
    assert!([0u128, u128::MAX, 1]
        .into_iter()
        .collect::<SetBuilder<u128>>()
        .build()
        .is_ok());
    assert!([&b""[..], b"\0", b"\0\0"]
        .into_iter()
        .collect::<SetBuilder<&[u8]>>()
        .build()
        .is_ok());
    let strings: OrderedSetBuilder<String> = (0..1000).map(|i| format!("key{}", i)).collect();
    assert!(strings.build().is_ok());
}
