//! Static maps and sets whose minimal perfect hash was found while the
//! program compiled.
//!
//! The macros [`zil_map!`], [`zil_set!`], [`zil_ordered_map!`] and
//! [`zil_ordered_set!`] read a literal list of keys (and values) and expand
//! to constant [`Map`], [`Set`], [`OrderedMap`] and [`OrderedSet`] values:
//!
#![cfg_attr(feature = "macros", doc = "```")]
#![cfg_attr(not(feature = "macros"), doc = "```ignore")]
//! use zil::{zil_map, zil_ordered_set, Map, OrderedSet};
//!
//! static STATUS: Map<u16, &str> = zil_map! {
//!     200u16 => "OK",
//!     404u16 => "Not Found",
//!     503u16 => "Service Unavailable",
//! };
//! static METHODS: OrderedSet<&str> = zil_ordered_set! { "GET", "HEAD", "POST" };
//!
//! assert_eq!(STATUS.get(&404), Some(&"Not Found"));
//! assert_eq!(STATUS.get(&418), None);
//! assert!(METHODS.contains("HEAD"));
//! assert_eq!(METHODS.iter().copied().collect::<Vec<_>>(), ["GET", "HEAD", "POST"]);
//! ```
//!
//! A lookup hashes the probe once (SipHash-1-3 with 128-bit output under the
//! structure's hash key), picks a bucket with one hash word, displaces the
//! other two words by the bucket's pair and lands on the one slot that can
//! hold the key: no probing, no collision chains. Tables of a few entries
//! skip the hash and compare the probe with each key, which is faster there
//! and gives the same answers.
//!
//! The structures own nothing: their arrays are `&'static`, so they live in
//! `static` or `const` items and every reference they hand out is
//! `&'static`.
//!
//! # Keys
//!
//! This is the list of the key kinds; the rest of the documentation (and
//! the README, `zil_macros` and `zil_codegen`) refers to it. A key is one
//! of these literals, and its kind decides the key type, the bytes it feeds
//! the hash ([`ZilHash`]) and the probes it answers to ([`ZilBorrow`]):
//!
//! | kind | written in a macro as | key types | hash input | probes `&Q` |
//! |---|---|---|---|---|
//! | text | `"…"`, `r"…"` | `&str` | the UTF-8 bytes | `&str`, `&&str`, `&String` |
//! | bytes | `b"…"`, `*b"…"`, `[1, 2u8, …]` (an array of `u8` literals) | `&[u8]`, `&[u8; N]`, `[u8; N]` | the bytes | `&[u8]`, `&[u8; M]` (so `b"ab"`), `&&[u8]`, `&&[u8; M]`, `&Vec<u8>` |
//! | char | `'…'` | `char` | the scalar value as a `u32`, least significant byte first (4 bytes) | `&char` |
//! | bool | `true`, `false` | `bool` | one byte, 1 for `true` and 0 for `false` | `&bool` |
//! | integers `i8` … `i128`, `u8` … `u128` | a literal with its type suffix, `200u16`, `-5i8`; `b'a'` is a `u8` | the suffix's type | the two's complement at the type's own width, least significant byte first | a reference to the same type |
//!
//! Integers need the suffix because the macro runs before type inference:
//! the suffix is how it knows the width the key hashes at. The hash input
//! carries no kind and no length, so `"ab"`, `b"ab"` and `[97u8, 98]` feed
//! the same bytes, as do `'a'` and `97u32`; `&T` hashes as `T`.
//!
//! # Fast tables
//!
//! A body that starts with `#![fast]` builds a fast table instead:
//! [`FastMap`], [`FastSet`], [`FastOrderedMap`] or [`FastOrderedSet`],
//! from the same four macros.
//!
#![cfg_attr(feature = "macros", doc = "```")]
#![cfg_attr(not(feature = "macros"), doc = "```ignore")]
//! use zil::{zil_map, zil_ordered_set, FastMap, FastOrderedSet};
//!
//! static STATUS: FastMap<u16, &str> = zil_map! {
//!     #![fast]
//!     200u16 => "OK",
//!     404u16 => "Not Found",
//!     503u16 => "Service Unavailable",
//! };
//! static METHODS: FastOrderedSet<&str> = zil_ordered_set! { #![fast] "GET", "HEAD", "POST" };
//!
//! assert_eq!(STATUS.get(&404), Some(&"Not Found"));
//! assert_eq!(STATUS.get(&418), None);
//! assert!(METHODS.contains("HEAD"));
//! assert_eq!(METHODS.iter().copied().collect::<Vec<_>>(), ["GET", "HEAD", "POST"]);
//! // A fast table equals the contract's table of the same entries.
//! assert_eq!(STATUS, zil_map! { 404u16 => "Not Found", 200u16 => "OK", 503u16 => "Service Unavailable" });
//! ```
//!
//! Choose them for faster lookups: their hash ([`fast_hash`], defined
//! there to the bit) costs a few multiplications where SipHash-1-3 runs its
//! rounds, and a lookup reduces it to a slot with two multiply-shifts
//! ([`fast`] gives the arithmetic) instead of two remainders. Everything
//! else is the same: the same key kinds (the [list of key kinds](#keys)),
//! the same body grammar and diagnostics, the same probes, the same API
//! (`get`, iteration, equality with every zil map or set, the set algebra,
//! `serde`), and the ordered forms keep the input order. The tables
//! themselves differ: a fast table holds a seed and one pilot per bucket of
//! four entries where a contract table holds a hash key and one pair per
//! bucket of five, so its slot order (the iteration order of [`FastMap`]
//! and [`FastSet`]) is its own. Like the contract's, a fast table is the
//! same on every target: every read of the hash is an explicit
//! little-endian read.
//!
//! `#![fast]` must be the very first tokens of the body; anywhere else it
//! is rejected as before (`` expected `[` ``), and a misspelt marker gets
//! its own error (the macros' Errors sections list them).
//!
//! # Modules
//!
//! [`map`] holds [`Map`] and [`OrderedMap`] with the iterators they share,
//! [`set`] holds [`Set`] and [`OrderedSet`] with their iterator and the
//! iterators of their set algebra, [`fast`] the four fast tables (which
//! share those iterators) and [`fast_hash`] their hash. The eight types are
//! also at the crate root, where the macros' expansions name them.
//!
//! # Equality and order
//!
//! Two maps are equal when they hold the same keys with equal values, two
//! sets when they hold the same elements. Order does not count, for the
//! ordered types as for the others (as with `indexmap`'s `IndexMap` and
//! `IndexSet`), and a [`Map`] compares with an [`OrderedMap`] (a [`Set`]
//! with an [`OrderedSet`]) the same way; compare the `iter()`s to take the
//! order into account.
//!
//! # What an invocation expands to
//!
//! `zil_map! { "a" => 1, "b" => 2 }` expands to the struct expression below:
//! the hash key the macro found, one displacement pair per bucket of five
//! entries, and the entries in slot order (an ordered map adds `idxs`, the
//! entry that sits in each slot, and keeps the entries in input order). It
//! is shown to explain what the macros compute; the fields are **not** part
//! of the API, are hidden from this documentation, and may change in any
//! release. Build tables with the macros, or with `zil_codegen` in a build
//! script, never by hand.
//!
//! ```text
//! zil::Map {
//!     key: 12913932095322966823u64,
//!     disps: &[(0u32, 0u32)],
//!     entries: &[("b", 2), ("a", 1)],
//! }
//! ```
//!
//! A body that starts with `#![fast]` expands to the same form with the
//! fast table's state, `zil::FastMap { seed: …u64, pilots: &[…u32],
//! entries: &[…], }` (the ordered form adds `idxs` before `entries`, the
//! sets wrap the map in `zil::FastSet { map: … }` or
//! `zil::FastOrderedSet { map: … }`); its fields are hidden too.
//!
//! The paths are relative (`zil::Map`), so `zil` must name this crate
//! where a macro is invoked, which it does whenever the package is a
//! dependency under its library name. Under another name (`maps = {
//! package = "zil-maps", … }`), `extern crate maps as zil;` at the crate
//! root brings the name back.
//!
//! # Features
//!
//! - `macros` (default): re-exports the four macros from `zil_macros`.
//! - `alloc` (default): `String` and `Vec<u8>` as probe types.
//! - `serde`: `Serialize` for the four types, maps as maps and sets as
//!   sequences, in the order of iteration.
//!
//! Without `alloc` the crate is `no_std` with no allocation at all.
#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

