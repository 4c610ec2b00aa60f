//! Why a builder gave no structure.

use core::fmt;

/// Why [`build`](crate::MapBuilder::build) gave no structure.
#[derive(Clone, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub enum Error {
    /// The key at position `second` equals the one at `first` (`first` <
    /// `second`, positions counted from 0 in the order the keys were
    /// added). This is the first key, in that order, equal to an earlier
    /// one, and `first` is the earliest key it equals; the macros reject the
    /// same key. `key` is the key written as a literal.
    DuplicateKey {
        /// The repeated key as a Rust literal, e.g. `"html"` or `7u8`.
        key: String,
        /// Position of its first occurrence.
        first: usize,
        /// Position of the repetition.
        second: usize,
    },
    /// The generator found no perfect hash within its bound on attempts
    /// (not known to happen for distinct keys), or there are 2^32 entries
    /// or more.
    Unsolved {
        /// The number of entries.
        entries: usize,
    },
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Error::DuplicateKey { key, first, second } => write!(
                f,
                "duplicate key {} at positions {} and {}",
                key, first, second
            ),
            Error::Unsolved { entries } => {
                write!(f, "failed to solve ZIL for {} entries", entries)
            }
        }
    }
}

impl std::error::Error for Error {}
