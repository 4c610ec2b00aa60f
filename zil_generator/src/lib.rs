//! Carrier crate of zil's C++ hash-state generator.
//!
//! The generator itself is C++ (`include/zil/generator.h`); this crate builds
//! it and hands its headers to the macro engine. It has no Rust API of its own.
#![no_std]

// Links the key hashing that the generator's C++ calls.
use zil_shared as _;