#[cfg(feature = "macros")]
pub use zil_macros::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};

#[cfg(feature = "alloc")]
extern crate alloc;

// The opening fence of a doc example that expands the macros: the example
// runs where the `macros` feature is on, and is shown but not built without
// it (`cargo test --doc --no-default-features`). `alloc_example!` opens one
// that also probes with `String` or `Vec<u8>`, which need `alloc`.
#[cfg(feature = "macros")]
macro_rules! example {
    () => {
        "```"
    };
    (should_panic) => {
        "```should_panic"
    };
}
#[cfg(not(feature = "macros"))]
macro_rules! example {
    ($($kind:ident)?) => {
        "```ignore"
    };
}
#[cfg(all(feature = "macros", feature = "alloc"))]
macro_rules! alloc_example {
    () => {
        "```"
    };
}
#[cfg(not(all(feature = "macros", feature = "alloc")))]
macro_rules! alloc_example {
    () => {
        "```ignore"
    };
}

/// Implements the iterator traits for a wrapper around a slice iterator of
/// entries: `$name` has one field `inner: core::slice::Iter<'a, (K, V)>`
/// (for sets, `V` is `()`), and `$project` turns a `&'a (K, V)` into the item.
macro_rules! entry_iterator {
    ($name:ident <$($p:ident),*>, $item:ty, $project:expr) => {
        impl<'a, $($p),*> Iterator for $name<'a, $($p),*> {
            type Item = $item;

            fn next(&mut self) -> Option<Self::Item> {
                self.inner.next().map($project)
            }

            fn size_hint(&self) -> (usize, Option<usize>) {
                self.inner.size_hint()
            }
        }

        impl<'a, $($p),*> DoubleEndedIterator for $name<'a, $($p),*> {
            fn next_back(&mut self) -> Option<Self::Item> {
                self.inner.next_back().map($project)
            }
        }

        impl<'a, $($p),*> ExactSizeIterator for $name<'a, $($p),*> {
            fn len(&self) -> usize {
                self.inner.len()
            }
        }

        impl<'a, $($p),*> core::iter::FusedIterator for $name<'a, $($p),*> {}

        impl<'a, $($p),*> Clone for $name<'a, $($p),*> {
            fn clone(&self) -> Self {
                $name { inner: self.inner.clone() }
            }
        }
    };
}

mod borrow;
pub mod fast;
pub mod fast_hash;
mod hashing;
mod keys;
pub mod map;
pub mod set;

pub use borrow::ZilBorrow;
pub use fast::{FastMap, FastOrderedMap, FastOrderedSet, FastSet};
pub use hashing::ZilHash;
pub use map::{Map, OrderedMap};
pub use set::{OrderedSet, Set};

// The hash itself, for the crate's own tests and benchmarks and for tools
// that check a table's hash state; not part of the documented API. The items
// are hidden where they are defined too: editors read `doc(hidden)` from the
// item, not from this re-export, when they offer completions after `zil::`.
#[doc(hidden)]
pub use hashing::{displace, hash, Hashes};
