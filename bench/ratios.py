#!/usr/bin/env python3
"""Turns the benchmark's JSON output into tables of median times and ratios."""
import glob
import json
import statistics
import subprocess
import sys

# ExprTk cannot be built here: its long double figures, with muparser's from
# the same run, were measured earlier on this machine. muparser, measured in
# both runs, scales them to this one.
EXPRTK = {"polynomial": (18.8, 21.5), "typical_model": (170.5, 33.9), "trigonometric": (199.4, 46.1),
          "nine_variables": (17.9, 40.3), "if_and_or": (30.3, 29.0)}


def cpu_model():
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "unknown CPU"
    names = [line.split(":", 1)[1].strip() for line in out.splitlines() if line.startswith("Model name:")]
    return names[0] if names else "unknown CPU"


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        out[name] = {"ns": b["cpu_time"] * scale, "allocations": b.get("allocations", 0.0),
                     "heap_blocks": b.get("heap_blocks", 0.0)}
    return out, data.get("context", {})


def editor_summary(path):
    m, _ = medians(path)
    lines, text = m["editor/load_lines"]["ns"], m["editor/load_text"]["ns"]
    plain, coloured = m["editor/rebuild_plain"]["ns"], m["editor/rebuild_and_colour"]["ns"]
    print()
    print("Equation editor, 2,000-line model (with the repaint that follows each step):")
    print()
    print("| step | ms | rebuild and colouring / step |")
    print("|---|---|---|")
    for name, ns in [("load line by line through Lines (as the document loads)", lines),
                     ("load as one text", text),
                     ("rebuild, plain text (no colouring)", plain),
                     ("rebuild and colouring", coloured)]:
        print(f"| {name} | {ns / 1e6:.1f} | {coloured / ns:.2f} |")
    if "editor/rebuild_chain" in m:
        print()
        print(f"Rebuild and colouring of a 2,000-line chain: {m['editor/rebuild_chain']['ns'] / 1e6:.1f} ms.")


