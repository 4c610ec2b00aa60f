//! The hash states that zil_codegen's builders write, read back from their
//! text, for tests and benchmarks that build run-time tables over keys
//! drawn at run time: the ordered set's text of the keys, contract and
//! fast, carries the whole state (hash key or seed, displacements or
//! pilots, and the slot of every key in `idxs`).

use zil_codegen::{Key, OrderedSetBuilder};

/// The states of one key list, in the order given.
pub struct States {
    /// The contract table's hash key, displacements and slot indices.
    pub key: u64,
    pub disps: Vec<(u32, u32)>,
    pub idxs: Vec<usize>,
    /// The fast table's seed, pilots and slot indices.
    pub seed: u64,
    pub pilots: Vec<u32>,
    pub fast_idxs: Vec<usize>,
}

/// The numbers written with `suffix` in the field `name` of `text`: up to
/// the comma that ends a scalar field, or to the bracket that closes an
/// array. The fields come before the entries, so a key's text is never read.
fn field(text: &str, name: &str, suffix: &str) -> Vec<u64> {
    let label = format!(" {}: ", name);
    let start = text
        .find(&label)
        .unwrap_or_else(|| panic!("no field {} in {}", name, text));
    let rest = &text[start + label.len()..];
    let end = if rest.starts_with("&[") {
        rest.find(']').unwrap()
    } else {
        rest.find(',').unwrap()
    };
    rest[..end]
        .split(|c: char| !c.is_ascii_alphanumeric())
        .filter_map(|word| word.strip_suffix(suffix))
        .map(|digits| digits.parse().unwrap())
        .collect()
}

/// The builders' text for `keys`, contract and fast, and the states it holds.
pub fn states<K: Key + Clone>(keys: &[K]) -> States {
    let contract: OrderedSetBuilder<K> = keys.iter().cloned().collect();
    let contract = contract.build().expect("distinct keys build").to_string();
    let mut fast: OrderedSetBuilder<K> = keys.iter().cloned().collect();
    let fast = fast
        .fast()
        .build()
        .expect("distinct keys build")
        .to_string();
    let words = |text: &str, name, suffix| field(text, name, suffix);
    let disps = words(&contract, "disps", "u32");
    States {
        key: words(&contract, "key", "u64")[0],
        disps: disps
            .chunks(2)
            .map(|pair| (pair[0] as u32, pair[1] as u32))
            .collect(),
        idxs: to_usize(words(&contract, "idxs", "usize")),
        seed: words(&fast, "seed", "u64")[0],
        pilots: words(&fast, "pilots", "u32")
            .into_iter()
            .map(|p| p as u32)
            .collect(),
        fast_idxs: to_usize(words(&fast, "idxs", "usize")),
    }
}

fn to_usize(words: Vec<u64>) -> Vec<usize> {
    words.into_iter().map(|w| w as usize).collect()
}
