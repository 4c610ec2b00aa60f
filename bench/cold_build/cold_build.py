#!/usr/bin/env python3
"""Cold build of a fresh crate with one 100-key map: zil against its peers.

Writes one small binary crate per contender into a scratch folder outside
the repository (zil-maps by path; frozen-collections 0.9 and quickphf from
the crate registry, never part of the workspace), then builds each from an
empty target folder, in rounds that interleave the contenders (the order
turns each round), on all cores and on two (`taskset -c 0,1`). Each build
runs under `/usr/bin/time -v`: wall time, and CPU time as user + system of
cargo and all it ran. The load average is read before every build, since
the machine may be shared.

    python3 bench/cold_build/cold_build.py [--rounds N] [--scratch DIR]
        [--repo CHECKOUT] [--also NAME=CHECKOUT]... [--only zil,frozen,quickphf]
        [--cores all,2] [--timings]

The peers' lockfile is generated the first time; check it before the
first build (`--lock-only` stops after writing it). `--timings` builds the
zil crate once more with `cargo build --timings` and prints where the
report is.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
KEY_COUNT = 100


def keys():
    """100 distinct lowercase keys of 4 to 14 letters, the same every run."""
    draw = random.Random(20261221)
    seen = []
    while len(seen) < KEY_COUNT:
        word = "".join(draw.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(draw.randint(4, 14)))
        if word not in seen:
            seen.append(word)
    return seen


def manifest(name, dependencies, build_dependencies=""):
    text = f'[package]\nname = "{name}"\nversion = "0.1.0"\nedition = "2021"\npublish = false\n\n'
    text += "[workspace]\n\n[dependencies]\n" + dependencies + "\n"
    if build_dependencies:
        text += "\n[build-dependencies]\n" + build_dependencies + "\n"
    return text


MAIN_TAIL = """
fn main() {
    let probe = std::env::args().nth(1).unwrap_or_default();
    println!("{:?}", lookup(&probe));
}
"""


def zil_crate(words, repo):
    entries = "".join(f'    "{w}" => {i},\n' for i, w in enumerate(words))
    main = (
        "static MAP: zil::Map<&'static str, u32> = zil::zil_map! {\n" + entries + "};\n\n"
        "fn lookup(probe: &str) -> Option<u32> {\n    MAP.get(probe).copied()\n}\n" + MAIN_TAIL
    )
    return manifest("cold-zil", f'zil-maps = {{ path = "{repo / "zil"}" }}'), main, None


def frozen_crate(words, repo):
    entries = "".join(f'    "{w}": {i},\n' for i, w in enumerate(words))
    main = (
        "frozen_collections::fz_string_map!(static MAP: Frozen<&'static str, u32>, {\n"
        + entries
        + "});\n\nfn lookup(probe: &str) -> Option<u32> {\n    MAP.get(probe).copied()\n}\n"
        + MAIN_TAIL
    )
    return manifest("cold-frozen", 'frozen-collections = "0.9"'), main, None


def quickphf_crate(words, repo):
    pairs = ", ".join(f'("{w}", {i}u32)' for i, w in enumerate(words))
    build = (
        "fn main() {\n"
        f"    let pairs: [(&str, u32); {len(words)}] = [{pairs}];\n"
        "    let keys: Vec<&str> = pairs.iter().map(|p| p.0).collect();\n"
        "    let values: Vec<u32> = pairs.iter().map(|p| p.1).collect();\n"
        "    let code = quickphf_codegen::build_map(&keys, &values);\n"
        '    let out = std::path::Path::new(&std::env::var("OUT_DIR").unwrap()).join("map.rs");\n'
        "    std::fs::write(out, code.to_string()).unwrap();\n"
        "}\n"
    )
    main = (
        # The table's type is inferred from the generated expression.
        "fn lookup(probe: &str) -> Option<u32> {\n"
        '    let map = include!(concat!(env!("OUT_DIR"), "/map.rs"));\n'
        "    map.get(probe).copied()\n}\n" + MAIN_TAIL
    )
    cargo = manifest("cold-quickphf", 'quickphf = "0.1"', 'quickphf_codegen = "0.1"')
    return cargo, main, build


CONTENDERS = {"zil": zil_crate, "frozen": frozen_crate, "quickphf": quickphf_crate}


def write_crates(scratch, names, repo, others):
    words = keys()
    for name in names:
        if name in others:
            cargo, main, build = zil_crate(words, others[name])
        else:
            cargo, main, build = CONTENDERS[name](words, repo)
        crate = scratch / name
        (crate / "src").mkdir(parents=True, exist_ok=True)
        (crate / "Cargo.toml").write_text(cargo)
        (crate / "src" / "main.rs").write_text(main)
        if build:
            (crate / "build.rs").write_text(build)
        if not (crate / "Cargo.lock").exists():
            subprocess.run(["cargo", "generate-lockfile", "--manifest-path", str(crate / "Cargo.toml")], check=True)


def build_env():
    env = dict(os.environ)
    # Cargo's own choice of jobs (all cores it may use) is what is measured.
    for var in ("CARGO_BUILD_JOBS", "CARGO_TARGET_DIR", "RUSTFLAGS", "CARGO_INCREMENTAL"):
        env.pop(var, None)
    return env


def cold_build(crate, cores):
    """Builds `crate` from an empty target folder; returns (wall, cpu, load)."""
    target = crate / "target"
    shutil.rmtree(target, ignore_errors=True)
    command = ["/usr/bin/time", "-v", "cargo", "build", "--quiet", "--locked"]
    if cores == "2":
        command = ["taskset", "-c", "0,1"] + command
    load = os.getloadavg()[0]
    run = subprocess.run(command, cwd=crate, env=build_env(), capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"build of {crate} failed:\n{run.stderr}")
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", run.stderr).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    user = float(re.search(r"User time \(seconds\): (\S+)", run.stderr).group(1))
    system = float(re.search(r"System time \(seconds\): (\S+)", run.stderr).group(1))
    return seconds, user + system, load


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--scratch", type=Path, default=Path("/tmp/zil-cold-build"))
    parser.add_argument("--repo", type=Path, default=REPO, help="the zil checkout to build (default: this one)")
    parser.add_argument(
        "--also",
        action="append",
        default=[],
        metavar="NAME=CHECKOUT",
        help="one more zil contender, built from another checkout (an earlier state, a variant)",
    )
    parser.add_argument("--only", default="zil,frozen,quickphf")
    parser.add_argument("--cores", default="all,2", help="all, 2, or both (all,2)")
    parser.add_argument("--lock-only", action="store_true")
    parser.add_argument("--timings", action="store_true")
    args = parser.parse_args()
    names = args.only.split(",")
    others = {}
    for also in args.also:
        name, checkout = also.split("=", 1)
        others[name] = Path(checkout).resolve()
        names.append(name)
    write_crates(args.scratch, names, args.repo.resolve(), others)
    if args.lock_only:
        print(f"lockfiles written under {args.scratch}")
        return
    results = {}
    for round_number in range(args.rounds):
        for cores in args.cores.split(","):
            turn = round_number % len(names)
            for name in names[turn:] + names[:turn]:
                wall, cpu, load = cold_build(args.scratch / name, cores)
                results.setdefault((name, cores), []).append((wall, cpu, load))
                print(f"round {round_number + 1} {name:8} cores={cores:3} wall {wall:6.2f} s  cpu {cpu:6.2f} s  load {load:5.1f}", flush=True)
    print("\nmedians over", args.rounds, "rounds (load: min-max of the 1-minute average)")
    for (name, cores), runs in sorted(results.items(), key=lambda item: (item[0][1], item[0][0])):
        walls, cpus, loads = zip(*runs)
        print(
            f"{name:8} cores={cores:3} wall {statistics.median(walls):6.2f} s  "
            f"cpu {statistics.median(cpus):6.2f} s  load {min(loads):4.1f}-{max(loads):4.1f}"
        )
    if "frozen" in names:
        for name in [n for n in names if n == "zil" or n in others]:
            for cores in args.cores.split(","):
                zil = results[(name, cores)]
                frozen = results[("frozen", cores)]
                wall = statistics.median(z[0] / f[0] for z, f in zip(zil, frozen))
                cpu = statistics.median(z[1] / f[1] for z, f in zip(zil, frozen))
                print(
                    f"{name} / frozen-collections, cores={cores}: wall {wall:.2f}x, cpu {cpu:.2f}x "
                    "(median of the rounds' ratios)"
                )
    if args.timings:
        crate = args.scratch / "zil"
        shutil.rmtree(crate / "target", ignore_errors=True)
        subprocess.run(["cargo", "build", "--quiet", "--locked", "--timings"], cwd=crate, env=build_env(), check=True)
        print("timings report:", crate / "target" / "cargo-timings" / "cargo-timing.html")


if __name__ == "__main__":
    main()
