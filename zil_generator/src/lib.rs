//! Carrier crate of zil's C++ hash-state generator.
//!
//! The generator itself is C++ (`include/zil/generator.h`, `src/`). This
//! crate compiles nothing: its build script hands its folder to the crates
//! that compile the generator into their own C++ build (the macros and
//! zil_codegen). It has no Rust API of its own.
#![no_std]
