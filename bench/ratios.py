#!/usr/bin/env python3
"""Turns the benchmark's JSON output into a table of median times and ratios."""
import json
import sys


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        out[name] = {"ns": b["real_time"] * scale, "allocations": b.get("allocations", 0.0)}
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


def main(path, editor_path=None):
    m, context = medians(path)
    cases = []
    for name in m:
        if name.startswith("engine/"):
            _, case, instructions = name.split("/")
            cases.append((case, name, int(instructions.split(":")[1])))

    print(f"Machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz; {context.get('date', '')}")
    print()
    print("| case | engine ns | native ns | engine / native | overhead ns per instruction "
          "| muparser ns | engine / muparser | fault check cost | allocations |")
    print("|---|---|---|---|---|---|---|---|---|")
    for case, name, instructions in cases:
        engine = m[name]["ns"]
        native = m.get(f"native/{case}", {}).get("ns")
        unchecked = m.get(f"native_unchecked/{case}", {}).get("ns")
        mu = m.get(f"muparser/{case}", {}).get("ns")
        cells = [
            case,
            f"{engine:.1f}",
            f"{native:.1f}" if native else "-",
            f"{engine / native:.2f}" if native else "-",
            f"{(engine - native) / instructions:.1f}" if native else "-",
            f"{mu:.1f}" if mu else "-",
            f"{engine / mu:.2f}" if mu else "-",
            f"{(native / unchecked - 1) * 100:+.0f}%" if native and unchecked else "-",
            f"{m[name]['allocations']:.0f}",
        ]
        print("| " + " | ".join(cells) + " |")
    print()
    ce, cm = m["compile/engine"]["ns"], m["compile/muparser"]["ns"]
    print(f"Compile of a typical equation: engine {ce:.0f} ns, muparser {cm:.0f} ns "
          f"(muparser / engine = {cm / ce:.1f}).")
    sweep, single = m["plot/sweep"]["ns"], m["plot/single_point"]["ns"]
    print(f"Plot sweep, five equations over 1,000,000 counter values: {sweep / 1e6:.0f} ms, "
          f"{sweep / 1e6:.0f} ns per point against {single:.0f} ns for a single point "
          f"(ratio {sweep / 1e6 / single:.2f}); allocations in the sweep: {m['plot/sweep']['allocations']:.0f}.")
    if editor_path:
        editor_summary(editor_path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/bench.json", sys.argv[2] if len(sys.argv) > 2 else None)
