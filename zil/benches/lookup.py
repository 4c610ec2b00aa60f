#!/usr/bin/env python3
"""Runs the whole lookup benchmark and prints ns per lookup with the ratios.

  python3 zil/benches/lookup.py [--interleaved ROUNDS | --runs N] [--small]
                                [--no-peers] [--chart PATH] [FILTER]
  python3 zil/benches/lookup.py --report [--chart PATH] [--from JSON]

Writes the 100 000-key tables (data/generate.py --large), builds the
benchmark with them and runs it. The benchmark is benches/lookup.rs, built
by the crate in benches/peers/, which adds frozen-collections and quickphf
to the contenders (zil's contract table, zil's fast table of the same
entries, std's HashMap, a `match` over the same keys up to 1 000 of them,
the two tables' hashes alone, the floors of their lookups, and the walk of
the stream alone, the floor of the harness); that crate is a workspace of
its own, so the peers are built only here, in <target>/lookup-peers.
`--no-peers` builds the zil crate's own `lookup` bench instead, without
them. Every contender is checked to give the same answer on every probe
before anything is timed.

The headline streams are 1 000 000 probes each, drawn at random with
replacement: `hits`, `misses` and `mixed` (half and half). The `repeated`
stream, every key of a table of up to 1 000 shuffled and repeated to 1 000
probes, is printed in a table of its own: it is a sequence short enough for
the branch predictor to learn.

`--interleaved ROUNDS` (the way to measure on a shared machine) times every
case in one process without criterion: round after round, each contender of
a case walks a quarter of its stream untimed and then the whole stream (for
3 ms at least), in turn, so that all of them meet the machine in the same
state; the table gives medians over the rounds and each ratio is the median
of the ratios within a round. The load average is sampled every 10 s while
it runs. Without it the suite runs criterion N times (`--runs`, default 3)
and gives medians over the runs.

The ratio columns give the fast table's time over frozen-collections',
quickphf's, HashMap's and the match's, then the contract table's over
frozen-collections' and HashMap's. A fast ratio in bold, and the last
column, name the targets that a row of the random streams misses: the fast
table at most 1.0x frozen-collections, 1.0x quickphf and 0.5x HashMap. The
spread column is the largest interquartile range of any contender's times
over the rounds (or runs), over its median (with fewer than four, the
largest minus the smallest), the walk alone left out: how noisy the
machine was for that case.

`--small` leaves the 100 000-key tables out; FILTER selects cases by name
(for example `"short text/1000"`); other options go to criterion as they are.
The times are kept in <target>/criterion/lookup-runs.json, which `--report`
prints again without running anything (`--from` reads another such file).
`--chart PATH` also writes the table as an SVG bar chart. Respects
CARGO_TARGET_DIR.
"""

import html
import json
import os
import pathlib
import statistics
import subprocess
import sys
import threading
import time

HERE = pathlib.Path(__file__).parent
CRATE = HERE.parent
PEERS = HERE / "peers"
CONTENDERS = ("zil", "fast", "HashMap", "match", "frozen-collections", "quickphf", "hash",
              "fast hash", "walk")
# The ratio columns, (contender, rival, target): the fast table's time over
# each rival's, with the most it may be on every row of the random streams,
# then the contract table's.
RATIOS = (("fast", "frozen-collections", 1.0), ("fast", "quickphf", 1.0),
          ("fast", "HashMap", 0.5), ("fast", "match", None),
          ("zil", "frozen-collections", None), ("zil", "HashMap", None))
# The floors, which no chart bar shows: the two hashes alone and the walk.
FLOORS = ("hash", "fast hash", "walk")
KINDS = ("short text", "long text", "u64", "[u8; 16]")
# The random streams, the headline figures; `repeated` is shown apart.
RANDOM = ("hits", "misses", "mixed")
STREAMS = RANDOM + ("repeated",)


def cargo_target_dir():
    meta = subprocess.run(
        ["cargo", "metadata", "--no-deps", "--format-version", "1"],
        cwd=CRATE, check=True, capture_output=True, text=True,
    )
    return pathlib.Path(json.loads(meta.stdout)["target_directory"])


