//! Compiles nothing: the generator's C++ is compiled by the crates that link
//! it (zil-maps-macros and zil_codegen), together with the rest of their C++ in
//! one parallel compile, so that no build script waits for another's. This
//! script only tells them where it is, through the `links` metadata:
//! `DEP_ZIL_GENERATOR_ROOT` is this package's folder (sources in `src/`, the
//! interface in `include/`), `DEP_ZIL_GENERATOR_INCLUDE` the interface.

use std::path::PathBuf;

fn main() {
    let root = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap());
    println!("cargo:root={}", root.display());
    println!("cargo:include={}", root.join("include").display());
    println!("cargo:rerun-if-changed=build.rs");
}
