//! Values written with syntax that rustc parses behind a feature gate expand
//! and build once the features are on. Nightly only (scripts/test-all runs it
//! where a nightly toolchain is installed):
//!
//! ```text
//! RUSTFLAGS="--cfg zil_nightly" rustup run nightly cargo test -p zil-maps --test feature_gated_syntax
//! ```
//!
//! (`builtin # offset_of` is left out: this nightly's code generation stops on
//! it in a closure, as it does in plain code.) On stable Rust the crate is
//! empty; tests/ui/feature_gated_syntax.rs shows rustc's feature-gate errors
//! coming through the macro there.
#![allow(unexpected_cfgs)]
#![cfg(zil_nightly)]
#![feature(
    box_patterns,
    closure_lifetime_binder,
    coroutines,
    ergonomic_clones,
    guard_patterns,
    mut_ref,
    never_patterns,
    never_type,
    postfix_match,
    try_blocks,
    try_blocks_heterogeneous,
    yeet_expr
)]
#![allow(incomplete_features)]

use zil::zil_map;

static POSTFIX_MATCH: zil::Map<&str, u8> = zil_map! { "k" => 7u8.match { n => n + 1 } };

#[test]
fn postfix_match_in_a_static() {
    assert_eq!(POSTFIX_MATCH.get("k"), Some(&8));
}

#[test]
fn expressions() {
    let try_block = zil_map! { "k" => (|| try { 1u8 }) as fn() -> Option<u8> };
    assert_eq!(try_block.get("k").map(|f| f()), Some(Some(1)));
    let heterogeneous =
        zil_map! { "k" => (|| try bikeshed Option<u8> { 2 }) as fn() -> Option<u8> };
    assert_eq!(heterogeneous.get("k").map(|f| f()), Some(Some(2)));
    let yeet = zil_map! { "k" => (|| do yeet) as fn() -> Option<u8> };
    assert_eq!(yeet.get("k").map(|f| f()), Some(None));
    let binder = zil_map! { "k" => for<'a> |x: &'a u8| -> &'a u8 { x } };
    assert_eq!(binder.get("k").map(|f| *f(&3)), Some(3));
    let use_closure = zil_map! { "k" => use || 4u8 };
    assert_eq!(use_closure.get("k").map(|f| f()), Some(4));
    let postfix_use = zil_map! { "k" => |x: u8| x.use };
    assert_eq!(postfix_use.get("k").map(|f| f(5)), Some(5));
    let coroutine = zil_map! { "k" => #[coroutine] static || { yield 6u8; } };
    assert_eq!(coroutine.len(), 1);
}

#[test]
fn patterns() {
    let boxed = zil_map! { "k" => |box x: Box<u8>| x };
    assert_eq!(boxed.get("k").map(|f| f(Box::new(1))), Some(1));
    let never = zil_map! { "k" => |x: Result<u8, !>| match x { Ok(v) => v, Err(!) } };
    assert_eq!(never.get("k").map(|f| f(Ok(2))), Some(2));
    let guard = zil_map! { "k" => |x: Option<u8>| match x { Some(_ if x > Some(0)) => 1, _ => 0 } };
    // Guard patterns are an incomplete feature: only what holds whatever the
    // guard's result is asserted.
    assert_eq!(guard.get("k").map(|f| (f(Some(3)), f(None))), Some((1, 0)));
    #[allow(unused_mut)]
    let mut_ref = zil_map! { "k" => |mut ref x: u8| *x };
    assert_eq!(mut_ref.get("k").map(|f| f(4)), Some(4));
}
