#!/usr/bin/env python3
"""Measures the errors of kvMath's built-ins in ulps and writes docs/accuracy.md.

Each row of the table draws exact 80-bit arguments (fixed seed) over a stated
range, evaluates them through the engine and through the C library's long double
functions (the accuracy_probe target of the benchmarks build), and compares
both with mpmath at 320 bits. An error is |computed - true| / ulp(true), with the
ulp of the 64-bit significand (of the smallest denormal below the normal range);
a complex result's error is the larger of its two parts'.

    python3 scripts/accuracy.py [--probe build/bench/accuracy_probe] [--samples 2000]
    python3 scripts/accuracy.py --hard-cases   # the rows of tests/engine/AccuracyTest.cpp

Needs Debian's python3-mpmath (scripts/setup.sh installs it).
"""
import argparse
import datetime
import os
import platform
import random
import statistics
import subprocess
import sys

try:
    import mpmath
    from mpmath import mp, mpf, mpc
except ImportError:
    sys.exit("accuracy.py: needs mpmath: apt-get install python3-mpmath (scripts/setup.sh)")

mp.prec = 320
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LARGEST = mpf(2) ** 16384 * (1 - mpf(2) ** -64)
TINIEST_ULP = mpf(2) ** -16445


def round64(x):
    """x rounded to the nearest 80-bit value: 64 significant bits, fewer below
    the normal range (a multiple of 2^-16445 there)."""
    if x != 0 and abs(x) < mpf(2) ** -16382:
        return mpmath.ldexp(mpmath.nint(mpmath.ldexp(x, 16445)), -16445)
    with mp.workprec(64):
        return +x


def exact_text(x):
    """An 80-bit value as the probe reads it: integer significand and exponent."""
    sign, man, exp, _ = x._mpf_
    return f"{'-' if sign else ''}{man} {exp}"


def parse(words):
    if words[0] == "nan":
        return mpf("nan")
    if words[0] in ("inf", "-inf"):
        return mpf(words[0])
    return mpf(int(words[0])) * mpf(2) ** int(words[1])


def ulp(t):
    if t == 0:
        return TINIEST_ULP
    _, e = mpmath.frexp(t)  # |t| in [2^(e-1), 2^e)
    return max(mpf(2) ** (e - 64), TINIEST_ULP)


def error(value, truth):
    """The error in ulps of one part; None where the truth is not a number."""
    if not mpmath.isfinite(truth):
        return None
    if not mpmath.isfinite(value):
        return mpf("inf")
    return abs(value - truth) / ulp(truth)


# Argument generators: each takes a random source and gives an exact value.
def uniform(a, b):
    return lambda r: round64(mpf(a) + (mpf(b) - mpf(a)) * mpf(r.getrandbits(64)) / mpf(2) ** 64)


def magnitude(lo, hi, signed=True):
    """±2^u, u uniform in [lo, hi]: every binade of the range alike."""
    def draw(r):
        v = round64(mpf(2) ** (mpf(lo) + (mpf(hi) - mpf(lo)) * mpf(r.getrandbits(64)) / mpf(2) ** 64))
        return -v if signed and r.getrandbits(1) else v
    return draw


def near_one(lo, hi, signed=True):
    """±(1 - 2^u): the neighbourhood of 1 from below."""
    def draw(r):
        v = round64(1 - mpf(2) ** (mpf(lo) + (mpf(hi) - mpf(lo)) * mpf(r.getrandbits(64)) / mpf(2) ** 64))
        return -v if signed and r.getrandbits(1) else v
    return draw


def zero(r):
    return mpf(0)


def on_unit_circle(lo, hi):
    """Complex arguments within a relative 2^u of the unit circle."""
    def draw(r):
        rho = 1 + mpf(2) ** (mpf(lo) + (mpf(hi) - mpf(lo)) * mpf(r.getrandbits(64)) / mpf(2) ** 64) * (
            1 if r.getrandbits(1) else -1)
        angle = 2 * mp.pi * mpf(r.getrandbits(64)) / mpf(2) ** 64
        return round64(rho * mpmath.cos(angle)), round64(rho * mpmath.sin(angle))
    return draw


