//! Generated text against the macros: for each key list, a program holds the
//! four structures that zil_codegen writes and the four that the macros
//! build from the same keys, and checks at run time that each pair has the
//! same `key`, `disps`, `idxs` and `entries` (keys, values and their order),
//! and that every key is found in the generated structure. The same again
//! for the fast tables: the builders after `fast()` against the macros with
//! `#![fast]`, pair by pair the same `seed`, `pilots`, `idxs` and `entries`.
//!
//! Each key list comes twice: as Rust values for the builders, and spelled
//! by hand as macro input, often with other escapes or bases than the
//! builders write (`"\x41"`, `0xffu8`, `[97, 98]`). The macros also get a
//! third copy of the keys, as the builders write them, which shows that the
//! macros read the written literals back to the same keys.
//!
//! The programs are written to the test's temporary folder and compiled and
//! run by trybuild, with zil (and its macros) as a dependency.

use std::fmt::Write as _;
use std::path::PathBuf;

use zil_codegen::{Key, Literal, MapBuilder, OrderedMapBuilder, OrderedSetBuilder, SetBuilder};

/// One key list: its Rust key type as the structures name it, the keys as
/// values, and each key as spelled in the macro bodies.
struct Case<K> {
    name: &'static str,
    key_type: &'static str,
    keys: Vec<K>,
    spelled: Vec<String>,
}

impl<K: Key + Clone> Case<K> {
    fn new(name: &'static str, key_type: &'static str, keys: Vec<K>, spelled: &[&str]) -> Self {
        assert_eq!(keys.len(), spelled.len(), "case {}", name);
        let spelled = spelled.iter().map(|s| s.to_string()).collect();
        Case {
            name,
            key_type,
            keys,
            spelled,
        }
    }

    /// The keys spelled as the builders write them.
    fn written(&self) -> Vec<String> {
        self.keys
            .iter()
            .map(|key| Literal(key).to_string())
            .collect()
    }

    /// The program: generated structures, macro structures, checks, for
    /// the contract's tables and the fast ones.
    fn program(&self) -> String {
        let mut text = String::from(PRELUDE);
        for fast in [false, true] {
            self.structures(fast, &mut text);
        }
        text.push_str(MAIN);
        text
    }

    /// The statics `GEN_*` (the builders' text), `MAC_*` (the macros over
    /// the keys as spelled) and `LIT_*` (the macros over the keys as the
    /// builders write them) of one family: `*_MAP`, `*_ORDERED_MAP`, `*_SET`
    /// and `*_ORDERED_SET`, named `*_FAST_MAP` … and with the fast types,
    /// builders after `fast()` and macro bodies opening with `#![fast]` when
    /// `fast`.
    fn structures(&self, fast: bool, text: &mut String) {
        let mut map = MapBuilder::new();
        let mut ordered_map = OrderedMapBuilder::new();
        for (i, key) in self.keys.iter().enumerate() {
            let value = format!("{}u32", i);
            map.entry(key.clone(), &value);
            ordered_map.entry(key.clone(), &value);
        }
        let mut set: SetBuilder<K> = self.keys.iter().cloned().collect();
        let mut ordered_set: OrderedSetBuilder<K> = self.keys.iter().cloned().collect();
        if fast {
            map.fast();
            ordered_map.fast();
            set.fast();
            ordered_set.fast();
        }
        let k = self.key_type;
        let (family, types, marker) = if fast {
            ("FAST_", "Fast", "#![fast]\n    ")
        } else {
            ("", "", "")
        };
        let generated = [
            (
                "MAP",
                format!("zil::{}Map<{}, u32>", types, k),
                map.build().unwrap().to_string(),
            ),
            (
                "ORDERED_MAP",
                format!("zil::{}OrderedMap<{}, u32>", types, k),
                ordered_map.build().unwrap().to_string(),
            ),
            (
                "SET",
                format!("zil::{}Set<{}>", types, k),
                set.build().unwrap().to_string(),
            ),
            (
                "ORDERED_SET",
                format!("zil::{}OrderedSet<{}>", types, k),
                ordered_set.build().unwrap().to_string(),
            ),
        ];
        for (name, ty, code) in &generated {
            writeln!(text, "static GEN_{}{}: {} = {};", family, name, ty, code).unwrap();
        }
        for (prefix, keys) in [("MAC", &self.spelled), ("LIT", &self.written())] {
            let pairs: Vec<String> = keys
                .iter()
                .enumerate()
                .map(|(i, key)| format!("{} => {}u32", key, i))
                .collect();
            let (pairs, keys) = (pairs.join(",\n    "), keys.join(",\n    "));
            for (name, ty, _) in &generated {
                let body = if name.ends_with("MAP") { &pairs } else { &keys };
                let macro_name = format!("zil_{}", name.to_lowercase());
                writeln!(
                    text,
                    "static {}_{}{}: {} = zil::{}! {{\n    {}{}\n}};",
                    prefix, family, name, ty, macro_name, marker, body
                )
                .unwrap();
            }
        }
    }
}

