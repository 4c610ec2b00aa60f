//! Decodes HTML character references in its arguments and prints the result.
//!
//! ```text
//! $ cargo run --example entities -- 'caf&eacute; &amp; cr&egrave;me &#x263A;'
//! café & crème ☺
//! ```
//!
//! The 2 125 reference names live in a `zil::Map` built at compile time
//! (`entities/table.rs`, written by `entities/generate.py`), so a lookup is
//! one hash and no search.

include!("entities/table.rs");

/// Longest name in the table; no reference can be longer.
const LONGEST_NAME: usize = 31;

/// Replaces every character reference in `text` by the text it stands for.
///
/// A named reference is `&`, a name from the table and `;`; a legacy name
/// (`&amp`, `&eacute`) may go without the `;`, and then the longest legacy
/// name that starts the letters after `&` is taken, as browsers do
/// (`&notit;` reads as `¬it;`). A numeric reference is `&#` and decimal
/// digits or `&#x` and hex digits, with an optional `;`; a number that is no
/// character gives U+FFFD. Anything else, such as a lone `&`, is kept as is.
pub fn decode(text: &str) -> String {
    let mut out = String::with_capacity(text.len());
    let mut rest = text;
    while let Some(amp) = rest.find('&') {
        out.push_str(&rest[..amp]);
        let after = &rest[amp + 1..];
        match reference(after) {
            Some((decoded, used)) => {
                out.push_str(&decoded);
                rest = &after[used..];
            }
            None => {
                out.push('&');
                rest = after;
            }
        }
    }
    out.push_str(rest);
    out
}

/// Reads the reference that follows a `&`: its text and how many bytes of
/// `after` it covers.
fn reference(after: &str) -> Option<(String, usize)> {
    match after.strip_prefix('#') {
        Some(number) => numeric(number).map(|(ch, used)| (ch.to_string(), used + 1)),
        None => named(after).map(|(text, used)| (text.to_string(), used)),
    }
}

/// `name ";"` for any name in the table, or a legacy name alone.
fn named(after: &str) -> Option<(&'static str, usize)> {
    let run = after
        .bytes()
        .take(LONGEST_NAME)
        .take_while(u8::is_ascii_alphanumeric)
        .count();
    if after[run..].starts_with(';') {
        if let Some(text) = ENTITIES.get(&after[..run]) {
            return Some((*text, run + 1));
        }
    }
    (1..=run).rev().find_map(|len| {
        let name = &after[..len];
        if !LEGACY.contains(name) {
            return None;
        }
        let text = ENTITIES.get(name)?;
        let used = if after[len..].starts_with(';') {
            len + 1
        } else {
            len
        };
        Some((*text, used))
    })
}

/// `digits [";"]` after `&#`, or `("x" | "X") hexdigits [";"]`.
fn numeric(number: &str) -> Option<(char, usize)> {
    let (radix, digits_at) = match number.as_bytes().first() {
        Some(b'x' | b'X') => (16, 1),
        _ => (10, 0),
    };
    let digits = &number[digits_at..];
    let len = digits
        .bytes()
        .take_while(|b| (*b as char).is_digit(radix))
        .count();
    if len == 0 {
        return None;
    }
    let ch = u32::from_str_radix(&digits[..len], radix)
        .ok()
        .filter(|&code| code != 0)
        .and_then(char::from_u32)
        .unwrap_or(char::REPLACEMENT_CHARACTER);
    let used = digits_at + len + usize::from(digits[len..].starts_with(';'));
    Some((ch, used))
}

fn main() {
    let decoded: Vec<String> = std::env::args().skip(1).map(|arg| decode(&arg)).collect();
    println!("{}", decoded.join(" "));
}
