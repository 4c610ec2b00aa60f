//! The four builders and the generated text they give.

use core::fmt;
use core::marker::PhantomData;

use crate::generate::{generate, generate_fast, HashInputs, Outcome, TableState};
use crate::key::Key;
use crate::table_text::{self, KeyLiteral, Shape, Values};
use crate::Error;

/// The entries of a builder, each kept as the two things the output needs:
/// its hash input (which is also the key, for the key's kind) and, for a
/// map, its value's text; one buffer for each keeps a million entries cheap.
/// The table writer turns each hash input back into the key's literal.
#[derive(Default)]
struct Entries {
    inputs: HashInputs,
    values: Values,
}

impl Entries {
    fn with_capacity(entries: usize) -> Self {
        Entries {
            inputs: HashInputs::with_capacity(entries),
            values: Values::default(),
        }
    }

    fn push_key<K: Key>(&mut self, key: &K) {
        key.write_hash_input(&mut self.inputs.bytes);
        self.inputs.finish_entry();
    }

    fn push_entry<K: Key>(&mut self, key: &K, value: &str) {
        self.push_key(key);
        self.values.text.push_str(value);
        self.values.ends.push(self.values.text.len());
    }

    fn len(&self) -> usize {
        self.inputs.ends.len()
    }

    /// The hash input of the entry at input position `i`.
    fn input(&self, i: usize) -> &[u8] {
        let begin = if i == 0 { 0 } else { self.inputs.ends[i - 1] };
        &self.inputs.bytes[begin..self.inputs.ends[i]]
    }

    /// Runs the generator (the fast tables' when `fast`) and turns its
    /// failures into errors.
    fn solve(&self, kind: KeyLiteral, fast: bool) -> Result<TableState, Error> {
        if fast {
            self.solved(kind, generate_fast(&self.inputs))
                .map(TableState::Fast)
        } else {
            self.solved(kind, generate(&self.inputs))
                .map(TableState::Contract)
        }
    }

    /// The state of a search, or the error for its failure: the same errors
    /// from either generator.
    fn solved<State>(&self, kind: KeyLiteral, outcome: Outcome<State>) -> Result<State, Error> {
        match outcome {
            Outcome::Solved(state) => Ok(state),
            // Every key of a builder has the same type, hence the same kind,
            // and within one kind equal hash input means equal keys: the pair
            // that the generator finds before its search is the first
            // duplicate.
            Outcome::IdenticalInput { first, second } => Err(Error::DuplicateKey {
                key: table_text::literal(kind, self.input(second)),
                first,
                second,
            }),
            Outcome::Unsolved => Err(Error::Unsolved {
                entries: self.len(),
            }),
        }
    }
}

/// The struct expression for the keys of a builder and their hash state, as
/// the matching zil macro would expand to for the same keys in the same
/// order. Write it with `write!` or `writeln!`; it is one expression, without
/// a trailing newline.
///
/// After [`fast`](MapBuilder::fast) it is the fast table's expression,
/// `zil::FastMap { seed: …, pilots: &[…], entries: &[…], }` (or
/// `zil::FastSet`, `zil::FastOrderedMap`, `zil::FastOrderedSet`), the very
/// expression the macro expands to with `#![fast]` at the start of its body.
///
/// The layout puts one entry per line, so that diffs of generated files stay
/// readable; displacement pairs go four to a line, pilots and slot indices
/// eight. The tokens are those of the macro's expansion: no array ends with
/// a comma, every field does, and the set wrappers hold the map without one.
/// The text is written by the same table writer as `zil-expand --data`'s.
pub struct Code<'a> {
    shape: Shape,
    kind: KeyLiteral,
    entries: &'a Entries,
    state: TableState,
}

impl fmt::Display for Code<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let values = match self.shape {
            Shape::Map | Shape::OrderedMap => Some(&self.entries.values),
            Shape::Set | Shape::OrderedSet => None,
        };
        table_text::write_table(
            f,
            self.shape,
            self.kind,
            &self.entries.inputs,
            values,
            &self.state,
        )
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
    // Whether build() makes a fast table.
    fast: bool,
    // All keys of one builder have one type; the builder keeps their text
    // and hash input, not the keys.
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::OrderedMap`: entries in the order given, as
/// `zil_ordered_map!` builds.
pub struct OrderedMapBuilder<K> {
    entries: Entries,
    fast: bool,
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::Set`, as `zil_set!` builds.
pub struct SetBuilder<K> {
    entries: Entries,
    fast: bool,
    key: PhantomData<fn(K)>,
}

