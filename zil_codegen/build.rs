//! Compiles the C++ behind zil_codegen into one static library: the key
//! hashing (zil_shared), the generator (zil_generator) and the small entry
//! point over it (src/generate.cpp), every file compiling at once. The two
//! carrier crates compile nothing themselves and only export their folders
//! (`DEP_ZIL_*_ROOT`). Always optimised, without debug information: build
//! scripts of large tables must not get a slow generator in a debug build.
//!
//! `compile_parallel` is the same as in zil_macros/build.rs (a build script
//! cannot share code with another crate's without a crate of its own).

use std::path::{Path, PathBuf};
use std::sync::Mutex;

fn cpp_sources(dir: &Path) -> Vec<PathBuf> {
    let mut files: Vec<PathBuf> = std::fs::read_dir(dir)
        .unwrap_or_else(|error| panic!("cannot read {}: {}", dir.display(), error))
        .map(|entry| entry.unwrap().path())
        .filter(|path| path.extension().map_or(false, |e| e == "cpp"))
        .collect();
    files.sort();
    files
}

fn dep_root(links: &str) -> PathBuf {
    let var = format!("DEP_{}_ROOT", links);
    PathBuf::from(std::env::var(&var).unwrap_or_else(|_| panic!("{} is not set", var)))
}

/// Compiles `sources` with the settings of `base`, as many at a time as cargo
/// runs jobs (`NUM_JOBS`), and archives them as the static library `name`.
/// One `cc::Build` compiles its files one after another unless cc's
/// `parallel` feature is on, which brings in two more crates (jobserver and
/// libc) that would be compiled before cc itself; threads give the same
/// overlap with cc alone. Unlike that feature they take no jobserver tokens:
/// while other crates compile at the same moment, the machine runs more jobs
/// than cargo was asked for, for the second or two this step lasts. The
/// largest files start first, so that no long compile is left running alone
/// at the end.
fn compile_parallel(base: &cc::Build, mut sources: Vec<PathBuf>, name: &str) {
    let size = |path: &PathBuf| std::fs::metadata(path).map_or(0, |m| m.len());
    sources.sort_by_key(|path| std::cmp::Reverse(size(path)));
    let jobs = std::env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse::<usize>().ok())
        .unwrap_or(1)
        .clamp(1, sources.len().max(1));
    // Detects the compiler once, into the cache that the clones share, so that
    // the threads do not all detect it again at the same moment.
    base.get_compiler();
    let queue = Mutex::new(sources.into_iter());
    let objects = Mutex::new(Vec::new());
    std::thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let next = queue.lock().unwrap().next();
                let Some(source) = next else { break };
                let compiled = base.clone().file(&source).compile_intermediates();
                objects.lock().unwrap().push((source, compiled));
            });
        }
    });
    // The archive lists the objects in source order, whatever order they finished in.
    let mut objects = objects.into_inner().unwrap();
    objects.sort();
    base.clone()
        .objects(objects.into_iter().flat_map(|(_, compiled)| compiled))
        .compile(name);
}

fn main() {
    let src = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap()).join("src");
    let shared = dep_root("ZIL_SHARED");
    let generator = dep_root("ZIL_GENERATOR");

    let folders = [
        src.clone(),
        shared.join("src"),
        shared.join("include"),
        generator.join("src"),
        generator.join("include"),
    ];
    for folder in &folders {
        println!("cargo:rerun-if-changed={}", folder.display());
    }
    println!("cargo:rerun-if-changed=build.rs");

    let mut sources = cpp_sources(&shared.join("src"));
    sources.extend(cpp_sources(&generator.join("src")));
    sources.extend(cpp_sources(&src));

    let mut base = cc::Build::new();
    base.cpp(true)
        .std("c++17")
        .opt_level(2)
        .debug(false)
        .warnings(true)
        .include(shared.join("include"))
        .include(generator.join("include"));
    compile_parallel(&base, sources, "zil_codegen_generate");
}
