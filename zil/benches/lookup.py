#!/usr/bin/env python3
"""Runs the whole lookup benchmark and prints ns per lookup with the ratios.

  python3 zil/benches/lookup.py [--runs N] [--small] [FILTER]

Writes the 100 000-key tables (data/generate.py --large), builds
benches/lookup.rs with them (`--cfg zil_bench_large`, given to that target
alone), runs it N times (default 3) and prints, for every case, the median
over the runs of each contender's time per lookup, the ratios of zil to the
others (the median of the ratios within each run, whose contenders ran
minutes rather than hours apart), and the spread of the zil and HashMap times
over the runs (largest minus smallest, over the median), which shows how
noisy the machine was. `--small` leaves the 100 000-key tables out; FILTER
goes to criterion as is (for example `"short text/1000"`). The times of every
run are kept in <target>/criterion/lookup-runs.json, which `--report` prints
again without running anything. Other options go to criterion too: on a
noisy machine, more and shorter runs (`--runs 7 --warm-up-time 0.2
--measurement-time 0.6`) keep each case's contenders closer together in
time. `--interleaved ROUNDS` times the same cases without criterion: round
after round, each contender of a case walks its probes once untimed and then
for 3 ms, in turn, so that all of them meet the machine in the same state;
the table then gives medians over the rounds. Respects CARGO_TARGET_DIR.
"""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).parent
CRATE = HERE.parent
CONTENDERS = ("zil", "HashMap", "match", "hash")


def cargo_target_dir():
    meta = subprocess.run(
        ["cargo", "metadata", "--no-deps", "--format-version", "1"],
        cwd=CRATE, check=True, capture_output=True, text=True,
    )
    return pathlib.Path(json.loads(meta.stdout)["target_directory"])


def build(large):
    """Builds the benchmark; returns the path of its executable."""
    command = ["cargo", "rustc", "-p", "zil-maps", "--profile", "bench", "--bench", "lookup",
               "--message-format", "json-render-diagnostics"]
    if large:
        command += ["--", "--cfg", "zil_bench_large"]
    started = time.monotonic()
    out = subprocess.run(command, cwd=CRATE, check=True, stdout=subprocess.PIPE, text=True)
    print("build: %.0f s" % (time.monotonic() - started), file=sys.stderr)
    for line in out.stdout.splitlines():
        message = json.loads(line)
        if message.get("reason") == "compiler-artifact" and message.get("executable") \
                and message["target"]["name"] == "lookup":
            return message["executable"]
    sys.exit("cargo built no lookup executable")


def collect(home, since):
    """ns per lookup of every benchmark that finished after `since`, by
    (group, contender)."""
    result = {}
    for info_path in home.glob("*/*/new/benchmark.json"):
        if info_path.stat().st_mtime < since:
            continue
        info = json.loads(info_path.read_text())
        estimates = json.loads((info_path.parent / "estimates.json").read_text())
        elements = info["throughput"]["Elements"]
        result[(info["group_id"], info["function_id"])] = (
            estimates["median"]["point_estimate"] / elements)
    return result


def case_order(group):
    kind, size, stream = group.split("/")
    kinds = ["short text", "long text", "u64", "[u8; 16]"]
    return (kinds.index(kind) if kind in kinds else len(kinds), int(size), stream)


def report(runs, unit="run"):
    groups = sorted({g for run in runs for g, _ in run}, key=case_order)
    print("| case | zil | HashMap | match | hash | zil/HashMap | zil/match | zil/hash "
          "| spread zil | spread HashMap |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for group in groups:
        times = {}
        spread = {}
        for name in CONTENDERS:
            values = [run[(group, name)] for run in runs if (group, name) in run]
            if values:
                times[name] = statistics.median(values)
                spread[name] = (max(values) - min(values)) / times[name]
        cells = [group]
        cells += ["%.2f" % times[n] if n in times else "-" for n in CONTENDERS]
        for other in CONTENDERS[1:]:
            ratios = [run[(group, "zil")] / run[(group, other)] for run in runs
                      if (group, "zil") in run and (group, other) in run]
            cells.append("%.2f" % statistics.median(ratios) if ratios else "-")
        for name in ("zil", "HashMap"):
            cells.append("%.0f%%" % (100 * spread[name]) if name in spread else "-")
        print("| " + " | ".join(cells) + " |")
    print("\nns per lookup, median of %d %s(s)." % (len(runs), unit))


def save(path, runs):
    path.write_text(json.dumps(
        [{"%s|%s" % key: ns for key, ns in run.items()} for run in runs], indent=1))


def load(path):
    return [{tuple(key.split("|")): ns for key, ns in run.items()}
            for run in json.loads(path.read_text())]


def interleaved(executable, rounds, args):
    """Runs the suite once with interleaved timing; one run per round."""
    env = dict(os.environ, ZIL_LOOKUP_ROUNDS=str(rounds))
    out = subprocess.run([executable] + args, cwd=CRATE, env=env, check=True,
                         stdout=subprocess.PIPE, text=True)
    runs = [{} for _ in range(rounds)]
    for line in out.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "round":
            _, group, contender, round_number, ns = fields
            runs[int(round_number)][(group, contender)] = float(ns)
    return runs


def option(args, name, default):
    """Removes `name VALUE` from args; returns VALUE as an int, or default."""
    if name not in args:
        return default
    at = args.index(name)
    value = int(args[at + 1])
    del args[at : at + 2]
    return value


def main():
    args = sys.argv[1:]
    home = cargo_target_dir() / "criterion"
    saved = home / "lookup-runs.json"
    if "--report" in args:
        report(load(saved))
        return
    runs = option(args, "--runs", 3)
    rounds = option(args, "--interleaved", 0)
    large = "--small" not in args
    args = [a for a in args if a != "--small"]
    subprocess.run([sys.executable, str(HERE / "data" / "generate.py")], check=True)
    if large:
        subprocess.run([sys.executable, str(HERE / "data" / "generate.py"), "--large"],
                       check=True)
    executable = build(large)
    if rounds:
        results = interleaved(executable, rounds, args)
        save(saved, results)
        report(results, "round")
        return
    env = dict(os.environ, CRITERION_HOME=str(home))
    results = []
    for _ in range(runs):
        started = time.time()
        subprocess.run([executable, "--bench"] + args, cwd=CRATE, env=env, check=True)
        results.append(collect(home, started))
        save(saved, results)
    report(results)


if __name__ == "__main__":
    main()
