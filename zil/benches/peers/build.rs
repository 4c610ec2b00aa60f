//! Writes a quickphf table for every data file of the lookup benchmark and
//! turns on the peer contenders of ../lookup.rs.
//!
//! quickphf builds its tables in a build script only, so this script reads
//! the same `table! { Kind shape "key"=>value, … }` files that the `zil_map!`
//! and frozen-collections tables are expanded from, and writes, for
//! `data/short_10.rs`, `$OUT_DIR/quickphf/short_10.rs` holding
//! `pub static QUICKPHF: ::quickphf::PhfMap<…, u32> = …;`.
//!
//! With `ZIL_LOOKUP_LARGE=1` (set by lookup.py) it also reads the
//! 100 000-key tables of data/large/ and sets `zil_bench_large`.

use std::fmt;
use std::fs;
use std::path::{Path, PathBuf};

use quickphf_codegen::{build_map, ConstInstantiable};

const SMALL_SIZES: [usize; 2] = [10, 1000];
const LARGE_SIZE: usize = 100_000;
const PREFIXES: [&str; 4] = ["short", "long", "u64", "bytes"];

/// A `[u8; 16]` key, spelled in the generated source as the benchmark's
/// own key type `crate::Key16`: quickphf takes keys of the types that it
/// can write as constants, which do not include arrays.
#[derive(PartialEq, Eq, Hash)]
struct Key16([u8; 16]);

impl ConstInstantiable for Key16 {
    fn fmt_const_new(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "crate::Key16({:?})", self.0)
    }
}

/// The keys of one data file, in the order written (the value of each key
/// is its position, which the reader checks).
enum Keys {
    Text(Vec<String>),
    U64(Vec<u64>),
    Bytes(Vec<[u8; 16]>),
}

/// Reads the entries of a data file. The generator writes string and byte
/// string keys without escapes (its alphabets hold neither `"` nor `\`),
/// `u64` keys as `0x…u64`, and values as the entry's position.
fn read_keys(path: &Path) -> Keys {
    let source = fs::read_to_string(path).unwrap_or_else(|e| panic!("{}: {e}", path.display()));
    let body_at = source.find("table! {").expect("a table! call") + "table! {".len();
    let header_end = body_at + source[body_at..].find('\n').expect("a header line");
    let kind = source[body_at..header_end]
        .split_whitespace()
        .next()
        .expect("a kind");
    let body = source[header_end..]
        .trim_end()
        .strip_suffix('}')
        .expect("a closing brace");
    let mut rest = body.trim_start();
    let mut texts = Vec::new();
    let mut numbers = Vec::new();
    while !rest.is_empty() {
        let (key, after) =
            if let Some(quoted) = rest.strip_prefix("b\"").or_else(|| rest.strip_prefix('"')) {
                let end = quoted.find('"').expect("a closing quote");
                (&quoted[..end], &quoted[end + 1..])
            } else {
                let end = rest.find("=>").expect("=>");
                let number = rest[..end].strip_suffix("u64").expect("a u64 key");
                let number = number.strip_prefix("0x").expect("a hexadecimal key");
                numbers.push(u64::from_str_radix(number, 16).expect("a u64 key"));
                ("", &rest[end..])
            };
        texts.push(key.to_owned());
        let after = after.strip_prefix("=>").expect("=>");
        let comma = after.find(',').expect("a comma after the value");
        let value: usize = after[..comma].parse().expect("a value");
        assert_eq!(
            value,
            texts.len() - 1,
            "{}: values are positions",
            path.display()
        );
        rest = after[comma + 1..].trim_start();
    }
    match kind {
        "ShortText" | "LongText" => Keys::Text(texts),
        "U64" => Keys::U64(numbers),
        "Bytes16" => Keys::Bytes(
            texts
                .iter()
                .map(|t| t.as_bytes().try_into().expect("16 bytes"))
                .collect(),
        ),
        other => panic!("{}: unknown kind {other}", path.display()),
    }
}

/// The Rust source of the quickphf static for one data file.
fn quickphf_source(keys: &Keys) -> String {
    match keys {
        Keys::Text(keys) => {
            let keys: Vec<&str> = keys.iter().map(String::as_str).collect();
            let values: Vec<u32> = (0..keys.len() as u32).collect();
            format!(
                "pub static QUICKPHF: ::quickphf::PhfMap<&'static str, u32> = {};\n",
                build_map(&keys, &values)
            )
        }
        Keys::U64(keys) => {
            let values: Vec<u32> = (0..keys.len() as u32).collect();
            format!(
                "pub static QUICKPHF: ::quickphf::PhfMap<u64, u32> = {};\n",
                build_map(keys, &values)
            )
        }
        Keys::Bytes(keys) => {
            let keys: Vec<Key16> = keys.iter().map(|k| Key16(*k)).collect();
            let values: Vec<u32> = (0..keys.len() as u32).collect();
            format!(
                "pub static QUICKPHF: ::quickphf::PhfMap<crate::Key16, u32> = {};\n",
                build_map(&keys, &values)
            )
        }
    }
}

fn main() {
    println!("cargo:rustc-check-cfg=cfg(zil_bench_peers)");
    println!("cargo:rustc-check-cfg=cfg(zil_bench_large)");
    println!("cargo:rustc-cfg=zil_bench_peers");
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=ZIL_LOOKUP_LARGE");
    let data = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap()).join("../data");
    let out = PathBuf::from(std::env::var("OUT_DIR").unwrap()).join("quickphf");
    fs::create_dir_all(&out).unwrap();
    let mut files: Vec<(PathBuf, String)> = Vec::new();
    for prefix in PREFIXES {
        for size in SMALL_SIZES {
            let name = format!("{prefix}_{size}.rs");
            files.push((data.join(&name), name));
        }
    }
    if std::env::var("ZIL_LOOKUP_LARGE").as_deref() == Ok("1") {
        println!("cargo:rustc-cfg=zil_bench_large");
        for prefix in PREFIXES {
            let name = format!("{prefix}_{LARGE_SIZE}.rs");
            files.push((data.join("large").join(&name), name));
        }
    }
    for (path, name) in files {
        println!("cargo:rerun-if-changed={}", path.display());
        let source = quickphf_source(&read_keys(&path));
        let target = out.join(name);
        if fs::read_to_string(&target).ok().as_deref() != Some(source.as_str()) {
            fs::write(&target, source).unwrap();
        }
    }
}
