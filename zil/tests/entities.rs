//! The decoder of the `entities` example, over its table of 2 125 HTML
//! character reference names.

#[allow(dead_code)]
#[path = "../examples/entities.rs"]
mod example;

use example::{decode, ENTITIES, LEGACY};

#[test]
fn every_name_decodes() {
    assert_eq!(ENTITIES.len(), 2125);
    assert_eq!(LEGACY.len(), 106);
    for (name, text) in ENTITIES.iter() {
        assert_eq!(decode(&format!("&{};", name)), *text, "{}", name);
    }
    for name in LEGACY.iter() {
        assert_eq!(decode(&format!("&{}", name)), ENTITIES[name], "{}", name);
    }
}

#[test]
fn named_references() {
    let cases = [
        ("caf&eacute; &amp; cr&egrave;me", "café & crème"),
        ("&lt;p&gt;", "<p>"),
        ("&AElig;&aelig;", "Ææ"),
        ("&CounterClockwiseContourIntegral;", "\u{2233}"),
        // Names that stand for two characters.
        ("&NotEqualTilde;", "\u{2242}\u{338}"),
        ("&fjlig;", "fj"),
        // Names are case-sensitive.
        ("&Amp; &AMP;", "&Amp; &"),
    ];
    for (input, expected) in cases {
        assert_eq!(decode(input), expected, "{:?}", input);
    }
}

#[test]
fn legacy_names_without_semicolon() {
    let cases = [
        ("&amp", "&"),
        ("&copy 2024", "© 2024"),
        ("&ampx", "&x"),
        // The longest legacy name that starts the letters wins.
        ("&notit;", "¬it;"),
        ("&notin;", "∉"),
        // Names that are not legacy need their semicolon.
        ("&alpha", "&alpha"),
        ("&alpha;", "α"),
    ];
    for (input, expected) in cases {
        assert_eq!(decode(input), expected, "{:?}", input);
    }
}

#[test]
fn numeric_references() {
    let cases = [
        ("&#233;", "é"),
        ("&#xE9;&#Xe9;&#xe9", "ééé"),
        ("&#128512;", "\u{1f600}"),
        ("&#0;", "\u{fffd}"),
        ("&#xD800;", "\u{fffd}"),
        ("&#x110000;", "\u{fffd}"),
        ("&#99999999999999999999;", "\u{fffd}"),
        ("&#;&#x;", "&#;&#x;"),
    ];
    for (input, expected) in cases {
        assert_eq!(decode(input), expected, "{:?}", input);
    }
}

#[test]
fn text_that_is_no_reference() {
    let cases = [
        "",
        "plain",
        "&",
        "a & b",
        "&&",
        "&;",
        "&unknown;",
        "&é;",
        "trailing &",
    ];
    for input in cases {
        assert_eq!(decode(input), input);
    }
}
