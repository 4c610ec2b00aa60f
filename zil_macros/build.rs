//! Compiles all the C++ that the proc macro links into one static library:
//! the key hashing (zil_shared), the generator (zil_generator) and the engine
//! (src/: front end, emitter, expansion pipeline and the bridge's `extern "C"`
//! entry). The two carrier crates compile nothing themselves and only export
//! their folders (`DEP_ZIL_*_ROOT`), so the whole C++ build is this one step,
//! its units compiling at once.
//!
//! Every user compiles this C++ once per clean build, so its build time
//! counts. The sources compile as four unity units (see `Unit`): the front
//! end (the parser and the token buffer), the key and literal reading, the
//! rest of the engine, and the generator with the key hashing. The front
//! end takes half as long again as each of the others, so it comes in two
//! parts of about the same compile time (the expression parser with the
//! token buffer, and the rest of the parser), which compile as units of
//! their own when cargo runs five jobs or more: the C++ step then lasts as
//! long as the longest of five units, each about as long as one of the
//! other three, for one more reading of the standard headers. Cutting the
//! other units too would shorten it by a tenth more for a third more
//! compiler work in all, which a build on few cores pays for. The engine's
//! units are compiled at -O1: they read a table's tokens once and write its
//! expansion once, and at -O2 they take 20 to 60 % longer to compile for 6
//! to 8 % fewer instructions per expansion (measured on a 20 000-entry
//! map). The generator, whose search runs longest on large tables, is
//! compiled at -O2. The sources of a unit share one translation unit, so
//! the names in their anonymous namespaces must not clash.
//!
//! The code is optimised whatever the cargo profile (a debug build must not
//! give users a slow macro) and carries no debug information, which would
//! only slow the build of a library that runs inside the compiler.

use std::path::{Path, PathBuf};
use std::sync::Mutex;

fn main() {
    let engine = PathBuf::from(std::env::var("CARGO_MANIFEST_DIR").unwrap()).join("src");
    let shared = dep_root("ZIL_SHARED");
    let generator = dep_root("ZIL_GENERATOR");

    let folders = [
        engine.clone(),
        shared.join("src"),
        shared.join("include"),
        generator.join("src"),
        generator.join("include"),
    ];
    for folder in &folders {
        println!("cargo:rerun-if-changed={}", folder.display());
    }
    println!("cargo:rerun-if-changed=build.rs");

    // The front end's two parts and the key reading, by name; the rest of
    // the engine's sources are the engine unit.
    let mut engine_sources = cpp_sources(&engine);
    let mut pick = |names: &[&str]| -> Vec<PathBuf> {
        let (picked, rest): (Vec<PathBuf>, Vec<PathBuf>) = engine_sources
            .drain(..)
            .partition(|path| names.iter().any(|name| path.ends_with(name)));
        assert_eq!(picked.len(), names.len(), "missing sources: {:?}", names);
        engine_sources = rest;
        picked
    };
    let expressions = pick(&["parser_expr.cpp", "tokens.cpp"]);
    let parser = pick(&["parser.cpp", "parser_patterns.cpp", "parser_types.cpp"]);
    let keys = pick(&["entries.cpp", "keys.cpp", "literals.cpp"]);
    // Both generators: the SipHash tables' and the fast tables' (`#![fast]`).
    let mut generator_sources = cpp_sources(&shared.join("src"));
    generator_sources.extend(cpp_sources(&generator.join("src")));
    let units = vec![
        Unit {
            name: "front_end",
            opt_level: 1,
            parts: vec![expressions, parser],
        },
        Unit {
            name: "keys",
            opt_level: 1,
            parts: vec![keys],
        },
        Unit {
            name: "engine",
            opt_level: 1,
            parts: vec![engine_sources],
        },
        Unit {
            name: "generator",
            opt_level: 2,
            parts: vec![generator_sources],
        },
    ];

    let mut base = cc::Build::new();
    base.cpp(true)
        .std("c++17")
        .debug(false)
        .warnings(true)
        .include(&engine)
        .include(shared.join("include"))
        .include(generator.join("include"));
    compile_units(
        &base,
        units,
        "zil_macros_engine",
        "zil-maps-macros (the zil macros)",
    );
}

// ---- The C++ build, the same in zil_macros/build.rs and zil_codegen/build.rs
// (scripts/test-all checks that the two copies agree).

