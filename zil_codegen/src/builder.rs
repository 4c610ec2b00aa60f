//! The four builders and the generated text they give.

use core::fmt;
use core::marker::PhantomData;

use crate::generate::{generate, HashInputs, HashState, Outcome};
use crate::key::Key;
use crate::Error;

/// Where one entry's text lies in [`Entries::text`].
#[derive(Clone, Copy)]
struct Span {
    begin: usize,
    key_end: usize,
    end: usize,
}

/// The entries of a builder, each kept as the two things the output needs:
/// its hash input, and its text `(key, value)` with the key written as a
/// literal. Writing the text when the entry is added, in input order, makes
/// writing a map in slot order a copy of ready pieces; one buffer for all
/// entries keeps a million of them cheap.
#[derive(Default)]
struct Entries {
    inputs: HashInputs,
    text: String,
    spans: Vec<Span>,
}

impl Entries {
    fn with_capacity(entries: usize) -> Self {
        Entries {
            inputs: HashInputs::with_capacity(entries),
            text: String::with_capacity(entries * 16),
            spans: Vec::with_capacity(entries),
        }
    }

    fn push<K: Key>(&mut self, key: &K, value: &str) {
        let begin = self.text.len();
        self.text.push('(');
        key.write_literal(&mut self.text);
        let key_end = self.text.len();
        self.text.push_str(", ");
        self.text.push_str(value);
        self.text.push(')');
        let end = self.text.len();
        self.spans.push(Span {
            begin,
            key_end,
            end,
        });
        key.write_hash_input(&mut self.inputs.bytes);
        self.inputs.finish_entry();
    }

    fn len(&self) -> usize {
        self.spans.len()
    }

    /// The `(key, value)` text of the entry at input position `i`.
    fn pair(&self, i: usize) -> &str {
        let span = self.spans[i];
        &self.text[span.begin..span.end]
    }

    /// The key literal of the entry at input position `i`.
    fn key(&self, i: usize) -> &str {
        let span = self.spans[i];
        &self.text[span.begin + 1..span.key_end]
    }

    /// Runs the generator and turns its failures into errors.
    fn solve(&self) -> Result<HashState, Error> {
        match generate(&self.inputs) {
            Outcome::Solved(state) => Ok(state),
            // Every key of a builder has the same type, hence the same kind,
            // and within one kind equal hash input means equal keys: the pair
            // that the generator finds before its search is the first
            // duplicate.
            Outcome::IdenticalInput { first, second } => Err(Error::DuplicateKey {
                key: self.key(second).to_string(),
                first,
                second,
            }),
            Outcome::Unsolved => Err(Error::Unsolved {
                entries: self.len(),
            }),
        }
    }
}

/// Which structure the text builds.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Shape {
    Map,
    OrderedMap,
    Set,
    OrderedSet,
}

impl Shape {
    fn is_ordered(self) -> bool {
        matches!(self, Shape::OrderedMap | Shape::OrderedSet)
    }
}

/// The struct expression for the keys of a builder and their hash state, as
/// the matching zil macro would expand to for the same keys in the same
/// order. Write it with `write!` or `writeln!`; it is one expression, without
/// a trailing newline.
///
/// The layout puts one entry per line, so that diffs of generated files stay
/// readable; displacement pairs go four to a line and slot indices eight.
/// The tokens are those of the macro's expansion: no array ends with a
/// comma, every field does, and the set wrappers hold the map without one.
pub struct Code<'a> {
    shape: Shape,
    entries: &'a Entries,
    state: HashState,
}

// Items per line of the packed arrays.
const DISPS_PER_LINE: usize = 4;
const IDXS_PER_LINE: usize = 8;

/// Collects text and hands it to the formatter in large pieces: one call
/// per piece is much cheaper than one per token.
struct Sink<'f, 'a> {
    f: &'f mut fmt::Formatter<'a>,
    buffer: String,
}

impl Sink<'_, '_> {
    const PIECE: usize = 1 << 16;

    fn push(&mut self, text: &str) -> fmt::Result {
        self.buffer.push_str(text);
        if self.buffer.len() < Self::PIECE {
            return Ok(());
        }
        self.flush()
    }

