#!/usr/bin/env python3
"""Plots every example model with kvmath and writes the gallery: OUT/gallery.md,
each model's text and settings beside its picture, and the pictures in
OUT/gallery/.

Usage: gallery.py --kvmath KVMATH --models DIR --texts DIR --out OUT NAME:WxH...

DIR holds NAME.mat (--models) and NAME.txt (--texts) for each NAME; WxH is
the picture's size. A model must plot without a word. One about an error
states it in a comment line, {Expected: "message" in "Y" at C = 0}: kvmath
must fail with that message at that place, and its picture shows what was
drawn before. Any other outcome is reported, and the exit status is 1, so
that the gallery cannot rot.
"""
import argparse
import decimal
import html
import pathlib
import re
import subprocess
import sys

EXPECTED = re.compile(r'^\{Expected: "([^"]+)" (in "[^"]+" at C = [^}]+)\}$', re.MULTILINE)
SETTINGS = ("CounterStart", "CounterEnd", "CounterResolution", "XAxisStart", "XAxisEnd", "YAxisStart", "YAxisEnd")


def title(name):
    """The example's title, as the window's File > Examples shows it."""
    words = name.replace("-", " ")
    return words[:1].upper() + words[1:]


def field_text(number):
    """A setting as the window's fields show it: 15 significant digits, trailing
    zeros dropped, fixed from 0.0001 to below 1E15, else as 1.5E-7 (kvmath show
    prints every digit of the file's 80-bit value)."""
    value = decimal.Context(prec=15, rounding=decimal.ROUND_HALF_EVEN).create_decimal(number).normalize()
    if value.is_zero():
        return "0"
    if -4 <= value.adjusted() < 15:
        return format(value, "f")
    sign, digits, _ = value.as_tuple()
    mantissa = str(digits[0]) + ("." + "".join(map(str, digits[1:])) if len(digits) > 1 else "")
    return ("-" if sign else "") + mantissa + "E" + str(value.adjusted())


def settings(kvmath, model):
    """The seven settings of a model file, by name, as the window's fields show them."""
    shown = subprocess.run([kvmath, "show", model], capture_output=True, text=True, check=True).stdout
    values = dict(re.findall(r"^(\w+) = (\S+)$", shown, re.MULTILINE))
    return [field_text(values[name]) for name in SETTINGS]


def plot(arguments, name, size, problems):
    """Draws the picture of one example; what went wrong goes to problems."""
    model = str(arguments.models / f"{name}.mat")
    picture = arguments.out / "gallery" / f"{name}.png"
    text = (arguments.texts / f"{name}.txt").read_text(encoding="cp1252")
    expected = EXPECTED.search(text)
    run = subprocess.run([arguments.kvmath, "plot", f"--size={size}", "--keep-partial", model, "-o", str(picture)],
                         capture_output=True, text=True)
    if not expected:
        if run.returncode != 0 or run.stderr:
            problems.append(f"{name}: kvmath plot ended with {run.returncode}: {run.stderr.strip()}")
        return text
    message, place = expected.groups()
    if run.returncode != 1 or not run.stderr.endswith(f": {place}: {message}\n"):
        problems.append(f'{name}: kvmath plot should fail {place} with "{message}", '
                        f"ended with {run.returncode}: {run.stderr.strip()}")
    return text


def entry(name, text, values):
    start, end, points, x_start, x_end, y_start, y_end = values
    return (f"## {title(name)}\n\n"
            f"<table><tr><td>\n\n<pre>\n{html.escape(text.rstrip(), quote=False)}\n</pre>\n\n"
            f"C from {start} to {end} in {points} points; X from {x_start} to {x_end}, Y from {y_start} to {y_end}."
            f"\n\n</td><td>\n\n"
            f'<img src="gallery/{name}.png" alt="{title(name)}">\n\n</td></tr></table>\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kvmath", required=True)
    parser.add_argument("--models", type=pathlib.Path, required=True)
    parser.add_argument("--texts", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("examples", nargs="+")
    arguments = parser.parse_args()
    (arguments.out / "gallery").mkdir(parents=True, exist_ok=True)
    problems = []
    entries = []
    for example in arguments.examples:
        name, size = example.split(":")
        text = plot(arguments, name, size, problems)
        entries.append(entry(name, text, settings(arguments.kvmath, str(arguments.models / f"{name}.mat"))))
    page = ("# Gallery\n\n"
            "The example models, each with its picture as kvmath plots it (the one about\n"
            "an error, as far as the plot gets). They are installed in\n"
            "`share/kvmath/examples/` (package `kvmath-examples`) as text and as model\n"
            "files: the window's File > Examples opens each as a new model, and\n"
            "`kvmath plot share/kvmath/examples/rose.mat -o rose.png` draws one. The\n"
            "equations are described in [the language reference](language.md).\n\n"
            "This page is written from `examples/` by `cmake --build build --target gallery`.\n\n" +
            "\n".join(entries))
    (arguments.out / "gallery.md").write_text(page, encoding="utf-8")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