/// Checks shared by every program.
const PRELUDE: &str = r#"
use std::fmt::Debug;
use zil::{FastMap, FastOrderedMap, Map, OrderedMap, ZilBorrow, ZilHash};

fn same_map<K: PartialEq + Debug, V: PartialEq + Debug>(a: &Map<K, V>, b: &Map<K, V>) {
    assert_eq!(a.key, b.key, "key");
    assert_eq!(a.disps, b.disps, "disps");
    assert_eq!(a.entries, b.entries, "entries");
}

fn same_ordered_map<K: PartialEq + Debug, V: PartialEq + Debug>(a: &OrderedMap<K, V>, b: &OrderedMap<K, V>) {
    assert_eq!(a.key, b.key, "key");
    assert_eq!(a.disps, b.disps, "disps");
    assert_eq!(a.idxs, b.idxs, "idxs");
    assert_eq!(a.entries, b.entries, "entries");
}

fn finds_every_key<K, V>(map: &Map<K, V>, ordered: &OrderedMap<K, V>)
where
    K: ZilHash + ZilBorrow<K> + Debug,
    V: PartialEq + Debug,
{
    for (i, (k, v)) in ordered.entries.iter().enumerate() {
        assert_eq!(map.get(k), Some(v), "map.get({:?})", k);
        assert_eq!(ordered.get_index_of(k), Some(i), "ordered.get_index_of({:?})", k);
    }
    assert_eq!(map.len(), ordered.len());
}

fn same_fast_map<K: PartialEq + Debug, V: PartialEq + Debug>(a: &FastMap<K, V>, b: &FastMap<K, V>) {
    assert_eq!(a.seed, b.seed, "seed");
    assert_eq!(a.pilots, b.pilots, "pilots");
    assert_eq!(a.entries, b.entries, "entries");
}

fn same_fast_ordered_map<K: PartialEq + Debug, V: PartialEq + Debug>(
    a: &FastOrderedMap<K, V>,
    b: &FastOrderedMap<K, V>,
) {
    assert_eq!(a.seed, b.seed, "seed");
    assert_eq!(a.pilots, b.pilots, "pilots");
    assert_eq!(a.idxs, b.idxs, "idxs");
    assert_eq!(a.entries, b.entries, "entries");
}

fn fast_finds_every_key<K, V>(map: &FastMap<K, V>, ordered: &FastOrderedMap<K, V>)
where
    K: ZilHash + ZilBorrow<K> + Debug,
    V: PartialEq + Debug,
{
    for (i, (k, v)) in ordered.entries.iter().enumerate() {
        assert_eq!(map.get(k), Some(v), "fast map.get({:?})", k);
        assert_eq!(ordered.get_index_of(k), Some(i), "fast ordered.get_index_of({:?})", k);
    }
    assert_eq!(map.len(), ordered.len());
}
"#;