    /// Writes `value` in decimal followed by `suffix`.
    fn number(&mut self, value: u64, suffix: &str) -> fmt::Result {
        let mut digits = [0u8; 20];
        let mut start = digits.len();
        let mut rest = value;
        loop {
            start -= 1;
            digits[start] = b'0' + (rest % 10) as u8;
            rest /= 10;
            if rest == 0 {
                break;
            }
        }
        for &digit in &digits[start..] {
            self.buffer.push(char::from(digit));
        }
        self.push(suffix)
    }

    fn flush(&mut self) -> fmt::Result {
        self.f.write_str(&self.buffer)?;
        self.buffer.clear();
        Ok(())
    }
}

impl Code<'_> {
    /// `zil::Map {…}` or `zil::OrderedMap {…}`, its fields indented by
    /// `indent` plus four spaces.
    fn write_map(&self, out: &mut Sink<'_, '_>, indent: &str) -> fmt::Result {
        let ordered = self.shape.is_ordered();
        out.push(if ordered {
            "zil::OrderedMap {\n"
        } else {
            "zil::Map {\n"
        })?;
        out.push(indent)?;
        out.push("    key: ")?;
        out.number(self.state.key, "u64,\n")?;
        out.push(indent)?;
        out.push("    disps: &[")?;
        write_rows(
            out,
            indent,
            self.state.disps.iter(),
            DISPS_PER_LINE,
            |out, [d1, d2]| {
                out.push("(")?;
                out.number(u64::from(*d1), "u32, ")?;
                out.number(u64::from(*d2), "u32)")
            },
        )?;
        out.push("],\n")?;
        if ordered {
            out.push(indent)?;
            out.push("    idxs: &[")?;
            write_rows(
                out,
                indent,
                self.state.map.iter(),
                IDXS_PER_LINE,
                |out, &i| out.number(i as u64, "usize"),
            )?;
            out.push("],\n")?;
        }
        out.push(indent)?;
        out.push("    entries: &[")?;
        // A map lists its entries in slot order, an ordered map in input order.
        let entry = |out: &mut Sink<'_, '_>, i| out.push(self.entries.pair(i));
        if ordered {
            write_rows(out, indent, 0..self.entries.len(), 1, entry)?;
        } else {
            write_rows(out, indent, self.state.map.iter().copied(), 1, entry)?;
        }
        out.push("],\n")?;
        out.push(indent)?;
        out.push("}")
    }
}

/// The elements of an array, `per_line` to a line, each line indented by
/// `indent` plus eight spaces, and the indentation of the closing bracket;
/// an empty array stays `&[]`. Elements are separated by commas, and the
/// last one has none.
fn write_rows<T>(
    out: &mut Sink<'_, '_>,
    indent: &str,
    items: impl Iterator<Item = T>,
    per_line: usize,
    mut write_item: impl FnMut(&mut Sink<'_, '_>, T) -> fmt::Result,
) -> fmt::Result {
    let mut count = 0;
    for item in items {
        if count % per_line != 0 {
            out.push(", ")?;
        } else {
            out.push(if count == 0 { "\n" } else { ",\n" })?;
            out.push(indent)?;
            out.push("        ")?;
        }
        write_item(out, item)?;
        count += 1;
    }
    if count == 0 {
        return Ok(());
    }
    out.push("\n")?;
    out.push(indent)?;
    out.push("    ")
}

impl fmt::Display for Code<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let mut out = Sink {
            f,
            buffer: String::with_capacity(Sink::PIECE + 4096),
        };
        match self.shape {
            Shape::Map | Shape::OrderedMap => self.write_map(&mut out, "")?,
            Shape::Set | Shape::OrderedSet => {
                let ordered = self.shape == Shape::OrderedSet;
                out.push(if ordered {
                    "zil::OrderedSet {\n"
                } else {
                    "zil::Set {\n"
                })?;
                out.push("    map: ")?;
                self.write_map(&mut out, "    ")?;
                out.push("\n}")?;
            }
        }
        out.flush()
    }
}

