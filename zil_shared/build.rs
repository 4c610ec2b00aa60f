//! Compiles the C++ key hashing into a static library and exports its headers
//! to dependent crates as `DEP_ZIL_SHARED_INCLUDE`.

use std::path::PathBuf;

fn main() {
    let root = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap());
    let include = root.join("include");
    let mut sources = Vec::new();
    for entry in std::fs::read_dir(root.join("src")).unwrap() {
        let path = entry.unwrap().path();
        if path.extension().map_or(false, |e| e == "cpp") {
            println!("cargo:rerun-if-changed={}", path.display());
            sources.push(path);
        }
    }
    println!("cargo:rerun-if-changed={}", include.display());
    sources.sort();
    cc::Build::new()
        .cpp(true)
        .std("c++17")
        .opt_level(2)
        .warnings(true)
        .include(&include)
        .files(&sources)
        .compile("zil_shared");
    println!("cargo:include={}", include.display());
}