def build_summary(path):
    d = json.load(open(path))
    per_line = {}
    for b in d["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        _, shape, lines = b["run_name"].split("/")
        per_line[(shape, int(lines))] = b["per_line"] * 1e6
    sizes = sorted({lines for _, lines in per_line})
    print()
    print("Whole models built as the editor builds them, per line (µs):")
    print()
    print("| shape | " + " | ".join(f"{n:,} lines" for n in sizes) + " |")
    print("|---|" + "---|" * len(sizes))
    for shape in dict.fromkeys(shape for shape, _ in per_line):
        print(f"| {shape} | " + " | ".join(f"{per_line[(shape, n)]:.1f}" for n in sizes) + " |")


def threads_summary(path):
    d = json.load(open(path))
    runs = {}
    for b in d["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ms": 1e-3, "us": 1e-6, "s": 1.0}[b["time_unit"]]
        parts = b["run_name"].split("/")
        runs[tuple(parts[1:-2])] = (b["real_time"] * scale, b["cpu_time"] * scale)
    scaling = sorted((int(key[1]), wall, cpu) for key, (wall, cpu) in runs.items() if key[0] == "threads")
    _, one_wall, one_cpu = scaling[0]
    print()
    print("The plot on threads, 10,000,000 points into a 640x480 image, medians: wall-clock time and the CPU time "
          "of every thread, each against one thread's:")
    print()
    print("| threads | wall s | wall / 1 thread | CPU s | CPU / 1 thread |")
    print("|---|---|---|---|---|")
    for threads, wall, cpu in scaling:
        print(f"| {threads} | {wall:.2f} | {wall / one_wall:.3f} | {cpu:.2f} | {cpu / one_cpu:.2f} |")
    forced = {(int(key[1]), int(key[2])): value for key, value in runs.items() if key[0] == "forced_threads"}
    counts = sorted({threads for _, threads in forced if threads > 1})
    per_thread = sorted({points // threads for points, threads in forced if threads > 1})
    print()
    print("Plots of few points on threads, past the rule of points per thread, against one thread (wall / CPU):")
    print()
    print("| points per thread | " + " | ".join(f"{n} threads" for n in counts) + " |")
    print("|---|" + "---|" * len(counts))
    for q in per_thread:
        row = []
        for n in counts:
            wall, cpu = forced[(q * n, n)]
            one_wall, one_cpu = forced[(q * n, 1)]
            row.append(f"{wall / one_wall:.2f} / {cpu / one_cpu:.2f}")
        print(f"| {q:,} | " + " | ".join(row) + " |")


def library_summary(prefix):
    """The static archive against the shared library: per case, the median of the rounds' times."""
    def rounds(kind):
        times = {}
        for path in sorted(glob.glob(f"{prefix}_{kind}_*.json")):
            for b in json.load(open(path))["benchmarks"]:
                times.setdefault(b["name"], []).append(b["cpu_time"])
        return {name: statistics.median(t) for name, t in times.items()}, len(glob.glob(f"{prefix}_{kind}_*.json"))
    static, count = rounds("static")
    shared, _ = rounds("shared")
    print()
    print(f"The engine against the static archive and the shared library, {count} alternating rounds, "
          "medians (ns):")
    print()
    print("| case | static | shared | shared / static |")
    print("|---|---|---|---|")
    for name, ns in static.items():
        if name in shared:
            print(f"| {name} | {ns:.1f} | {shared[name]:.1f} | {shared[name] / ns:.3f} |")


def cell(value, form):
    return form.format(value) if value else "-"


def main(path, editor_path=None, build_path=None, threads_path=None, library_prefix=None):
    m, context = medians(path)
    ns = lambda name: m.get(name, {}).get("ns")
    cases = []
    for name in m:
        if name.startswith("engine/"):
            _, case, instructions = name.split("/")
            cases.append((case, name, int(instructions.split(":")[1])))

    print(f"Machine: {cpu_model()}, {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz "
          f"({context.get('host_name', '?')}); {context.get('date', '')}; CPU time, medians")
    print()
    print("| case | engine ns | native ns | engine / native | interpreter ns | interpreter / native | muparser ns "
          "| engine / muparser | muparserx ns | engine / muparserx | fault check cost | allocations | heap blocks |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for case, name, instructions in cases:
        engine, native = ns(name), ns(f"native/{case}")
        unchecked, mu, mux = ns(f"native_unchecked/{case}"), ns(f"muparser/{case}"), ns(f"muparserx/{case}")
        interpreter = ns(f"interpreter/{case}")
        cells = [
            case,
            f"{engine:.1f}",
            cell(native, "{:.1f}"),
            cell(native and engine / native, "{:.2f}"),
            cell(interpreter, "{:.1f}"),
            cell(native and interpreter and interpreter / native, "{:.2f}"),
            cell(mu, "{:.1f}"),
            cell(mu and engine / mu, "{:.2f}"),
            cell(mux, "{:.1f}"),
            cell(mux and engine / mux, "{:.2f}"),
            f"{(native / unchecked - 1) * 100:+.0f}%" if native and unchecked else "-",
            f"{m[name]['allocations']:.0f}",
            f"{m[name]['heap_blocks']:.0f}",
        ]
        print("| " + " | ".join(cells) + " |")

    print()
    print("Against ExprTk's earlier figures (long double), scaled to this run by muparser's:")
    print()
    print("| case | ExprTk ns (then) | scaled | engine / scaled | native / scaled |")
    print("|---|---|---|---|---|")
    for case, name, _ in cases:
        if case not in EXPRTK or not ns(f"muparser/{case}"):
            continue
        exprtk, muparser_then = EXPRTK[case]
        scaled = exprtk * ns(f"muparser/{case}") / muparser_then
        print(f"| {case} | {exprtk} | {scaled:.1f} | {ns(name) / scaled:.2f} | {ns(f'native/{case}') / scaled:.2f} |")

    if ns("tree/engine"):
        print()
        print(f"A tree of calls with arguments, f_i(u): f_(i-1)(u)+f_(i-1)(u) to 40 levels (2^40 calls, each "
              f"level computed once): {ns('tree/engine') / 1e3:.2f} µs per evaluation.")

    print()
    ce, ci, cm = ns("compile/engine"), ns("compile/interpreter"), ns("compile/muparser")
    print(f"Compile of a typical equation: engine {ce:.0f} ns with code generation, {ci:.0f} ns without, "
          f"muparser {cm:.0f} ns (muparser / engine = {cm / ce:.1f}).")
    sweep, single = ns("plot/sweep"), ns("plot/single_point")
    print(f"Plot sweep, five equations over 1,000,000 counter values: {sweep / 1e6:.0f} ms, "
          f"{sweep / 1e6:.0f} ns per point against {single:.0f} ns for a single point "
          f"(ratio {sweep / 1e6 / single:.2f}); allocations in the sweep: {m['plot/sweep']['allocations']:.0f}.")
    draw, counted = ns("plot/draw"), ns("plot/draw_with_progress")
    print(f"DrawGraphic onto the image canvas, same model, 100,000 points: {draw / 1e5:.0f} ns per point, "
          f"{counted / 1e5:.0f} ns with the window's progress count and cancel check.")
    drawn, by_hand = ns("plot/draw_graphic"), ns("plot/hand_written")
    print(f"Plot end to end, DrawGraphic of a four-equation model over 1,000,000 points into an image: "
          f"{drawn / 1e6:.0f} ms against {by_hand / 1e6:.0f} ms written by hand (ratio {drawn / by_hand:.2f}).")
    if editor_path:
        editor_summary(editor_path)
    if build_path:
        build_summary(build_path)
    if threads_path:
        threads_summary(threads_path)
    if library_prefix:
        library_summary(library_prefix)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/bench.json", *sys.argv[2:6])
