//! Code generation for build scripts: the static perfect-hash maps and sets
//! of [zil](https://docs.rs/zil-maps), built from keys that a build script reads
//! from a data file, written as Rust source for the crate to `include!`.
//!
//! The builders [`MapBuilder`], [`OrderedMapBuilder`], [`SetBuilder`] and
//! [`OrderedSetBuilder`] run the same generator as the macros `zil_map!`,
//! `zil_ordered_map!`, `zil_set!` and `zil_ordered_set!`, and
//! [`build`](MapBuilder::build) gives the very struct expression the matching
//! macro expands to for the same keys in the same order: the same hash key,
//! displacements, slot order and indices. A table can move between a macro
//! and a data file without a change in behaviour.
//!
//! Keys are Rust values ([`Key`] lists the types), written into the output as
//! the literals the macros accept; values are Rust expression text, written
//! as given.
//!
//! ```no_run
//! // build.rs
//! use std::io::Write;
//!
//! let mut types = zil_codegen::MapBuilder::new();
//! for line in std::fs::read_to_string("mime.tsv").unwrap().lines() {
//!     let (extension, mime) = line.split_once('\t').unwrap();
//!     let value = zil_codegen::Literal(mime).to_string();
//!     types.entry(extension.to_string(), &value);
//! }
//! let path = std::path::Path::new(&std::env::var("OUT_DIR").unwrap()).join("mime.rs");
//! let mut out = std::io::BufWriter::new(std::fs::File::create(path).unwrap());
//! writeln!(out, "{}", types.build().unwrap()).unwrap();
//! ```
//!
//! ```ignore
//! // src/lib.rs
//! static TYPES: zil::Map<&str, &str> = include!(concat!(env!("OUT_DIR"), "/mime.rs"));
//! ```
//!
//! The crate that includes the text depends on `zil` (the runtime alone,
//! `default-features = false`, is enough); `zil_codegen` is a build
//! dependency.
//!
//! # Fast tables
//!
//! [`fast`](MapBuilder::fast) on a builder makes [`build`](MapBuilder::build)
//! write a fast table instead: `zil::FastMap`, `zil::FastOrderedMap`,
//! `zil::FastSet` or `zil::FastOrderedSet`, the same expression that the
//! macro gives with `#![fast]` at the start of its body (zil's docs, [Fast
//! tables](https://docs.rs/zil-maps/latest/zil/#fast-tables), say what
//! differs). `zil-expand --data --fast` writes the same text.
//!
//! ```
//! let mut ports = zil_codegen::MapBuilder::new();
//! ports.entry("http", "80u16").entry("https", "443u16");
//! let text = ports.fast().build().unwrap().to_string();
//! // static PORTS: zil::FastMap<&str, u16> = include!(…);
//! assert!(text.starts_with("zil::FastMap {\n    seed: "));
//! assert!(text.contains("\n        (\"https\", 443u16)"));
//! ```

mod builder;
mod error;
mod generate;
mod key;
mod table_text;

pub use builder::{Code, MapBuilder, OrderedMapBuilder, OrderedSetBuilder, SetBuilder};
pub use error::Error;
pub use key::{Key, Literal};

// The generator's C++ that src/generate.cpp calls: link its libraries.
use zil_generator as _;
use zil_shared as _;
