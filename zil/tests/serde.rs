//! `Serialize` (feature `serde`): maps as maps and sets as sequences, in the
//! order of iteration, which for the ordered types is the input order.

use zil::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};
use zil::{Map, OrderedMap, OrderedSet, Set};

static ORDERED: OrderedMap<&str, u16> = zil_ordered_map! { "zeta" => 1, "alpha" => 2, "mid" => 3 };
static ORDERED_SET: OrderedSet<u32> = zil_ordered_set! { 30u32, 10u32, 20u32 };
static MAP: Map<&str, (bool, char)> = zil_map! { "x" => (true, 'x'), "y" => (false, 'y') };
static SET: Set<&[u8]> = zil_set! { b"ab", b"" };
static EMPTY: Map<u8, u8> = zil_map! {};

#[path = "support/known_fast.rs"]
mod known_fast;
use known_fast::{KNOWN, KNOWN_ORDERED};

#[test]
fn ordered_types_serialize_in_input_order() {
    assert_eq!(
        serde_json::to_string(&ORDERED).unwrap(),
        r#"{"zeta":1,"alpha":2,"mid":3}"#
    );
    assert_eq!(serde_json::to_string(&ORDERED_SET).unwrap(), "[30,10,20]");
}

#[test]
fn maps_serialize_as_maps_and_sets_as_sequences_in_slot_order() {
    // The slot order is whatever the hash gave; the output follows it.
    let entries: Vec<String> = MAP
        .iter()
        .map(|(k, (b, c))| format!("\"{k}\":[{b},\"{c}\"]"))
        .collect();
    assert_eq!(
        serde_json::to_string(&MAP).unwrap(),
        format!("{{{}}}", entries.join(","))
    );
    let elements: Vec<String> = SET
        .iter()
        .map(|b| format!("{b:?}").replace(' ', ""))
        .collect();
    assert_eq!(
        serde_json::to_string(&SET).unwrap(),
        format!("[{}]", elements.join(","))
    );
    assert_eq!(serde_json::to_string(&EMPTY).unwrap(), "{}");
    // Round trip through a value: the same entries.
    let value: serde_json::Value = serde_json::to_value(MAP).unwrap();
    assert_eq!(value["x"], serde_json::json!([true, "x"]));
    assert_eq!(value["y"], serde_json::json!([false, "y"]));
    assert_eq!(value.as_object().unwrap().len(), 2);
}

/// The fast tables serialize as the contract types do: maps as maps and
/// sets as sequences, in the order of iteration (slot order for the
/// unordered forms).
#[test]
fn fast_tables_serialize_as_the_contract_types_do() {
    assert_eq!(
        serde_json::to_string(&KNOWN_ORDERED).unwrap(),
        r#"{"a":0,"b":1,"c":2,"d":3,"e":4,"f":5,"g":6,"hello":7,"zil":8}"#
    );
    assert_eq!(
        serde_json::to_string(&KNOWN).unwrap(),
        r#"["e","g","f","hello","d","b","zil","a","c"]"#
    );
    // The same entries as a contract map: the same value.
    let contract: OrderedMap<&str, u8> = zil_ordered_map! {
        "zil" => 8, "a" => 0, "b" => 1, "c" => 2, "d" => 3, "e" => 4, "f" => 5, "g" => 6,
        "hello" => 7,
    };
    assert_eq!(
        serde_json::to_value(KNOWN_ORDERED).unwrap(),
        serde_json::to_value(contract).unwrap()
    );
    assert_eq!(KNOWN_ORDERED, contract);
}
