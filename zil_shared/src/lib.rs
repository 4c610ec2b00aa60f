//! Carrier crate of zil's C++ key hashing.
//!
//! The hashing itself is C++ (`include/zil/hashing.h`, `src/`). This crate
//! compiles nothing: its build script hands its folder to the crates that
//! compile the hashing into their own C++ build (the macros and zil_codegen).
//! It has no Rust API of its own.
#![no_std]
