//! Compile-fail cases: each `ui/*.rs` must fail to build with exactly the
//! diagnostics in the `.stderr` beside it (message and position).
//!
//! After a deliberate change to a diagnostic, regenerate with
//! `TRYBUILD=overwrite cargo test -p zil-maps --test compiletest` and read the diff.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
