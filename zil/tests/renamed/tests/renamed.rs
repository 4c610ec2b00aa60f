//! Every expansion names the runtime `zil` (`zil::Map { … }`), which a
//! renamed dependency does not provide; one `extern crate` at the crate
//! root restores the name for every module.

extern crate maps as zil;

use maps::{zil_map, zil_ordered_set};

static PORTS: maps::Map<&str, u16> = zil_map! { "http" => 80, "https" => 443 };

mod nested {
    pub static VOWELS: maps::OrderedSet<char> = maps::zil_ordered_set! { 'a', 'e', 'i' };
}

#[test]
fn tables_build_and_answer_through_the_restored_name() {
    static DIGITS: maps::OrderedSet<u8> = zil_ordered_set! { 3u8, 1u8, 2u8 };
    assert_eq!(PORTS.get("https"), Some(&443));
    assert_eq!(PORTS.get("ftp"), None);
    assert_eq!(nested::VOWELS.get_index_of(&'i'), Some(2));
    assert_eq!(DIGITS.iter().copied().collect::<Vec<_>>(), [3, 1, 2]);
}
