//! Key types: which literal each is written as, and what it feeds the hash.

use core::fmt;

use crate::table_text::{self, KeyLiteral};

/// A type whose values can be keys of a generated structure.
///
/// The key kinds, with the bytes each feeds the hash, are listed in the
/// [zil documentation](https://docs.rs/zil-maps/latest/zil/#keys); this
/// table gives the literal each key type of a builder is written as.
///
/// Each key is written as the literal that the zil macros accept for it, so
/// that the generated expression has the type a macro user gets and the
/// structure holds exactly the given key:
///
/// | key type | written as | type of the written key |
/// |---|---|---|
/// | `&str`, `String` | `"…"` | `&'static str` |
/// | `&[u8]`, `Vec<u8>` | `b"…"` | `&'static [u8; N]`, which the structure's `&'static [u8]` takes |
/// | `&[u8; N]` | `b"…"` | `&'static [u8; N]` |
/// | `[u8; N]` | `*b"…"` | `[u8; N]` |
/// | `char` | `'…'` | `char` |
/// | `bool` | `true`, `false` | `bool` |
/// | `i8` … `i128`, `u8` … `u128` | decimal with suffix: `7u16`, `-5i8`, `-128i8` | the suffix's type |
///
/// `str` and `[u8]` are keys too, for [`Literal`]; the builders hold sized
/// keys. The trait is sealed: the hash input of each type must be the one
/// the zil runtime computes for its probes.
pub trait Key: private::KeyImpl {}

pub(crate) mod private {
    pub trait KeyImpl {
        /// The literal the key is written as: its hash input, which fixes
        /// the key within its kind, goes to the table writer with this kind.
        const LITERAL: crate::table_text::KeyLiteral;

        /// Appends the bytes the key feeds to the hash: the payload alone,
        /// no kind and no length.
        fn write_hash_input(&self, out: &mut Vec<u8>);
    }
}

/// Writes a key as the Rust literal the zil macros accept for it (see
/// [`Key`]), for instance to write a `zil_map!` body or a value expression.
///
/// ```
/// use zil_codegen::Literal;
///
/// assert_eq!(Literal("tab\there").to_string(), r#""tab\there""#);
/// assert_eq!(Literal(b"\xffa").to_string(), r#"*b"\xffa""#);
/// assert_eq!(Literal(&-128i8).to_string(), "-128i8");
/// ```
pub struct Literal<'a, K: ?Sized>(pub &'a K);

impl<K: Key + ?Sized> fmt::Display for Literal<'_, K> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let mut input = Vec::new();
        self.0.write_hash_input(&mut input);
        table_text::write_literal(f, K::LITERAL, &input)
    }
}

macro_rules! text_keys {
    ($($t:ty),*) => {$(
        impl private::KeyImpl for $t {
            const LITERAL: KeyLiteral = KeyLiteral::Text;

            fn write_hash_input(&self, out: &mut Vec<u8>) {
                out.extend_from_slice(self.as_bytes());
            }
        }

        impl Key for $t {}
    )*};
}

text_keys!(str, &str, String);

macro_rules! byte_string_keys {
    ($([$($generics:tt)*] $t:ty;)*) => {$(
        impl<$($generics)*> private::KeyImpl for $t {
            const LITERAL: KeyLiteral = KeyLiteral::Bytes;

            fn write_hash_input(&self, out: &mut Vec<u8>) {
                out.extend_from_slice(&self[..]);
            }
        }

        impl<$($generics)*> Key for $t {}
    )*};
}

byte_string_keys! {
    [] [u8];
    [] &[u8];
    [] Vec<u8>;
    [const N: usize] &[u8; N];
}

/// `*b"…"`: the dereferenced byte string is an array `[u8; N]` by value, the
/// key type a macro user gets for `*b"…"` or `[1u8, 2, …]`.
impl<const N: usize> private::KeyImpl for [u8; N] {
    const LITERAL: KeyLiteral = KeyLiteral::ByteArray;

    fn write_hash_input(&self, out: &mut Vec<u8>) {
        out.extend_from_slice(self);
    }
}

impl<const N: usize> Key for [u8; N] {}

impl private::KeyImpl for char {
    const LITERAL: KeyLiteral = KeyLiteral::Char;

    // A character is hashed as its scalar value.
    fn write_hash_input(&self, out: &mut Vec<u8>) {
        out.extend_from_slice(&u32::from(*self).to_le_bytes());
    }
}