def build(large, peers, target):
    """Builds the benchmark; returns the path of its executable."""
    env = dict(os.environ)
    if peers:
        # The peer crate's build script writes the quickphf tables and turns
        # the 100 000-key tables on when ZIL_LOOKUP_LARGE is 1.
        env["ZIL_LOOKUP_LARGE"] = "1" if large else "0"
        command = ["cargo", "build", "--manifest-path", str(PEERS / "Cargo.toml"),
                   "--target-dir", str(target / "lookup-peers"), "--profile", "bench",
                   "--message-format", "json-render-diagnostics"]
        name = "lookup-peers"
    else:
        command = ["cargo", "rustc", "-p", "zil-maps", "--profile", "bench", "--bench",
                   "lookup", "--message-format", "json-render-diagnostics"]
        if large:
            command += ["--", "--cfg", "zil_bench_large"]
        name = "lookup"
    started = time.monotonic()
    out = subprocess.run(command, cwd=CRATE, env=env, check=True, stdout=subprocess.PIPE,
                         text=True)
    print("build: %.0f s" % (time.monotonic() - started), file=sys.stderr)
    for line in out.stdout.splitlines():
        message = json.loads(line)
        if message.get("reason") == "compiler-artifact" and message.get("executable") \
                and message["target"]["name"] == name:
            return message["executable"]
    sys.exit("cargo built no %s executable" % name)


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
    return (KINDS.index(kind) if kind in KINDS else len(KINDS), int(size),
            STREAMS.index(stream) if stream in STREAMS else len(STREAMS), stream)


def summarize(runs):
    """Per case: the median time of each contender, the median of each
    ratio of `RATIOS` within a run, and the spread (see the module's
    text)."""
    cases = []
    for group in sorted({g for run in runs for g, _ in run}, key=case_order):
        times, spread = {}, 0.0
        for name in CONTENDERS:
            values = [run[(group, name)] for run in runs if (group, name) in run]
            if not values:
                continue
            times[name] = statistics.median(values)
            if name == "walk":
                continue
            if len(values) >= 4:
                low, _, high = statistics.quantiles(values, n=4)
            else:
                low, high = min(values), max(values)
            spread = max(spread, (high - low) / times[name])
        ratios = {}
        for name, other, _ in RATIOS:
            values = [run[(group, name)] / run[(group, other)] for run in runs
                      if (group, name) in run and (group, other) in run]
            if values:
                ratios[(name, other)] = statistics.median(values)
        cases.append({"case": group, "times": times, "ratios": ratios, "spread": spread})
    return cases


def stream_of(case):
    return case["case"].split("/")[2]


def missed(case):
    """The rivals whose target of `RATIOS` the case misses (targets hold
    for the random streams)."""
    if stream_of(case) not in RANDOM:
        return []
    return [other for name, other, target in RATIOS
            if target is not None and case["ratios"].get((name, other), 0) > target]


def table(cases):
    """Prints one markdown table of `cases`; a ratio that misses its target
    is in bold, and the last column names the targets missed."""
    names = {"frozen-collections": "frozen"}
    shown = [n for n in CONTENDERS if any(n in c["times"] for c in cases)]
    pairs = [r for r in RATIOS if any(r[:2] in c["ratios"] for c in cases)]
    targets = any(target is not None for _, _, target in pairs)
    print("| case | " + " | ".join(names.get(n, n) for n in shown) + " | "
          + " | ".join("%s/%s" % (n, names.get(o, o)) for n, o, _ in pairs) + " | spread |"
          + (" targets missed |" if targets else ""))
    print("|---|" + "---:|" * (len(shown) + len(pairs) + 1) + ("---|" if targets else ""))
    for case in cases:
        cells = [case["case"]]
        cells += ["%.1f" % case["times"][n] if n in case["times"] else "-" for n in shown]
        for name, other, _ in pairs:
            ratio = case["ratios"].get((name, other))
            cell = "-" if ratio is None else "%.2f" % ratio
            cells.append("**%s**" % cell if name == "fast" and other in missed(case) else cell)
        cells.append("%.0f%%" % (100 * case["spread"]))
        if targets:
            cells.append(", ".join(names.get(m, m) for m in missed(case)) or "-")
        print("| " + " | ".join(cells) + " |")


def report(runs, unit, load=None):
    cases = summarize(runs)
    random_cases = [c for c in cases if stream_of(c) in RANDOM]
    repeated = [c for c in cases if stream_of(c) not in RANDOM]
    print("Random streams (1 000 000 probes drawn with replacement):\n")
    table(random_cases)
    if any(r[0] == "fast" for c in random_cases for r in c["ratios"]):
        rows = [c for c in random_cases if missed(c)]
        print("\nTargets (fast at most 1.0x frozen, 1.0x quickphf, 0.5x HashMap): "
              "%d of %d rows miss one." % (len(rows), len(random_cases)))
    if repeated:
        print("\nRepeated stream (the table's keys shuffled and repeated to 1 000 probes):\n")
        table(repeated)
    print("\nns per lookup, median of %d %s(s); spread: the largest interquartile range "
          "of a contender's times, over its median." % (len(runs), unit))
    if load:
        line = "Load average (1 min) on %d cores: %.1f before the timing, %.1f after" % (
            load["cores"], load["before"], load["after"])
        samples = load.get("samples")
        if samples:
            line += "; sampled every 10 s while it ran: %.1f to %.1f, median %.1f" % (
                min(samples), max(samples), statistics.median(samples))
        print(line + ".")


