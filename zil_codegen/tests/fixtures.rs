//! The data files in tests/data and the text written for them: zil_codegen
//! must write exactly the text that `zil-expand --data` is checked against
//! (tools/tests/expand_data_test.cpp), so that the two writers cannot drift
//! apart.
//!
//! `NAME.txt` is a data file, one entry per line: a map line is the key, a tab
//! and the value expression; a set line is the key. `NAME.KIND.expected` is
//! the text for KIND (`map`, `ordered_map`, `set`, `ordered_set`) followed by a
//! newline, as `writeln!` writes it; `NAME.KIND.fast.expected` the fast
//! table's text (the builder after `fast()`, `zil-expand --data --fast`).

use std::collections::BTreeSet;
use std::fs;
use std::path::PathBuf;

use zil_codegen::{MapBuilder, OrderedMapBuilder, OrderedSetBuilder, SetBuilder};

const KINDS: [&str; 4] = ["map", "ordered_map", "set", "ordered_set"];

fn data_dir() -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("tests/data")
}

/// The entries of a data file as zil-expand reads it: a leading byte order
/// mark dropped, "\r\n" ending a line like "\n", empty lines skipped, a map
/// line split at its first tab. The fixtures write every key plainly:
/// zil-expand reads a key starting with `"` as a quoted key and refuses a map
/// key ending in a space, which this reader does not do.
fn entries(text: &str, map: bool) -> Vec<(&str, &str)> {
    let text = text.strip_prefix('\u{feff}').unwrap_or(text);
    text.lines()
        .filter(|line| !line.is_empty())
        .map(|line| {
            if !map {
                return (line, "()");
            }
            line.split_once('\t')
                .unwrap_or_else(|| panic!("map line without a tab: {:?}", line))
        })
        .inspect(|(key, _)| {
            let quoted = key.starts_with('"');
            let refused = map && key.ends_with(' ');
            assert!(
                !quoted && !refused,
                "a fixture key that zil-expand reads differently: {:?}",
                key
            )
        })
        .collect()
}

/// What the builder of `kind` writes for `entries` (a fast table when
/// `fast`), with `writeln!`'s newline.
fn written(kind: &str, fast: bool, entries: &[(&str, &str)]) -> String {
    // Calls `fast()` on the builder when asked to, then `build()`.
    macro_rules! text {
        ($builder:expr) => {{
            let mut builder = $builder;
            if fast {
                builder.fast();
            }
            builder.build().unwrap().to_string()
        }};
    }
    let keys = entries.iter().map(|(key, _)| *key);
    let code = match kind {
        "map" => {
            let mut map = MapBuilder::new();
            for (key, value) in entries {
                map.entry(*key, value);
            }
            text!(map)
        }
        "ordered_map" => {
            let mut map = OrderedMapBuilder::new();
            for (key, value) in entries {
                map.entry(*key, value);
            }
            text!(map)
        }
        "set" => text!(keys.collect::<SetBuilder<&str>>()),
        "ordered_set" => text!(keys.collect::<OrderedSetBuilder<&str>>()),
        _ => panic!("unknown kind {}", kind),
    };
    format!("{}\n", code)
}

#[test]
fn builders_write_the_expected_text_of_every_fixture() {
    let mut kinds_seen = BTreeSet::new();
    for dir_entry in fs::read_dir(data_dir()).unwrap() {
        let path = dir_entry.unwrap().path();
        let name = path.file_name().unwrap().to_str().unwrap().to_string();
        let Some(stem_and_kind) = name.strip_suffix(".expected") else {
            continue;
        };
        let (stem_and_kind, fast) = match stem_and_kind.strip_suffix(".fast") {
            Some(stem_and_kind) => (stem_and_kind, true),
            None => (stem_and_kind, false),
        };
        let (stem, kind) = stem_and_kind
            .split_once('.')
            .unwrap_or_else(|| panic!("{} is not NAME.KIND[.fast].expected", name));
        assert!(KINDS.contains(&kind), "{}: unknown kind {}", name, kind);
        let data = fs::read_to_string(data_dir().join(format!("{}.txt", stem))).unwrap();
        let expected = fs::read_to_string(&path).unwrap();
        let map = kind.ends_with("map");
        assert_eq!(
            written(kind, fast, &entries(&data, map)),
            expected,
            "{}: zil_codegen writes other text for {}.txt",
            name,
            stem
        );
        kinds_seen.insert((kind.to_string(), fast));
    }
    // The fixtures cover all four writers, contract and fast.
    let all: BTreeSet<(String, bool)> = KINDS
        .iter()
        .flat_map(|kind| [(kind.to_string(), false), (kind.to_string(), true)])
        .collect();
    assert_eq!(kinds_seen, all);
}
