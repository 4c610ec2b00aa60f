//! Carrier crate of zil's C++ key hashing.
//!
//! The hashing itself is C++ (`include/zil/hashing.h`); this crate builds it and
//! hands its headers to the crates that compile against it (the generator and
//! the macro engine). It has no Rust API of its own.
#![no_std]
