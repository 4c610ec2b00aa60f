//! The runtime's key hashing against the vectors that the C++ key hashing
//! wrote (data/hash_vectors.txt, in the format of tools/hash_vector_file.h):
//! for every line, the typed key feeds exactly the listed bytes to the hasher
//! and gets exactly the listed hash words, and every kind that the file lists
//! is one this test checks.

use std::collections::BTreeSet;

use zil::{displace, hash, Hashes, ZilHash};

#[path = "support/hash_input.rs"]
mod hash_input;
#[path = "support/hex.rs"]
mod hex;

use hash_input::input as input_of;
use hex::from_hex;

const VECTORS: &str = include_str!("data/hash_vectors.txt");

/// One line of the vector file.
struct Vector<'a> {
    line: &'a str,
    kind: &'a str,
    value: &'a str,
    input: Vec<u8>,
    key: u64,
    hashes: Hashes,
}

fn parse(line: &str) -> Vector<'_> {
    let fields: Vec<&str> = line.split(' ').collect();
    assert_eq!(fields.len(), 7, "line {line:?} needs seven fields");
    let word = |i: usize| {
        fields[i]
            .parse::<u32>()
            .unwrap_or_else(|_| panic!("bad word in {line:?}"))
    };
    Vector {
        line,
        kind: fields[0],
        value: fields[1],
        input: from_hex(fields[2]),
        key: fields[3]
            .parse()
            .unwrap_or_else(|_| panic!("bad hash key in {line:?}")),
        hashes: Hashes {
            select: word(4),
            scale: word(5),
            offset: word(6),
        },
    }
}

/// Checks one typed key against its vector; returns a description of every
/// mismatch.
fn check<T: ZilHash + ?Sized>(v: &Vector<'_>, what: &str, value: &T, failures: &mut Vec<String>) {
    let input = input_of(value);
    if input != v.input {
        failures.push(format!(
            "{}: {what} feeds {input:02x?}, expected {:02x?}",
            v.line, v.input
        ));
    }
    let hashes = hash(value, v.key);
    if hashes != v.hashes {
        failures.push(format!("{}: {what} hashes to {hashes:?}", v.line));
    }
}

fn int<T: std::str::FromStr>(v: &Vector<'_>) -> T {
    v.value
        .parse()
        .unwrap_or_else(|_| panic!("bad {} value in {:?}", v.kind, v.line))
}

fn check_line(v: &Vector<'_>, failures: &mut Vec<String>) {
    match v.kind {
        "text" => {
            let text = String::from_utf8(from_hex(v.value)).expect("text vectors are UTF-8");
            check(v, "&str", text.as_str(), failures);
            check(v, "String", &text, failures);
        }
        "bytes" => {
            let bytes = from_hex(v.value);
            check(v, "&[u8]", bytes.as_slice(), failures);
            check(v, "Vec<u8>", &bytes, failures);
        }
        "char" => {
            let c = char::from_u32(int(v)).expect("char vectors are scalar values");
            check(v, "char", &c, failures);
        }
        "bool" => check(v, "bool", &int::<bool>(v), failures),
        "i8" => check(v, "i8", &int::<i8>(v), failures),
        "i16" => check(v, "i16", &int::<i16>(v), failures),
        "i32" => check(v, "i32", &int::<i32>(v), failures),
        "i64" => check(v, "i64", &int::<i64>(v), failures),
        "i128" => check(v, "i128", &int::<i128>(v), failures),
        "u8" => check(v, "u8", &int::<u8>(v), failures),
        "u16" => check(v, "u16", &int::<u16>(v), failures),
        "u32" => check(v, "u32", &int::<u32>(v), failures),
        "u64" => check(v, "u64", &int::<u64>(v), failures),
        "u128" => check(v, "u128", &int::<u128>(v), failures),
        other => failures.push(format!("{}: unknown kind {other:?}", v.line)),
    }
}