const MAIN: &str = r#"
fn main() {
    for (name, built) in [("macro", &MAC_MAP), ("written keys", &LIT_MAP)] {
        println!("zil::Map against the {}", name);
        same_map(&GEN_MAP, built);
    }
    for (name, built) in [("macro", &MAC_ORDERED_MAP), ("written keys", &LIT_ORDERED_MAP)] {
        println!("zil::OrderedMap against the {}", name);
        same_ordered_map(&GEN_ORDERED_MAP, built);
    }
    for (name, built) in [("macro", &MAC_SET), ("written keys", &LIT_SET)] {
        println!("zil::Set against the {}", name);
        same_map(&GEN_SET.map, &built.map);
    }
    for (name, built) in [("macro", &MAC_ORDERED_SET), ("written keys", &LIT_ORDERED_SET)] {
        println!("zil::OrderedSet against the {}", name);
        same_ordered_map(&GEN_ORDERED_SET.map, &built.map);
    }
    finds_every_key(&GEN_MAP, &GEN_ORDERED_MAP);
    finds_every_key(&GEN_SET.map, &GEN_ORDERED_SET.map);
    for (name, built) in [("macro", &MAC_FAST_MAP), ("written keys", &LIT_FAST_MAP)] {
        println!("zil::FastMap against the {}", name);
        same_fast_map(&GEN_FAST_MAP, built);
    }
    for (name, built) in [("macro", &MAC_FAST_ORDERED_MAP), ("written keys", &LIT_FAST_ORDERED_MAP)] {
        println!("zil::FastOrderedMap against the {}", name);
        same_fast_ordered_map(&GEN_FAST_ORDERED_MAP, built);
    }
    for (name, built) in [("macro", &MAC_FAST_SET), ("written keys", &LIT_FAST_SET)] {
        println!("zil::FastSet against the {}", name);
        same_fast_map(&GEN_FAST_SET.map, &built.map);
    }
    for (name, built) in [("macro", &MAC_FAST_ORDERED_SET), ("written keys", &LIT_FAST_ORDERED_SET)] {
        println!("zil::FastOrderedSet against the {}", name);
        same_fast_ordered_map(&GEN_FAST_ORDERED_SET.map, &built.map);
    }
    fast_finds_every_key(&GEN_FAST_MAP, &GEN_FAST_ORDERED_MAP);
    fast_finds_every_key(&GEN_FAST_SET.map, &GEN_FAST_ORDERED_SET.map);
}
"#;

fn folder() -> PathBuf {
    let dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("zil_codegen_agree");
    std::fs::create_dir_all(&dir).unwrap();
    dir
}

fn write<K: Key + Clone>(case: Case<K>, files: &mut Vec<PathBuf>) {
    let path = folder().join(format!("{}.rs", case.name));
    std::fs::write(&path, case.program()).unwrap();
    files.push(path);
}

