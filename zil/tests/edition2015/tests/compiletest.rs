//! Compile-fail cases built as edition 2015 (trybuild takes the edition of
//! this package): each `ui/*.rs` must fail with the macro's own message on the
//! offending tokens, as in later editions, and not with an unresolved
//! `::core` (in 2015 a leading `::` at the user's token names the crate root).
//!
//! After a deliberate change to a diagnostic, regenerate with
//! `TRYBUILD=overwrite cargo test -p zil_edition2015_tests --test compiletest`.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