impl Key for char {}

impl private::KeyImpl for bool {
    const LITERAL: KeyLiteral = KeyLiteral::Bool;

    fn write_hash_input(&self, out: &mut Vec<u8>) {
        out.push(u8::from(*self));
    }
}

impl Key for bool {}

// Decimal with the type's suffix; a negative value carries its minus sign in
// front (`-5i8`), which the macros read as the negation of the literal.
// `-128i8` reads back as the minimum too: the literal 128i8 alone is already
// -128 to the macros, and rustc accepts the negated form.
macro_rules! integer_keys {
    ($($t:ident $kind:ident)*) => {$(
        impl private::KeyImpl for $t {
            const LITERAL: KeyLiteral = KeyLiteral::$kind;

            // Two's complement at the type's width, least significant byte first.
            fn write_hash_input(&self, out: &mut Vec<u8>) {
                out.extend_from_slice(&self.to_le_bytes());
            }
        }

        impl Key for $t {}
    )*};
}

integer_keys!(i8 I8 i16 I16 i32 I32 i64 I64 i128 I128 u8 U8 u16 U16 u32 U32 u64 U64 u128 U128);

#[cfg(test)]
mod tests {
    use super::*;

    fn literal<K: Key + ?Sized>(key: &K) -> String {
        Literal(key).to_string()
    }

    fn input<K: Key + ?Sized>(key: &K) -> Vec<u8> {
        let mut bytes = Vec::new();
        key.write_hash_input(&mut bytes);
        bytes
    }

