//! Compiles the small C++ entry point over the zil generator (always
//! optimised: build scripts of large tables must not get a slow generator in a
//! debug build). The generator and the key hashing themselves are compiled by
//! their own crates, whose headers arrive as `DEP_ZIL_*_INCLUDE`.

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
    let src = root.join("src");
    let shared = std::env::var("DEP_ZIL_SHARED_INCLUDE").expect("zil_shared exports its headers");
    let generator =
        std::env::var("DEP_ZIL_GENERATOR_INCLUDE").expect("zil_generator exports its headers");
    let sources = cpp_sources(&src);
    for path in &sources {
        println!("cargo:rerun-if-changed={}", path.display());
    }
    for dir in [src.as_path(), Path::new(&shared), Path::new(&generator)] {
        println!("cargo:rerun-if-changed={}", dir.display());
    }
    println!("cargo:rerun-if-changed=build.rs");
    cc::Build::new()
        .cpp(true)
        .std("c++17")
        .opt_level(2)
        .warnings(true)
        .include(&shared)
        .include(&generator)
        .files(&sources)
        .compile("zil_codegen_generate");
}