# The built-ins with their references; the engine's behaviours that differ on
# purpose (the documented ones) stay outside the ranges below.
def power(a, b):
    return mpmath.power(a, b)


def remainder(a, b):
    a, b = a.real, b.real
    return mpc(a - mpmath.floor(abs(a / b)) * abs(b) * mpmath.sign(a), 0) if b != 0 else mpc(0)


def sinc(z):
    return mpmath.sincpi(z)


FUNCTIONS = {
    "Exp": mpmath.exp, "Ln": mpmath.log, "Sqrt": mpmath.sqrt, "Sin": mpmath.sin, "Cos": mpmath.cos,
    "Tan": mpmath.tan, "Sinh": mpmath.sinh, "Cosh": mpmath.cosh, "Tanh": mpmath.tanh, "Asin": mpmath.asin,
    "ACos": mpmath.acos, "ATan": mpmath.atan, "Abs": lambda z: mpc(abs(z)), "Sinc": sinc,
    "Neg": lambda z: -z, "Re": lambda z: mpc(z.real), "Im": lambda z: mpc(z.imag),
    "Round": lambda z: mpc(mpmath.nint(z.real)), "Int": lambda z: mpc(int(z.real)),
    "Diode": lambda z: mpc(max(z.real, 0)),
}
OPERATORS = {
    "+": lambda a, b: a + b, "-": lambda a, b: a - b, "*": lambda a, b: a * b, "/": lambda a, b: a / b,
    "^": power, "\\": remainder,
}