    #[test]
    fn text_literals() {
        let cases: &[(&str, &str)] = &[
            ("", r#""""#),
            ("plain words", r#""plain words""#),
            ("é ü 日本 😀", r#""é ü 日本 😀""#),
            (
                "quote\" back\\slash 'single'",
                r#""quote\" back\\slash 'single'""#,
            ),
            ("\n\r\t\0", r#""\n\r\t\0""#),
            ("\u{1}\u{1f}\u{7f}", r#""\u{1}\u{1f}\u{7f}""#),
            ("\u{85}\u{a0}\u{ad}", r#""\u{85}\u{a0}\u{ad}""#),
            (
                "a\u{202e}b\u{2066}c\u{2069}",
                r#""a\u{202e}b\u{2066}c\u{2069}""#,
            ),
            (
                "\u{200b}\u{2028}\u{2029}\u{feff}",
                r#""\u{200b}\u{2028}\u{2029}\u{feff}""#,
            ),
            ("\u{3000}\u{e0041}", r#""\u{3000}\u{e0041}""#),
            ("\u{10ffff}\u{e000}", "\"\u{10ffff}\u{e000}\""),
        ];
        for (text, expected) in cases {
            assert_eq!(literal(text), *expected, "text {:?}", text);
            assert_eq!(literal(*text), *expected, "str {:?}", text);
            assert_eq!(literal(&text.to_string()), *expected, "String {:?}", text);
        }
    }

    #[test]
    fn char_literals() {
        let cases: &[(char, &str)] = &[
            ('a', "'a'"),
            ('\'', r"'\''"),
            ('"', "'\"'"),
            ('\\', r"'\\'"),
            ('\n', r"'\n'"),
            ('\0', r"'\0'"),
            ('é', "'é'"),
            ('\u{202e}', r"'\u{202e}'"),
            ('\u{10ffff}', "'\u{10ffff}'"),
        ];
        for (c, expected) in cases {
            assert_eq!(literal(c), *expected, "char {:?}", c);
        }
    }

    #[test]
    fn byte_string_literals() {
        let cases: &[(&[u8], &str)] = &[
            (b"", r#"b"""#),
            (b"ab", r#"b"ab""#),
            (b"\"\\\n\r\t\0", r#"b"\"\\\n\r\t\0""#),
            (b"\x01\x7f\x80\xff", r#"b"\x01\x7f\x80\xff""#),
            ("é".as_bytes(), r#"b"\xc3\xa9""#),
            (b"a'b ~", r#"b"a'b ~""#),
        ];
        for (bytes, expected) in cases {
            assert_eq!(literal(bytes), *expected, "bytes {:?}", bytes);
            assert_eq!(literal(*bytes), *expected, "[u8] {:?}", bytes);
            assert_eq!(literal(&bytes.to_vec()), *expected, "Vec {:?}", bytes);
        }
        assert_eq!(literal(&b"a\xff"), r#"b"a\xff""#);
        assert_eq!(literal(b"a\xff"), r#"*b"a\xff""#);
        assert_eq!(literal(&[0u8; 0]), r#"*b"""#);
    }

    #[test]
    fn integer_and_bool_literals() {
        let cases: &[(String, &str)] = &[
            (literal(&0u8), "0u8"),
            (literal(&u8::MAX), "255u8"),
            (literal(&-5i8), "-5i8"),
            (literal(&i8::MIN), "-128i8"),
            (literal(&i16::MIN), "-32768i16"),
            (literal(&u16::MAX), "65535u16"),
            (literal(&i32::MIN), "-2147483648i32"),
            (literal(&u32::MAX), "4294967295u32"),
            (literal(&i64::MIN), "-9223372036854775808i64"),
            (literal(&u64::MAX), "18446744073709551615u64"),
            (
                literal(&i128::MIN),
                "-170141183460469231731687303715884105728i128",
            ),
            (
                literal(&i128::MAX),
                "170141183460469231731687303715884105727i128",
            ),
            (
                literal(&u128::MAX),
                "340282366920938463463374607431768211455u128",
            ),
            (literal(&true), "true"),
            (literal(&false), "false"),
        ];
        for (written, expected) in cases {
            assert_eq!(written, expected);
        }
    }

    // The bytes the zil runtime hashes for a probe of each type.
    #[test]
    fn hash_inputs() {
        let cases: &[(Vec<u8>, &[u8])] = &[
            (input(&"é"), &[0xc3, 0xa9]),
            (input(&String::from("ab")), b"ab"),
            (input(&&b"ab"[..]), b"ab"),
            (input(b"ab"), b"ab"),
            (input(&b"ab"), b"ab"),
            (input(&'é'), &[0xe9, 0, 0, 0]),
            (input(&true), &[1]),
            (input(&false), &[0]),
            (input(&-1i8), &[0xff]),
            (input(&-2i16), &[0xfe, 0xff]),
            (input(&0x0102_0304u32), &[4, 3, 2, 1]),
            (
                input(&-2i128),
                &[
                    0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                    0xff, 0xff, 0xff,
                ],
            ),
            (input(&1u64), &[1, 0, 0, 0, 0, 0, 0, 0]),
        ];
        for (written, expected) in cases {
            assert_eq!(written.as_slice(), *expected);
        }
    }

    /// Collects what the runtime's `ZilHash` feeds to a hasher.
    #[derive(Default)]
    struct Recorder(Vec<u8>);

    impl core::hash::Hasher for Recorder {
        fn write(&mut self, bytes: &[u8]) {
            self.0.extend_from_slice(bytes);
        }

        fn finish(&self) -> u64 {
            0
        }
    }

    /// Whether a key feeds the runtime's hash what the runtime feeds for the
    /// same value: the builders' hash input is the probes' hash input.
    fn agrees<K: Key + zil::ZilHash + ?Sized>(key: &K) -> bool {
        let mut recorder = Recorder::default();
        key.zil_hash(&mut recorder);
        input(key) == recorder.0
    }

    #[test]
    fn hash_inputs_agree_with_the_runtime() {
        let text = "é\0日";
        let bytes: &[u8] = b"\x00\xffab";
        let cases: &[(&str, bool)] = &[
            ("str", agrees(text)),
            ("&str", agrees(&text)),
            ("String", agrees(&String::from(text))),
            ("[u8]", agrees(bytes)),
            ("&[u8]", agrees(&bytes)),
            ("Vec<u8>", agrees(&bytes.to_vec())),
            ("&[u8; N]", agrees(&b"\x00\xffab")),
            ("[u8; N]", agrees(b"\x00\xffab")),
            ("char", agrees(&'\u{10ffff}')),
            ("bool", agrees(&true) && agrees(&false)),
            ("i8", agrees(&i8::MIN)),
            ("i16", agrees(&-2i16)),
            ("i32", agrees(&i32::MIN)),
            ("i64", agrees(&-3i64)),
            ("i128", agrees(&i128::MIN)),
            ("u8", agrees(&u8::MAX)),
            ("u16", agrees(&0x0102u16)),
            ("u32", agrees(&0x0102_0304u32)),
            ("u64", agrees(&u64::MAX)),
            ("u128", agrees(&(u128::MAX - 1))),
        ];
        for (key_type, agreed) in cases {
            assert!(agreed, "{key_type}");
        }
    }
}