#[test]
fn generated_text_builds_what_the_macros_build() {
    let mut files = Vec::new();
    write(
        Case::new(
            "text",
            "&str",
            vec![
                "",
                "a",
                "A",
                "é",
                "日本",
                "😀",
                "tab\t",
                "quote\"",
                "back\\slash",
                "it's",
                "nl\n",
                "cr\r",
                "nul\0",
                "\u{7f}",
                "\u{85}",
                "\u{a0}",
                "a\u{202e}b",
                "\u{2066}",
                "\u{200b}",
                "\u{feff}",
                "\u{301}",
                "line continued",
                "\u{10ffff}",
            ],
            &[
                r#""""#,
                r#""a""#,
                r#""\x41""#,
                r#""\u{e9}""#,
                r#""日本""#,
                r#""\u{1F600}""#,
                r#""tab	""#,
                r##"r#"quote""#"##,
                r#"r"back\slash""#,
                r#""it\'s""#,
                "\"nl\n\"",
                r#""cr\r""#,
                r#""nul\x00""#,
                r#""\x7f""#,
                r#""\u{0085}""#,
                r#""\u{a0}""#,
                r#""a\u{202E}b""#,
                r#""\u{2066}""#,
                r#""\u{200b}""#,
                r#""\u{feff}""#,
                r#""\u{301}""#,
                "\"line \\\n      continued\"",
                r#""\u{10FFFF}""#,
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "letters",
            "&str",
            vec!["a", "b", "c", "d", "e", "f", "g"],
            &[
                r#""a""#, r#""b""#, r#""c""#, r#""d""#, r#""e""#, r#""f""#, r#""g""#,
            ],
        ),
        &mut files,
    );
    let many: Vec<String> = (0..600)
        .map(|i| format!("word{}", i * 7919 % 10007))
        .collect();
    let many_spelled: Vec<String> = many.iter().map(|w| format!("\"{}\"", w)).collect();
    let many_spelled: Vec<&str> = many_spelled.iter().map(String::as_str).collect();
    write(
        Case::new("many_strings", "&str", many, &many_spelled),
        &mut files,
    );
    write(
        Case::new("one", "&str", vec!["only"], &[r#""only""#]),
        &mut files,
    );
    write(Case::<&str>::new("empty", "&str", vec![], &[]), &mut files);
    write(
        Case::new(
            "byte_slices",
            "&[u8]",
            vec![
                &b""[..],
                b"\xff",
                b"ab",
                b"\0\x01",
                b"\"\\",
                "é".as_bytes(),
                b"a longer byte string",
            ],
            &[
                r#"b"""#,
                r#"b"\xFF""#,
                r#"br"ab""#,
                r#"b"\0\x01""#,
                r#"b"\"\\""#,
                r#"b"\xc3\xa9""#,
                r#"b"a longer byte string""#,
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "byte_vectors",
            "&[u8]",
            vec![vec![], vec![0u8; 9], (0..=255).collect::<Vec<u8>>()],
            &[
                r#"b"""#,
                r#"b"\x00\0\x00\0\x00\0\x00\0\0""#,
                &format!(
                    "b\"{}\"",
                    (0..=255u8)
                        .map(|b| format!("\\x{:02x}", b))
                        .collect::<String>()
                ),
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "byte_arrays",
            "[u8; 2]",
            vec![[0, 0], *b"ab", [255, 1], *b"\\\"", [10, 13]],
            &[
                "[0, 0]",
                r#"*b"ab""#,
                "[0xffu8, 1]",
                r##"*br#"\""#"##,
                r#"*b"\n\r""#,
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "byte_string_refs",
            "&[u8; 3]",
            vec![b"abc", b"\0\0\0", b"\xfe\xff "],
            &[r#"b"abc""#, r#"b"\0\0\0""#, r#"b"\xfe\xff ""#],
        ),
        &mut files,
    );
    write(
        Case::new(
            "chars",
            "char",
            vec![
                'a',
                '\'',
                '"',
                '\\',
                'é',
                '\0',
                '\n',
                '\u{202e}',
                '\u{10ffff}',
                'Ω',
            ],
            &[
                "'a'",
                r"'\''",
                r#"'\"'"#,
                r"'\\'",
                r"'\u{E9}'",
                r"'\x00'",
                r"'\n'",
                r"'\u{202e}'",
                r"'\u{10ffff}'",
                "'Ω'",
            ],
        ),
        &mut files,
    );
    write(
        Case::new("bools", "bool", vec![true, false], &["true", "false"]),
        &mut files,
    );
    write(
        Case::new(
            "u8",
            "u8",
            vec![0u8, 97, 255, 16],
            &["0u8", "b'a'", "0xffu8", "0o20u8"],
        ),
        &mut files,
    );
    write(
        Case::new(
            "i8",
            "i8",
            vec![i8::MIN, -1, 0, i8::MAX, -100],
            &["-0x80i8", "-1i8", "-0i8", "0x7fi8", "-1_00i8"],
        ),
        &mut files,
    );
    write(
        Case::new(
            "u16",
            "u16",
            vec![0, 1, u16::MAX, 0x1234],
            &["0u16", "1u16", "65_535u16", "0x1234u16"],
        ),
        &mut files,
    );
    write(
        Case::new(
            "i16",
            "i16",
            vec![i16::MIN, -300, 7, i16::MAX],
            &["-32768i16", "-300i16", "7i16", "0b0111_1111_1111_1111i16"],
        ),
        &mut files,
    );
    write(
        Case::new(
            "u32",
            "u32",
            vec![0, 97, u32::MAX, 2, 3, 5, 7, 11],
            &[
                "0u32",
                "0x61u32",
                "4294967295u32",
                "2u32",
                "3u32",
                "5u32",
                "7u32",
                "11u32",
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "i32",
            "i32",
            vec![i32::MIN, -1, 0, i32::MAX],
            &["-2147483648i32", "-1i32", "0i32", "2147483647i32"],
        ),
        &mut files,
    );
    let spread: Vec<u64> = (0..300u64)
        .map(|i| i.wrapping_mul(0x9E37_79B9_7F4A_7C15))
        .collect();
    let spread_spelled: Vec<String> = spread.iter().map(|v| format!("0x{:x}u64", v)).collect();
    let spread_spelled: Vec<&str> = spread_spelled.iter().map(String::as_str).collect();
    write(Case::new("u64", "u64", spread, &spread_spelled), &mut files);
    write(
        Case::new(
            "i64",
            "i64",
            vec![i64::MIN, -1, i64::MAX],
            &[
                "-9223372036854775808i64",
                "-1i64",
                "0x7fff_ffff_ffff_ffffi64",
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "u128",
            "u128",
            vec![0, u128::MAX, 1 << 64],
            &[
                "0u128",
                "340282366920938463463374607431768211455u128",
                "0x1_0000_0000_0000_0000u128",
            ],
        ),
        &mut files,
    );
    write(
        Case::new(
            "i128",
            "i128",
            vec![i128::MIN, -1, i128::MAX, 12345],
            &[
                "-170141183460469231731687303715884105728i128",
                "-1i128",
                "0x7fffffffffffffffffffffffffffffffi128",
                "12345i128",
            ],
        ),
        &mut files,
    );

    let t = trybuild::TestCases::new();
    for file in &files {
        t.pass(file);
    }
}
