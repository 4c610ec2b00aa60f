//! Tests of zil used through a renamed dependency (`maps`); see
//! `tests/renamed.rs`.
