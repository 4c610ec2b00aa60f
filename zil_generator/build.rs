//! Compiles the C++ generator into a static library (always optimised: a debug
//! build must not give users a slow generator) and exports its headers to
//! dependent crates as `DEP_ZIL_GENERATOR_INCLUDE`.

use std::path::{Path, PathBuf};

fn cpp_sources(dir: &Path) -> Vec<PathBuf> {
    let mut sources: Vec<PathBuf> = std::fs::read_dir(dir)
        .unwrap()
        .map(|entry| entry.unwrap().path())
        .filter(|path| path.extension().map_or(false, |e| e == "cpp"))
        .collect();
    sources.sort();
    sources
}

fn main() {
    let root = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap());
    let include = root.join("include");
    let shared = std::env::var("DEP_ZIL_SHARED_INCLUDE").expect("zil_shared exports its headers");
    let sources = cpp_sources(&root.join("src"));
    for path in &sources {
        println!("cargo:rerun-if-changed={}", path.display());
    }
    println!("cargo:rerun-if-changed={}", include.display());
    cc::Build::new()
        .cpp(true)
        .std("c++17")
        .opt_level(2)
        .warnings(true)
        .include(&include)
        .include(shared)
        .files(&sources)
        .compile("zil_generator");
    println!("cargo:include={}", include.display());
}