/// Sources compiled together as one translation unit: a file in `OUT_DIR`
/// that includes each of them. The standard headers that every source
/// includes are then read, and their templates instantiated and optimised,
/// once per unit instead of once per file, which more than halves the
/// compiler's work. A unit's sources come in parts (one or more): when
/// cargo runs as many jobs as there are parts in all, each part compiles as
/// a unit of its own, so that the compile lasts as long as the longest part;
/// with fewer jobs the units compile whole, for less work in all.
struct Unit {
    name: &'static str,
    opt_level: u32,
    parts: Vec<Vec<PathBuf>>,
}

/// One translation unit to compile: a whole `Unit`, or one of its parts.
struct Compile {
    name: String,
    opt_level: u32,
    sources: Vec<PathBuf>,
}

/// The translation units of `units` for `jobs` jobs at a time.
fn translation_units(units: Vec<Unit>, jobs: usize) -> Vec<Compile> {
    let parts: usize = units.iter().map(|unit| unit.parts.len()).sum();
    let split = jobs >= parts;
    let mut compiles = Vec::new();
    for unit in units {
        let count = unit.parts.len();
        if split && count > 1 {
            for (index, sources) in unit.parts.into_iter().enumerate() {
                compiles.push(Compile {
                    name: format!("{}_{}", unit.name, index + 1),
                    opt_level: unit.opt_level,
                    sources,
                });
            }
        } else {
            let mut sources: Vec<PathBuf> = unit.parts.into_iter().flatten().collect();
            sources.sort();
            compiles.push(Compile {
                name: unit.name.to_string(),
                opt_level: unit.opt_level,
                sources,
            });
        }
    }
    compiles
}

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