# Colours of the chart's bars, one per contender.
COLOURS = {"zil": "#1f77b4", "fast": "#ff7f0e", "HashMap": "#7f7f7f", "match": "#bcbd22",
           "frozen-collections": "#d62728", "quickphf": "#2ca02c"}
# The chart's names for the contenders, where they differ.
LABELS = {"zil": "zil (contract)", "fast": "zil #![fast]"}
# The floor drawn as a dashed line across each bar that has one.
HASH_OF = {"zil": "hash", "fast": "fast hash"}


def chart(runs, unit, path):
    """Writes the random streams' table as an SVG: one panel per key kind
    and table size, each with a cluster of bars (ns per lookup) for hits,
    one for misses and one for the mix, the hash alone marked as a dashed
    line across each zil bar."""
    cases = {c["case"]: c for c in summarize(runs)}
    sizes = sorted({int(c.split("/")[1]) for c in cases})
    kinds = [k for k in KINDS if any(c.startswith(k + "/") for c in cases)]
    bars = [n for n in CONTENDERS if n not in FLOORS
            and any(n in c["times"] for c in cases.values())]
    bar_w, gap, pad = 14, 14, 34
    cluster_w = bar_w * len(bars)
    panel_w, panel_h = pad + len(RANDOM) * cluster_w + (len(RANDOM) - 1) * gap + 12, 170
    left, top, legend_h = 70, 40, 30
    width = max(left + panel_w * len(sizes) + 10, 600)
    height = top + legend_h + panel_h * len(kinds) + 20
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="sans-serif" font-size="11">' % (width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="8" y="18" font-size="13" font-weight="bold">Lookup time in ns, random '
           'streams of 1 000 000 probes, median of %d %ss (lower is better; each panel has '
           'its own scale)</text>' % (len(runs), unit)]
    x = 8
    for name in bars + ["hash"]:
        if name == "hash":
            out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="black" '
                       'stroke-dasharray="3,2"/>' % (x, top + 5, x + 14, top + 5))
            label = "its hash alone"
        else:
            out.append('<rect x="%d" y="%d" width="12" height="10" fill="%s"/>'
                       % (x, top, COLOURS.get(name, "#999")))
            label = LABELS.get(name, name)
        out.append('<text x="%d" y="%d">%s</text>' % (x + 17, top + 9, html.escape(label)))
        x += 28 + 6.2 * len(label)
    for row, kind in enumerate(kinds):
        y0 = top + legend_h + row * panel_h
        out.append('<text x="8" y="%d" font-weight="bold">%s</text>'
                   % (y0 + panel_h / 2, html.escape(kind)))
        for col, size in enumerate(sizes):
            x0 = left + col * panel_w
            streams = [(s, cases.get("%s/%d/%s" % (kind, size, s))) for s in RANDOM]
            if not any(c for _, c in streams):
                continue
            # A bar more than four times the panel's median is cut at the
            # top of the panel (its label still gives its time), so that it
            # does not flatten the others.
            values = [v for _, c in streams if c
                      for n, v in c["times"].items() if n != "walk"]
            median = statistics.median(values)
            peak = max(v for v in values if v <= 4 * median)
            plot_h = panel_h - 60
            base = y0 + 30 + plot_h
            out.append('<text x="%d" y="%d" font-weight="bold">%s keys</text>'
                       % (x0 + pad, y0 + 12, "{:,}".format(size).replace(",", " ")))
            out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#444"/>'
                       % (x0 + pad - 4, base, x0 + panel_w - 8, base))
            for i, (stream, case) in enumerate(streams):
                cx = x0 + pad + i * (cluster_w + gap)
                out.append('<text x="%d" y="%d" text-anchor="middle">%s</text>'
                           % (cx + cluster_w / 2, base + 13, stream))
                if not case:
                    continue
                for j, name in enumerate(bars):
                    if name not in case["times"]:
                        continue
                    value = case["times"][name]
                    cut = value > peak
                    h = plot_h * (1.05 if cut else value / peak)
                    bx = cx + j * bar_w
                    out.append('<rect x="%.1f" y="%.1f" width="%d" height="%.1f" fill="%s">'
                               '<title>%s, %s: %.1f ns</title></rect>'
                               % (bx, base - h, bar_w - 2, h, COLOURS.get(name, "#999"),
                                  html.escape(case["case"]), html.escape(name), value))
                    if cut:
                        out.append('<path d="M%.1f %.1f l%d -3 v4 l-%d 3 z" fill="white"/>'
                                   % (bx - 1, base - h + 8, bar_w, bar_w))
                    out.append('<text x="%.1f" y="%.1f" font-size="7" text-anchor="middle">'
                               '%.0f</text>' % (bx + (bar_w - 2) / 2, base - h - 2, value))
                    if HASH_OF.get(name) in case["times"]:
                        hy = base - plot_h * case["times"][HASH_OF[name]] / peak
                        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" '
                                   'stroke="black" stroke-dasharray="3,2"/>'
                                   % (bx - 1, hy, bx + bar_w - 1, hy))
    out.append("</svg>")
    pathlib.Path(path).write_text("\n".join(out) + "\n")
    print("chart: %s" % path, file=sys.stderr)


