//! Tests of zil from a crate of the 2015 edition: `tests/identifiers.rs`
//! builds tables whose values use `async`, `dyn` and `try` as names, and
//! `tests/compiletest.rs` checks that the macros' diagnostics reach the user.