#[test]
fn every_vector_matches() {
    let mut failures = Vec::new();
    let mut kinds = BTreeSet::new();
    let mut listed: Option<BTreeSet<&str>> = None;
    for line in VECTORS
        .lines()
        .filter(|l| !l.is_empty() && !l.starts_with('#'))
    {
        if let Some(names) = line.strip_prefix("kinds ") {
            assert!(listed.is_none(), "a second kinds line: {line:?}");
            listed = Some(names.split(' ').collect());
            continue;
        }
        let v = parse(line);
        kinds.insert(v.kind);
        // A kind this test does not know is a failure of its own.
        check_line(&v, &mut failures);
    }
    // The file lists exactly the kinds it holds vectors of.
    assert_eq!(
        listed.as_ref(),
        Some(&kinds),
        "the kinds line against the vectors"
    );
    assert!(
        failures.is_empty(),
        "{} mismatches:\n{}",
        failures.len(),
        failures.join("\n")
    );
    // A file that lost a kind would otherwise pass without checking it.
    let all = [
        "text", "bytes", "char", "bool", "i8", "i16", "i32", "i64", "i128", "u8", "u16", "u32",
        "u64", "u128",
    ];
    let missing: Vec<_> = all.iter().filter(|k| !kinds.contains(*k)).collect();
    assert!(missing.is_empty(), "no vectors of kind {missing:?}");
}

#[test]
fn worked_values() {
    let cases = [
        (hash("abc", 0), [1689579188, 1538636312, 471913165]),
        (
            hash("abc", 12913932095322966823),
            [0x1CEA1A1C, 0xF15DA8AA, 0x586C63A1],
        ),
        (hash("", 0), [0x2134935D, 0x61D9B40D, 0x31FB3303]),
        (hash(&'a', 0), [0x8F4BF6D6, 0x1172BF04, 0x1569BD8B]),
    ];
    for (i, (got, [select, scale, offset])) in cases.into_iter().enumerate() {
        assert_eq!(
            got,
            Hashes {
                select,
                scale,
                offset
            },
            "case {i}"
        );
    }
}

#[test]
fn displace_wraps_in_32_bits() {
    let cases = [
        // (scale, offset, d1, d2) -> result
        ((0x5BB5BA18, 0x1C20D2CD, 3, 7), 0x2F42011C),
        (
            (0xFFFF_FFFF, 0xFFFF_FFFF, 0xFFFF_FFFF, 0xFFFF_FFFF),
            0xFFFF_FFFF,
        ),
        ((0x5BB5BA18, 0x1C20D2CD, 0, 0), 0x1C20D2CD),
        ((2, 0, 0x8000_0000, 5), 5),
    ];
    for ((scale, offset, d1, d2), expected) in cases {
        assert_eq!(
            displace(scale, offset, d1, d2),
            expected,
            "displace({scale:#x}, {offset:#x}, {d1}, {d2})"
        );
    }
}

/// Keys of different types whose hash input is the same bytes hash alike;
/// the runtime depends on it, since a `[u8; N]`-keyed map is built from the
/// same input as a byte-string-keyed one.
#[test]
fn equal_inputs_hash_alike_across_types() {
    let key = 12913932095322966823;
    let groups: [&[&dyn Fn() -> Hashes]; 4] = [
        &[
            &|| hash("ab", key),
            &|| hash(b"ab", key),
            &|| hash(&[97u8, 98], key),
            &|| hash(&b"ab"[..], key),
        ],
        &[&|| hash(&-1i8, key), &|| hash(&255u8, key), &|| {
            hash(b"\xff", key)
        }],
        &[
            &|| hash(&'a', key),
            &|| hash(&97i32, key),
            &|| hash(&97u32, key),
            &|| hash("a\0\0\0", key),
        ],
        &[&|| hash(&-1i128, key), &|| hash(&u128::MAX, key), &|| {
            hash(&[0xffu8; 16], key)
        }],
    ];
    for (i, group) in groups.iter().enumerate() {
        let first = group[0]();
        for (j, h) in group.iter().enumerate() {
            assert_eq!(h(), first, "group {i}, member {j}");
        }
    }
    // A char hashes by its scalar value, a text by its UTF-8 bytes.
    assert_ne!(hash(&'é', key), hash("é", key));
    assert_eq!(input_of(&-2i128), [&[0xfe][..], &[0xff; 15][..]].concat());
}
