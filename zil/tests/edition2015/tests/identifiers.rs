//! Values that use `async`, `dyn` and `try` as names, which only the 2015
//! edition allows: the macros must read them as names (the token after them
//! cannot start an `async` block or closure, a `try` block or a `dyn` type),
//! find where each value ends and leave it unchanged.
#![allow(non_upper_case_globals, deprecated)]

extern crate zil;

use zil::{zil_map, zil_ordered_map, Map, OrderedMap};

const dyn: u64 = 40;

const fn async(x: u64) -> u64 {
    x + 1
}

mod try {
    pub const VALUE: u64 = 7;
}

struct Fields {
    async: u64,
    dyn: u64,
    try: u64,
}

impl Fields {
    const fn try(&self) -> u64 {
        self.async + self.dyn + self.try
    }
}

const FIELDS: Fields = Fields {
    async: 1,
    dyn: 2,
    try: 3,
};

static NAMES: Map<&str, u64> = zil_map! {
    "dyn" => dyn,
    "dyn + 2" => dyn + 2,
    "dyn as u8" => dyn as u8 as u64,
    "dyn < 41" => (dyn < 41) as u64,
    "async call" => async(dyn),
    "async in a sum" => async(1) * 2 + async(0),
    "try path" => try::VALUE,
    "field struct" => Fields { async: 5, dyn: 6, try: 7 }.async,
    "fields" => FIELDS.dyn * 10 + FIELDS.try,
    "method try" => FIELDS.try(),
    "block" => { let async = 3; let try = async * 2; try + dyn },
};

// `try!` is 2015's `?`: a closure value whose body uses it.
type Parse = fn(&str) -> Result<u64, std::num::ParseIntError>;

static PARSERS: OrderedMap<&str, Parse> = zil_ordered_map! {
    "plain" => |s| Ok(try!(s.parse::<u64>())),
    "plus dyn" => |s| Ok(try!(s.parse::<u64>()) + dyn),
    "closure names" => |try| try.parse::<u64>().map(|n| n * 2),
};

#[test]
fn names_are_read_as_names() {
    let expected: &[(&str, u64)] = &[
        ("dyn", 40),
        ("dyn + 2", 42),
        ("dyn as u8", 40),
        ("dyn < 41", 1),
        ("async call", 41),
        ("async in a sum", 5),
        ("try path", 7),
        ("field struct", 5),
        ("fields", 23),
        ("method try", 6),
        ("block", 46),
    ];
    assert_eq!(NAMES.len(), expected.len());
    for &(key, value) in expected {
        assert_eq!(NAMES.get(key), Some(&value), "value of {:?}", key);
    }
}

#[test]
fn try_macro_values_run() {
    let results: Vec<_> = PARSERS.iter().map(|(k, f)| (*k, f("21").ok())).collect();
    assert_eq!(
        results,
        [
            ("plain", Some(21)),
            ("plus dyn", Some(61)),
            ("closure names", Some(42))
        ]
    );
    assert!(PARSERS.get("plain").map_or(false, |f| f("x").is_err()));
}