/// Builder of a `zil::Map`: entries in slot order, as `zil_map!` builds.
///
/// ```
/// let mut ports = zil_codegen::MapBuilder::new();
/// ports.entry("http", "80").entry("https", "443");
/// let code = ports.build().unwrap();
/// let source = format!("static PORTS: zil::Map<&str, u16> = {};", code);
/// assert!(source.starts_with("static PORTS: zil::Map<&str, u16> = zil::Map {\n"));
/// assert!(source.contains("\n        (\"https\", 443)"));
/// ```
pub struct MapBuilder<K> {
    entries: Entries,
    // All keys of one builder have one type; the builder keeps their text
    // and hash input, not the keys.
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::OrderedMap`: entries in the order given, as
/// `zil_ordered_map!` builds.
pub struct OrderedMapBuilder<K> {
    entries: Entries,
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::Set`, as `zil_set!` builds.
pub struct SetBuilder<K> {
    entries: Entries,
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::OrderedSet`, as `zil_ordered_set!` builds.
pub struct OrderedSetBuilder<K> {
    entries: Entries,
    key: PhantomData<fn(K)>,
}

// What all four builders share.
macro_rules! builder {
    ($builder:ident, $shape:ident, $macro_name:literal, $what:literal) => {
        impl<K: Key> $builder<K> {
            /// An empty builder.
            pub fn new() -> Self {
                $builder {
                    entries: Entries::default(),
                    key: PhantomData,
                }
            }

            #[doc = concat!("An empty builder with room for `capacity` ", $what, ".")]
            pub fn with_capacity(capacity: usize) -> Self {
                $builder {
                    entries: Entries::with_capacity(capacity),
                    key: PhantomData,
                }
            }

            #[doc = concat!("The number of ", $what, " added.")]
            pub fn len(&self) -> usize {
                self.entries.len()
            }

            #[doc = concat!("Whether no ", $what, " were added.")]
            pub fn is_empty(&self) -> bool {
                self.entries.len() == 0
            }

            /// Finds the perfect hash of the keys and gives the struct
            #[doc = concat!("expression that `", $macro_name, "` would expand to for the same")]
            #[doc = concat!($what, " in the same order.")]
            ///
            /// # Errors
            ///
            /// [`Error::DuplicateKey`] for the first key equal to an earlier
            /// one; [`Error::Unsolved`] if the generator gives up.
            pub fn build(&self) -> Result<Code<'_>, Error> {
                Ok(Code {
                    shape: Shape::$shape,
                    entries: &self.entries,
                    state: self.entries.solve()?,
                })
            }
        }

        impl<K: Key> Default for $builder<K> {
            fn default() -> Self {
                Self::new()
            }
        }
    };
}

builder!(MapBuilder, Map, "zil_map!", "entries");
builder!(OrderedMapBuilder, OrderedMap, "zil_ordered_map!", "entries");
builder!(SetBuilder, Set, "zil_set!", "keys");
builder!(OrderedSetBuilder, OrderedSet, "zil_ordered_set!", "keys");

macro_rules! map_entry {
    ($builder:ident, $macro_name:literal) => {
        impl<K: Key> $builder<K> {
            /// Adds the entry `key => value`. `value` is the Rust expression
            #[doc = concat!("of the value, as in a `", $macro_name, "` body, and is written as")]
            /// given; to write a text or a key as a literal, format it with
            /// [`Literal`](crate::Literal). Duplicate keys are reported by
            /// [`build`](Self::build).
            pub fn entry(&mut self, key: K, value: &str) -> &mut Self {
                self.entries.push(&key, value);
                self
            }
        }
    };
}

map_entry!(MapBuilder, "zil_map!");
map_entry!(OrderedMapBuilder, "zil_ordered_map!");

macro_rules! set_key {
    ($builder:ident) => {
        impl<K: Key> $builder<K> {
            /// Adds a key. Duplicate keys are reported by [`build`](Self::build).
            pub fn key(&mut self, key: K) -> &mut Self {
                self.entries.push(&key, "()");
                self
            }
        }

        impl<K: Key> Extend<K> for $builder<K> {
            fn extend<I: IntoIterator<Item = K>>(&mut self, keys: I) {
                for key in keys {
                    self.key(key);
                }
            }
        }

        impl<K: Key> FromIterator<K> for $builder<K> {
            fn from_iter<I: IntoIterator<Item = K>>(keys: I) -> Self {
                let mut set = Self::new();
                set.extend(keys);
                set
            }
        }
    };
}

set_key!(SetBuilder);
set_key!(OrderedSetBuilder);