def save(path, runs, unit, load=None):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps({"unit": unit, "load": load, "runs": [
        {"%s|%s" % key: ns for key, ns in run.items()} for run in runs]}, indent=1))


def load(path):
    data = json.loads(path.read_text())
    if isinstance(data, list):  # written before the unit was kept
        data = {"unit": "run", "runs": data}
    runs = [{tuple(key.split("|")): ns for key, ns in run.items()} for run in data["runs"]]
    return runs, data["unit"], data.get("load")


def sample_load(samples, done):
    """Appends the 1-minute load average to `samples` every 10 s until
    `done` is set."""
    while not done.wait(10):
        samples.append(os.getloadavg()[0])


def interleaved(executable, rounds, args, load_samples):
    """Runs the suite once with interleaved timing; one run per round. The
    load average is sampled into `load_samples` while it runs."""
    env = dict(os.environ, ZIL_LOOKUP_ROUNDS=str(rounds))
    done = threading.Event()
    sampler = threading.Thread(target=sample_load, args=(load_samples, done), daemon=True)
    sampler.start()
    try:
        out = subprocess.run([executable] + args, cwd=CRATE, env=env, check=True,
                             stdout=subprocess.PIPE, text=True)
    finally:
        done.set()
        sampler.join()
    runs = [{} for _ in range(rounds)]
    for line in out.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "round":
            _, group, contender, round_number, ns = fields
            runs[int(round_number)][(group, contender)] = float(ns)
        elif fields[0] == "structure":
            print("%s: %s chose %s" % (fields[1], fields[2], fields[3]), file=sys.stderr)
    return runs


def option(args, name, default, kind=int):
    """Removes `name VALUE` from args; returns VALUE, or default."""
    if name not in args:
        return default
    at = args.index(name)
    value = kind(args[at + 1])
    del args[at : at + 2]
    return value


def flag(args, name):
    """Removes `name` from args; returns whether it was there."""
    present = name in args
    while name in args:
        args.remove(name)
    return present


def main():
    args = sys.argv[1:]
    if flag(args, "--help") or flag(args, "-h"):
        print(__doc__.strip())
        return
    target = cargo_target_dir()
    home = target / "criterion"
    saved = home / "lookup-runs.json"
    chart_path = option(args, "--chart", None, str)
    if flag(args, "--report"):
        runs, unit, machine_load = load(pathlib.Path(option(args, "--from", saved, str)))
        report(runs, unit, machine_load)
        if chart_path:
            chart(runs, unit, chart_path)
        return
    runs = option(args, "--runs", 3)
    rounds = option(args, "--interleaved", 0)
    large = not flag(args, "--small")
    peers = not flag(args, "--no-peers")
    subprocess.run([sys.executable, str(HERE / "data" / "generate.py")], check=True)
    if large:
        subprocess.run([sys.executable, str(HERE / "data" / "generate.py"), "--large"],
                       check=True)
    executable = build(large, peers, target)
    load_before = os.getloadavg()[0]
    load_samples = []
    if rounds:
        results, unit = interleaved(executable, rounds, args, load_samples), "round"
    else:
        env = dict(os.environ, CRITERION_HOME=str(home))
        results, unit = [], "run"
        for _ in range(runs):
            started = time.time()
            subprocess.run([executable, "--bench"] + args, cwd=CRATE, env=env, check=True)
            results.append(collect(home, started))
            save(saved, results, unit)
    machine_load = {"cores": os.cpu_count(), "before": load_before,
                    "after": os.getloadavg()[0], "samples": load_samples}
    save(saved, results, unit, machine_load)
    report(results, unit, machine_load)
    if chart_path:
        chart(results, unit, chart_path)


if __name__ == "__main__":
    main()