fn out_dir() -> PathBuf {
    PathBuf::from(std::env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"))
}

/// Stops the build with `message` on stderr: cargo shows it under the
/// build script's output, once.
fn fail(message: &str) -> ! {
    eprintln!("{}", message);
    std::process::exit(1);
}

/// A translation unit with no includes that only a C++17 compiler accepts
/// (MSVC reports its language level in `_MSVC_LANG`).
const PROBE: &str = "\
#if __cplusplus < 201703L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#error \"zil needs C++17 or later\"
#endif
namespace zil_probe {
inline constexpr int level = 17;
}
int zil_probe_level() {
  if constexpr (zil_probe::level == 17) return zil_probe::level;
  return 0;
}
";

/// The variable that chose the C++ compiler, as cc reads them: the
/// target's own first, then `HOST_CXX` or `TARGET_CXX`, then `CXX`.
fn compiler_variable() -> Option<String> {
    let target = std::env::var("TARGET").unwrap_or_default();
    let kind = if std::env::var("HOST").ok().as_deref() == Some(&*target) {
        "HOST"
    } else {
        "TARGET"
    };
    [
        format!("CXX_{}", target),
        format!("CXX_{}", target.replace('-', "_")),
        format!("{}_CXX", kind),
        "CXX".to_string(),
    ]
    .into_iter()
    .find_map(|var| {
        std::env::var(&var)
            .ok()
            .map(|value| format!("{}={}", var, value))
    })
}

/// Compiles `PROBE` with the compiler and flags that cc would use, before
/// anything else, so that a missing or unsuitable compiler stops the build
/// with one error saying what is wrong and what to do, instead of cc's
/// probing and a failure for every unit. The probe's `cc::Build` is its
/// own (no clone of the real one, whose cache it would fill) and prints
/// nothing: the real build prints cargo's rerun-if-env-changed lines.
fn check_compiler(what: &str) {
    let help = format!(
        "{} is compiled from C++ when it builds. Install a C++17 compiler (g++, clang++ or \
         MSVC: on Debian or Ubuntu `apt-get install g++`, on Fedora `dnf install gcc-c++`, \
         on macOS `xcode-select --install`, on Windows Visual Studio's C++ build tools), \
         or set CXX to the compiler's path.\n\
         When cross-compiling, set CXX_<target> (for example CXX_aarch64_unknown_linux_gnu) \
         for the target and leave CXX to the host's compiler: this C++ runs on the host, \
         inside the build.",
        what
    );
    let chosen = match compiler_variable() {
        Some(setting) => format!(" (from {})", setting),
        None => String::new(),
    };
    let compiler = cc::Build::new()
        .cpp(true)
        .std("c++17")
        .cargo_metadata(false)
        .cargo_warnings(false)
        .cargo_debug(false)
        .try_get_compiler()
        .unwrap_or_else(|error| {
            fail(&format!(
                "error: zil needs a C++17 compiler, and none was found: {}\n{}",
                error, help
            ))
        });
    let source = out_dir().join("zil_cxx17_probe.cpp");
    let object = out_dir().join("zil_cxx17_probe.o");
    std::fs::write(&source, PROBE).expect("OUT_DIR is writable");
    let mut command = compiler.to_command();
    if compiler.is_like_msvc() {
        command
            .arg("/c")
            .arg(&source)
            .arg(format!("/Fo{}", object.display()));
    } else {
        command.arg("-c").arg(&source).arg("-o").arg(&object);
    }
    let tool = compiler.path().display();
    match command.output() {
        Err(error) if error.kind() == std::io::ErrorKind::NotFound => fail(&format!(
            "error: zil needs a C++17 compiler, and `{}`{} was not found{}.\n{}",
            tool,
            chosen,
            if compiler.path().components().count() > 1 {
                ""
            } else {
                " on PATH"
            },
            help
        )),
        Err(error) => fail(&format!(
            "error: zil needs a C++17 compiler, and `{}`{} could not be run: {}\n{}",
            tool, chosen, error, help
        )),
        Ok(output) if !output.status.success() => {
            // MSVC writes its diagnostics to stdout, the others to stderr.
            let said = String::from_utf8_lossy(&output.stderr).into_owned()
                + &String::from_utf8_lossy(&output.stdout);
            let mut said: Vec<&str> = said.lines().take(20).collect();
            if said.is_empty() {
                said.push("(nothing)");
            }
            fail(&format!(
                "error: zil needs a C++17 compiler, and `{}`{} failed on a C++17 test file ({}); it said:\n  {}\n{}",
                tool,
                chosen,
                output.status,
                said.join("\n  "),
                help
            ))
        }
        Ok(_) => {}
    }
}

/// Writes the unity file of `unit` into `OUT_DIR` and returns its path.
fn unity_file(unit: &Compile) -> PathBuf {
    let mut text = String::from("// Written by build.rs: these sources as one translation unit.\n");
    for source in &unit.sources {
        // Forward slashes, which every compiler takes in an include path.
        let path = source.display().to_string().replace('\\', "/");
        text += &format!("#include \"{}\"\n", path);
    }
    let path = out_dir().join(format!("unity_{}.cpp", unit.name));
    std::fs::write(&path, text).expect("OUT_DIR is writable");
    path
}

/// Compiles `units` with the settings of `base`, as many at a time as cargo
/// runs jobs (`NUM_JOBS`), and archives them as the static library `name`.
/// `what` says, in the error for a missing compiler, what needs it.
/// One `cc::Build` compiles its files one after another unless cc's
/// `parallel` feature is on, which brings in two more crates (jobserver and
/// libc) that would be compiled before cc itself; threads give the same
/// overlap with cc alone. Unlike that feature they take no jobserver tokens:
/// while other crates compile at the same moment, the machine runs more jobs
/// than cargo was asked for, for the second or two this step lasts. The
/// largest units start first, so that no long compile is left running alone
/// at the end. The first failure stops the units not yet started.
fn compile_units(base: &cc::Build, units: Vec<Unit>, name: &str, what: &str) {
    check_compiler(what);
    let jobs = std::env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse::<usize>().ok())
        .unwrap_or(1)
        .max(1);
    let mut units = translation_units(units, jobs);
    let size = |unit: &Compile| -> u64 {
        unit.sources
            .iter()
            .map(|path| std::fs::metadata(path).map_or(0, |m| m.len()))
            .sum()
    };
    units.sort_by_key(|unit| std::cmp::Reverse(size(unit)));
    let jobs = jobs.min(units.len().max(1));
    // Detects the compiler once, into the cache that the clones share, so that
    // the threads do not all detect it again at the same moment.
    base.get_compiler();
    let queue = Mutex::new(units.into_iter());
    let objects = Mutex::new(Vec::new());
    let failure = Mutex::new(None);
    std::thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let next = queue.lock().unwrap().next();
                let Some(unit) = next else { break };
                if failure.lock().unwrap().is_some() {
                    break;
                }
                let file = unity_file(&unit);
                match base
                    .clone()
                    .opt_level(unit.opt_level)
                    .file(&file)
                    .try_compile_intermediates()
                {
                    Ok(compiled) => objects.lock().unwrap().push((unit.name.clone(), compiled)),
                    Err(error) => {
                        failure.lock().unwrap().get_or_insert((unit.name, error));
                    }
                }
            });
        }
    });
    if let Some((unit, error)) = failure.into_inner().unwrap() {
        fail(&format!(
            "error: compiling the C++ of {} ({}) failed: {}",
            what, unit, error
        ));
    }
    // The archive lists the objects in a fixed order, whatever order they finished in.
    let mut objects = objects.into_inner().unwrap();
    objects.sort();
    base.clone()
        .objects(objects.into_iter().flat_map(|(_, compiled)| compiled))
        .compile(name);
}