/// Builder of a `zil::OrderedSet`, as `zil_ordered_set!` builds.
pub struct OrderedSetBuilder<K> {
    entries: Entries,
    fast: bool,
    key: PhantomData<fn(K)>,
}

// What all four builders share.
macro_rules! builder {
    ($builder:ident, $shape:ident, $macro_name:literal, $what:literal, $add:literal) => {
        impl<K: Key> $builder<K> {
            /// An empty builder.
            pub fn new() -> Self {
                $builder {
                    entries: Entries::default(),
                    fast: false,
                    key: PhantomData,
                }
            }

            #[doc = concat!("An empty builder with room for `capacity` ", $what, ".")]
            pub fn with_capacity(capacity: usize) -> Self {
                $builder {
                    entries: Entries::with_capacity(capacity),
                    fast: false,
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

            /// Makes [`build`](Self::build) write a fast table,
            #[doc = concat!("`zil::Fast", stringify!($shape), "`, the table that `", $macro_name, " { #![fast] … }`")]
            /// builds: the same keys and lookups, under a hash that costs
            /// less to compute than the contract tables' SipHash (zil's
            /// docs, [Fast
            /// tables](https://docs.rs/zil-maps/latest/zil/#fast-tables),
            /// say what differs). The text names the fast types, so the
            /// static that includes it is declared with them.
            ///
            /// ```
            #[doc = concat!("let mut table = zil_codegen::", stringify!($builder), "::<&str>::new();")]
            #[doc = concat!("table.", $add, ";")]
            /// let text = table.fast().build().unwrap().to_string();
            #[doc = concat!("assert!(text.starts_with(\"zil::Fast", stringify!($shape), " {\\n\"));")]
            /// assert!(text.contains("u64,\n"));
            /// // Up to 12 keys, the seed alone places them: no pilots.
            /// assert!(text.contains("pilots: &[],\n"));
            /// ```
            pub fn fast(&mut self) -> &mut Self {
                self.fast = true;
                self
            }

            /// Finds the perfect hash of the keys and gives the struct
            #[doc = concat!("expression that `", $macro_name, "` would expand to for the same")]
            #[doc = concat!($what, " in the same order (with `#![fast]` after [`fast`](Self::fast)).")]
            ///
            /// # Errors
            ///
            /// [`Error::DuplicateKey`] for the first key equal to an earlier
            /// one; [`Error::Unsolved`] if the generator gives up.
            pub fn build(&self) -> Result<Code<'_>, Error> {
                Ok(Code {
                    shape: Shape::$shape,
                    kind: K::LITERAL,
                    entries: &self.entries,
                    state: self.entries.solve(K::LITERAL, self.fast)?,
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

builder!(
    MapBuilder,
    Map,
    "zil_map!",
    "entries",
    "entry(\"http\", \"80\").entry(\"https\", \"443\")"
);
builder!(
    OrderedMapBuilder,
    OrderedMap,
    "zil_ordered_map!",
    "entries",
    "entry(\"http\", \"80\").entry(\"https\", \"443\")"
);
builder!(
    SetBuilder,
    Set,
    "zil_set!",
    "keys",
    "key(\"http\").key(\"https\")"
);
builder!(
    OrderedSetBuilder,
    OrderedSet,
    "zil_ordered_set!",
    "keys",
    "key(\"http\").key(\"https\")"
);

macro_rules! map_entry {
    ($builder:ident, $macro_name:literal) => {
        impl<K: Key> $builder<K> {
            /// Adds the entry `key => value`. `value` is the Rust expression
            #[doc = concat!("of the value, as in a `", $macro_name, "` body, and is written as")]
            /// given; to write a text or a key as a literal, format it with
            /// [`Literal`](crate::Literal). Duplicate keys are reported by
            /// [`build`](Self::build).
            pub fn entry(&mut self, key: K, value: &str) -> &mut Self {
                self.entries.push_entry(&key, value);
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
                self.entries.push_key(&key);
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