# (built-in, kind, range text, generator of the argument(s)); real rows draw
# real parts only, complex rows both parts (or a pair of them).
R, C = "real", "complex"
ROWS = [
    ("+", R, "a, b = ±2^[-100, 100]", (magnitude(-100, 100), magnitude(-100, 100))),
    ("+", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2, (magnitude(-100, 100),) * 2)),
    ("-", R, "a, b = ±2^[-100, 100]", (magnitude(-100, 100), magnitude(-100, 100))),
    ("-", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2, (magnitude(-100, 100),) * 2)),
    ("*", R, "a, b = ±2^[-100, 100]", (magnitude(-100, 100), magnitude(-100, 100))),
    ("*", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2, (magnitude(-100, 100),) * 2)),
    ("/", R, "a, b = ±2^[-100, 100]", (magnitude(-100, 100), magnitude(-100, 100))),
    ("/", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2, (magnitude(-100, 100),) * 2)),
    ("^", R, "a = 2^[-10, 10], b = [-1000, 1000]", (magnitude(-10, 10, False), uniform(-1000, 1000))),
    ("^", R, "a = [0.5, 2], b = [-50, 50]", (uniform(0.5, 2), uniform(-50, 50))),
    ("^", C, "a parts ±2^[-3, 3], b parts [-4, 4]", ((magnitude(-3, 3),) * 2, (uniform(-4, 4),) * 2)),
    ("\\", R, "a = [-100, 100], b = [-10, 10]", (uniform(-100, 100), uniform(-10, 10))),
    ("Neg", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2,)),
    ("Exp", R, "[-11355, 11355]", (uniform(-11355, 11355),)),
    ("Exp", R, "[-1, 1]", (uniform(-1, 1),)),
    ("Exp", C, "parts [-100, 100]", ((uniform(-100, 100),) * 2,)),
    ("Ln", R, "2^[-16000, 8190]", (magnitude(-16000, 8190, False),)),
    ("Ln", R, "[0.5, 2]", (uniform(0.5, 2),)),
    ("Ln", C, "parts ±2^[-1000, 1000]", ((magnitude(-1000, 1000),) * 2,)),
    ("Ln", C, "Abs(z) = 1 ± 2^[-60, -1]", (on_unit_circle(-60, -1),)),
    ("Sqrt", R, "2^[-16000, 16000]", (magnitude(-16000, 16000, False),)),
    ("Sqrt", C, "parts ±2^[-16000, 16000]", ((magnitude(-16000, 16000),) * 2,)),
    ("Sqrt", C, "parts ±2^[-10, 10]", ((magnitude(-10, 10),) * 2,)),
    ("Abs", C, "parts ±2^[-2000, 2000]", ((magnitude(-2000, 2000),) * 2,)),
    ("Sin", R, "[-10, 10]", (uniform(-10, 10),)),
    ("Sin", R, "±2^[-70, 62.99]", (magnitude(-70, 62.99),)),
    ("Sin", C, "x = [-10, 10], y = [-100, 100]", ((uniform(-10, 10), uniform(-100, 100)),)),
    ("Sin", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Cos", R, "[-10, 10]", (uniform(-10, 10),)),
    ("Cos", R, "±2^[-70, 62.99]", (magnitude(-70, 62.99),)),
    ("Cos", C, "x = [-10, 10], y = [-100, 100]", ((uniform(-10, 10), uniform(-100, 100)),)),
    ("Cos", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Tan", R, "[-10, 10]", (uniform(-10, 10),)),
    ("Tan", R, "±2^[-70, 62.99]", (magnitude(-70, 62.99),)),
    ("Tan", C, "x = [-10, 10], y = [-100, 100]", ((uniform(-10, 10), uniform(-100, 100)),)),
    ("Tan", C, "x = [-10, 10], y = ±[5000, 11356]", ((uniform(-10, 10), uniform(5000, 11356)),)),
    ("Tan", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Sinh", R, "±2^[-70, 3]", (magnitude(-70, 3),)),
    ("Sinh", R, "[-11356, 11356]", (uniform(-11356, 11356),)),
    ("Sinh", C, "x = [-100, 100], y = [-10, 10]", ((uniform(-100, 100), uniform(-10, 10)),)),
    ("Sinh", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Cosh", R, "±2^[-70, 3]", (magnitude(-70, 3),)),
    ("Cosh", R, "[-11356, 11356]", (uniform(-11356, 11356),)),
    ("Cosh", C, "x = [-100, 100], y = [-10, 10]", ((uniform(-100, 100), uniform(-10, 10)),)),
    ("Cosh", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Tanh", R, "±2^[-70, 5]", (magnitude(-70, 5),)),
    ("Tanh", R, "[-11356, 11356]", (uniform(-11356, 11356),)),
    ("Tanh", C, "x = [-100, 100], y = [-10, 10]", ((uniform(-100, 100), uniform(-10, 10)),)),
    ("Tanh", C, "x = ±[5000, 11356], y = [-10, 10]", ((uniform(5000, 11356), uniform(-10, 10)),)),
    ("Tanh", C, "parts ±2^[-1000, 0]", ((magnitude(-1000, 0),) * 2,)),
    ("Asin", R, "[-1, 1]", (uniform(-1, 1),)),
    ("Asin", R, "±(1 - 2^[-64, -1])", (near_one(-64, -1),)),
    ("Asin", C, "parts ±2^[-10, 10]", ((magnitude(-10, 10),) * 2,)),
    ("Asin", C, "parts ±2^[-16000, 16000]", ((magnitude(-16000, 16000),) * 2,)),
    ("ACos", R, "[-1, 1]", (uniform(-1, 1),)),
    ("ACos", R, "±(1 - 2^[-64, -1])", (near_one(-64, -1),)),
    ("ACos", C, "parts ±2^[-10, 10]", ((magnitude(-10, 10),) * 2,)),
    ("ACos", C, "parts ±2^[-16000, 16000]", ((magnitude(-16000, 16000),) * 2,)),
    ("ATan", R, "±2^[-70, 70]", (magnitude(-70, 70),)),
    ("ATan", C, "parts ±2^[-10, 10]", ((magnitude(-10, 10),) * 2,)),
    ("ATan", C, "parts ±2^[-16000, 16000]", ((magnitude(-16000, 16000),) * 2,)),
    ("Sinc", R, "[-0.5, 0.5]", (uniform(-0.5, 0.5),)),
    ("Sinc", R, "[-10, 10]", (uniform(-10, 10),)),
    ("Sinc", C, "parts [-3, 3]", ((uniform(-3, 3),) * 2,)),
    ("Round", R, "[-1e9, 1e9]", (uniform(-1e9, 1e9),)),
    ("Int", R, "±2^[-10, 100]", (magnitude(-10, 100),)),
    ("Diode", R, "[-10, 10]", (uniform(-10, 10),)),
    ("Re", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2,)),
    ("Im", C, "parts ±2^[-100, 100]", ((magnitude(-100, 100),) * 2,)),
]

# Arguments where the plain formulas fail: each (built-in, arguments), every
# argument a complex pair of decimal texts, rounded to 80 bits.
HARD_CASES = [
    ("Sinh", ("1e-25", "0")), ("Sinh", ("1e-10", "0")), ("Tanh", ("3e-33", "0")), ("Tanh", ("6000", "0")),
    ("Cosh", ("1e-30", "1")), ("Sinh", ("1e-30", "1")), ("Tanh", ("1e-30", "1")),
    ("Sin", ("1e-200", "1e-199")), ("Cos", ("1", "1e-300")), ("Tan", ("1e-200", "1e-199")), ("Tan", ("0.5", "6000")),
    ("Asin", ("0.9999999999", "0")), ("ACos", ("0.9999999999", "0")), ("ACos", ("-0.9999999999", "0")),
    ("Asin", ("8.05e219", "2.82e219")), ("Asin", ("1.73e107", "1.02e106")), ("ACos", ("1868515.866", "0")),
    ("Asin", ("0.5", "1e-3000")), ("ACos", ("1", "1e-4000")), ("Asin", ("1e4000", "1e4000")),
    ("ATan", ("1e-20", "1e-30")), ("ATan", ("1e-30", "0.5")), ("ATan", ("1e3000", "1e-3000")),
    ("ATan", ("0", "2")), ("Asin", ("2", "0")), ("ACos", ("-2", "0")),
    ("Sqrt", ("-4", "1e-30")), ("Sqrt", ("1e4000", "1e4000")), ("Sqrt", ("3", "4")),
    ("Ln", ("0.6", "0.8000000001")), ("Ln", ("0.7071067811865475244", "0.7071067811865475244")),
    ("^", ("1.5", "0"), ("10000.5", "0")), ("^", ("0.999", "0"), ("-1000000.5", "0")), ("^", ("1e-3000", "0"), ("0.75", "0")),
    ("Ln", ("1e-3000", "0")), ("Abs", ("1e-3000", "1e-3001")), ("Ln", ("3e-4940", "1e-4941")),
]


def evaluate(name, args):
    if name in OPERATORS:
        return OPERATORS[name](*args)
    return FUNCTIONS[name](args[0])


def agree(a, b):
    """Whether two evaluations agree in both parts to 2^-100 of each part."""
    for p, q in ((a.real, b.real), (a.imag, b.imag)):
        if not (mpmath.isfinite(p) and mpmath.isfinite(q)):
            if not (p == q or (mpmath.isnan(p) and mpmath.isnan(q))):
                return False
        elif abs(p - q) > abs(q) * mpf(2) ** -100:
            return False
    return True


def expected(name, args):
    """The true value: mpmath's, with as many more bits as the argument's parts
    lie binades apart and away from 1 (its formulas cancel by that much), else
    at doubled precisions until two agree."""
    precision = mp.prec
    for a in args:
        exponents = [mpmath.frexp(p)[1] for p in (a.real, a.imag) if p != 0]
        if len(exponents) == 2:  # the parts' spread, and their distance from 1
            precision = max(precision, mp.prec + abs(exponents[0] - exponents[1]) + max(map(abs, exponents)))
    with mp.workprec(precision):
        value = evaluate(name, args)
    if precision > mp.prec:
        return value
    while precision < 1 << 16:
        precision *= 2
        with mp.workprec(precision):
            again = evaluate(name, args)
        if agree(value, again):
            return value
        value = again
    return value


def run_probe(probe, requests):
    text = "".join(f"{name} " + " ".join(f"{exact_text(a.real)} {exact_text(a.imag)}" for a in args) + "\n"
                   for name, args in requests)
    out = subprocess.run([probe], input=text, capture_output=True, text=True, check=True).stdout.split("\n")
    results = []
    for line in out[:len(requests)]:
        w = line.split()
        engine = w[0] if w[0].startswith("error:") else mpc(parse(w[0:2]), parse(w[2:4]))
        rest = w[1:] if w[0].startswith("error:") else w[4:]
        library = None if rest[0] == "-" else mpc(parse(rest[0:2]), parse(rest[2:4]))
        results.append((engine, library))
    return results


def complex_error(value, truth):
    errors = [error(value.real, truth.real), error(value.imag, truth.imag)]
    if any(e is None for e in errors):
        return None
    return max(errors)


def draw_arguments(row, r):
    _, kind, _, generators = row
    args = []
    for g in generators:
        if kind == R:
            args.append(mpc(g(r), 0))
        elif isinstance(g, tuple):
            args.append(mpc(g[0](r), g[1](r)))
        else:
            args.append(mpc(*g(r)))
    return args


def representable(truth):
    return all(mpmath.isfinite(p) and abs(p) <= LARGEST for p in (truth.real, truth.imag))


def row_samples(row, samples):
    """Rows over the whole exponent range need references of thousands of bits:
    a fifth of the arguments."""
    return samples // 5 if "16000" in row[2] and row[1] == C else samples


def measure(probe, samples):
    rows = []
    for index, row in enumerate(ROWS):
        r = random.Random(31 * 1000 + index)
        requests = [(row[0], draw_arguments(row, r)) for _ in range(row_samples(row, samples))]
        results = run_probe(probe, requests)
        engine_errors, library_errors, faults = [], [], 0
        for (name, args), (engine, library) in zip(requests, results):
            truth = expected(name, args)
            if not representable(truth):
                continue
            if isinstance(engine, str):
                faults += 1
            else:
                e = complex_error(engine, truth)
                if e is not None:
                    engine_errors.append(e)
            if library is not None:
                e = complex_error(library, truth)
                if e is not None:
                    library_errors.append(e)
        rows.append((row, len(requests), engine_errors, library_errors, faults))
        print(f"{row[0]:>5} {row[1]:8} {row[2]:40} worst {fmt(max(engine_errors, default=0))}"
              f" median {fmt(median(engine_errors))} faults {faults}", file=sys.stderr)
    return rows


def median(errors):
    return statistics.median(errors) if errors else mpf(0)


def fmt(e):
    if e is None:
        return ""
    if not mpmath.isfinite(e):
        return "inf"
    if e < 10:
        return f"{float(e):.2f}"
    return f"{float(e):.3g}"


def glibc_version():
    try:
        return subprocess.run(["ldd", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    except OSError:
        return "unknown"


def cpu_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor()


def hard_case_arguments(case):
    return [mpc(round64(mpf(re)), round64(mpf(im))) for re, im in case[1:]]


def write_table(rows, samples, hard, path):
    lines = [
        "# Accuracy of the built-ins",
        "",
        f"Measured on {datetime.date.today().isoformat()} by `python3 scripts/accuracy.py --samples {samples}`",
        f"(fixed seeds) on {cpu_name()}, {glibc_version()}, mpmath {mpmath.__version__}.",
        "",
        "Each row draws exact 80-bit arguments over its range (±2^[a, b]: magnitudes",
        "spread evenly over the binades from 2^a to 2^b, both signs; [a, b]: evenly over",
        "the interval), evaluates them through the engine (`accuracy_probe`, a target of",
        "the benchmarks build) and through the C library's long double functions beside",
        "it, and compares both with mpmath at 320 bits. The error is |computed − true| /",
        "ulp(true) in units of the 64-bit significand (below the normal range, of the",
        "smallest denormal); a complex result's is the larger of its two parts' errors.",
        "Arguments whose true value overflows are left out. Faults counts the arguments",
        "of a representable value for which the engine raised an error: none anywhere.",
        "",
        "The C library's figures are glibc's `expl`, `sinl`, ..., `powl` for real",
        "arguments and `cexpl`, `csinl`, ..., `cpowl`, `cabsl` for complex ones; for",
        "`+ - * /`, the compiler's own operations (GCC's complex product and quotient).",
        "",
        "| built-in | arguments | range | samples | worst | median | C worst | C median | faults |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    for row, count, engine, library, faults in rows:
        lines.append(f"| `` {row[0]} `` | {row[1]} | {row[2]} | {count} | {fmt(max(engine, default=0))} | "
                     f"{fmt(median(engine))} | {fmt(max(library)) if library else '—'} | "
                     f"{fmt(median(library)) if library else '—'} | {faults} |")
    lines += ["", open(os.path.join(ROOT, "scripts", "accuracy-notes.md")).read().rstrip(), "",
              "## Hard cases", "",
              "The arguments where plain formulas cancel or overflow, with the engine's error",
              "(tests/engine/AccuracyTest.cpp checks them on every evaluation path):", "",
              "| built-in | arguments | engine | error |", "|---|---|---|---|"]
    for case, value, err in hard:
        args = "; ".join(f"{re}{'' if im == '0' else ' + ' + im + 'j'}" for re, im in case[1:])
        shown = value if isinstance(value, str) else mpmath.nstr(value, 12)
        lines.append(f"| `` {case[0]} `` | {args} | {shown} | {fmt(err) if err is not None else '—'} |")
    open(path, "w").write("\n".join(lines) + "\n")


def hard_case_results(probe):
    requests = [(case[0], hard_case_arguments(case)) for case in HARD_CASES]
    results = run_probe(probe, requests)
    out = []
    for case, (name, args), (engine, _) in zip(HARD_CASES, requests, results):
        truth = expected(name, args)
        err = None if isinstance(engine, str) or not representable(truth) else complex_error(engine, truth)
        out.append((case, engine.replace("error:", "").replace("_", " ") if isinstance(engine, str) else engine, err))
    return out


def hex_literal(x):
    """An 80-bit value as a C++ hexadecimal literal."""
    x = round64(x)
    if x == 0:
        return "-0.0L" if x._mpf_[0] else "0.0L"
    sign, man, exp, bc = x._mpf_
    man <<= 64 - bc
    exp -= 64 - bc
    return f"{'-' if sign else ''}0x{man:016X}p{exp}L"


def print_hard_cases():
    """The rows of the test's table: arguments and true values, each rounded to 80 bits."""
    for case in HARD_CASES:
        args = hard_case_arguments(case)
        truth = expected(case[0], args)
        values = ", ".join("{" + hex_literal(a.real) + ", " + hex_literal(a.imag) + "}" for a in args)
        if len(args) == 1:
            values += ", {0.0L, 0.0L}"
        text = "; ".join(f"{re}, {im}" for re, im in case[1:])
        print(f'    {{"{case[0]}", {values}, {{{hex_literal(truth.real)}, {hex_literal(truth.imag)}}}}}, // ({text})')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--probe", default=os.path.join(ROOT, "build", "bench", "accuracy_probe"))
    parser.add_argument("--samples", type=int, default=2000, help="arguments a row (a fifth over the whole range)")
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "accuracy.md"))
    parser.add_argument("--hard-cases", action="store_true", help="print the test's table and stop")
    options = parser.parse_args()
    if options.hard_cases:
        print_hard_cases()
        return
    if not os.access(options.probe, os.X_OK):
        sys.exit(f"accuracy.py: no probe at {options.probe}: build the benchmarks "
                 "(cmake -DKV_BENCHMARKS=ON, target accuracy_probe)")
    rows = measure(options.probe, options.samples)
    write_table(rows, options.samples, hard_case_results(options.probe), options.output)


if __name__ == "__main__":
    main()
