//! Static maps and sets whose minimal perfect hash was found while the
//! program compiled.
//!
//! The macros `zil_map!`, `zil_set!`, `zil_ordered_map!` and
//! `zil_ordered_set!` expand to constant [`Map`], [`Set`], [`OrderedMap`] and
//! [`OrderedSet`] values. A lookup hashes the probe once (SipHash-1-3 with
//! 128-bit output under the structure's `key`), picks a bucket with one hash
//! word, displaces the other two words by the bucket's pair and lands on the
//! one slot that can hold the key: no probing, no collision chains.
//!
//! The structures own nothing: their arrays are `&'static`, so they live in
//! `static` or `const` items and every reference they hand out is
//! `&'static`.
//!
//! ```
//! // What `zil_map! { "a" => 1, "b" => 2 }` expands to.
//! static M: zil::Map<&'static str, i32> = zil::Map {
//!     key: 12913932095322966823,
//!     disps: &[(0, 0)],
//!     entries: &[("b", 2), ("a", 1)],
//! };
//! assert_eq!(M.get("a"), Some(&1));
//! assert_eq!(M["b"], 2);
//! assert!(!M.contains_key("c"));
//! ```
//!
//! Keys are `&str`, byte strings (`&[u8]`, `&[u8; N]`, `[u8; N]`), `char`,
//! `bool` and the integers `i8` … `i128`, `u8` … `u128`; [`ZilHash`] says
//! what each hashes as, and [`ZilBorrow`] which probe types each key type
//! answers to.
//!
//! Features (both default): `macros` re-exports the four macros from
//! `zil_macros`; `alloc` adds `String` and `Vec<u8>` probes.
#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

#[cfg(feature = "macros")]
pub use zil_macros::{zil_map, zil_ordered_map, zil_ordered_set, zil_set};

#[cfg(feature = "alloc")]
extern crate alloc;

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
mod hashing;
pub mod map;
mod ordered_map;
pub mod set;

pub use borrow::ZilBorrow;
pub use hashing::{displace, hash, Hashes, ZilHash};
pub use map::Map;
pub use ordered_map::OrderedMap;
pub use set::{OrderedSet, Set};
