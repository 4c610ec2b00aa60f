//! Compiles the C++ macro engine (front end, emitter, expansion pipeline and the
//! bridge's `extern "C"` entry) into a static library. It is always optimised:
//! every expansion runs the generator inside rustc, and a debug build must not
//! give users a slow macro.

use std::path::{Path, PathBuf};

fn files_with_extension(dir: &Path, extension: &str) -> Vec<PathBuf> {
    let mut files: Vec<PathBuf> = std::fs::read_dir(dir)
        .unwrap()
        .map(|entry| entry.unwrap().path())
        .filter(|path| path.extension().map_or(false, |e| e == extension))
        .collect();
    files.sort();
    files
}

fn main() {
    let root = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap());
    let src = root.join("src");
    let shared = std::env::var("DEP_ZIL_SHARED_INCLUDE").expect("zil_shared exports its headers");
    let generator =
        std::env::var("DEP_ZIL_GENERATOR_INCLUDE").expect("zil_generator exports its headers");

    let sources = files_with_extension(&src, "cpp");
    for path in sources.iter().chain(&files_with_extension(&src, "h")) {
        println!("cargo:rerun-if-changed={}", path.display());
    }
    // The folders too, so that a source file added later is noticed.
    for dir in [src.as_path(), Path::new(&shared), Path::new(&generator)] {
        println!("cargo:rerun-if-changed={}", dir.display());
    }
    println!("cargo:rerun-if-changed=build.rs");

    cc::Build::new()
        .cpp(true)
        .std("c++17")
        .opt_level(2)
        .warnings(true)
        .include(&src)
        .include(&shared)
        .include(&generator)
        .files(&sources)
        .compile("zil_macros_engine");
}
