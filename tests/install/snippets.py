#!/usr/bin/env python3
"""Writes every C++ snippet of the README and docs/*.md as a program of its
own, and a CMake project that builds them all against the installed kvMath.

Usage: snippets.py SOURCE-DIR OUTPUT-DIR

A snippet is a fenced block marked cpp, c++ or cxx. One that defines main is
a whole program and is built as it stands. Any other is a fragment, as the
documentation shows them, and is completed so:
- its #include lines come first, after kvMath/kvMath.h and the standard
  headers that fragments use without including them;
- a definition at the start of a line (a function, class, struct, enum,
  namespace, template, using or typedef, up to its closing brace or
  semicolon) stays at namespace scope;
- every other line is a statement of main, in a block of its own, where
  `evaluator` (a kv::TkvMathEvaluator) is declared and, in a fragment that
  includes an editor header, `window` (the QWidget* the editor is placed in).
A fragment may declare those names again: the block's own hide them.
Names of kvMath's are not brought into scope: a fragment writes kv::, as a
reader's program would. #line points the compiler's messages at the
documentation's own lines. The editor's fragments link kvMath::Editor, the
others kvMath::Engine.
"""
import pathlib
import re
import sys

FENCE = re.compile(r"^```\s*(cpp|c\+\+|cxx)\s*$")
DEFINITION = re.compile(
    r"^(?:(?:struct|class|namespace|enum|union|template|using|typedef)\b"
    # A function: a return type and a name, then the parameters, no '=' or
    # member access before them, and no semicolon after: a body follows.
    r"|(?!(?:if|for|while|switch|return|else|do|case|delete|throw)\b)[\w:<>,*& ~]+?\b\w+\s*\([^;=]*\)\s*"
    r"(?:const\s*)?(?:noexcept\s*)?(?:\{.*)?$)")
PRELUDE = """#include "kvMath/kvMath.h"

#include <atomic>
#include <complex>
#include <cstdint>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <vector>
"""


def snippets(source):
    """Yields (file, line of the first code line, code lines) in document order."""
    documents = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    for document in documents:
        lines = document.read_text(encoding="utf-8").splitlines()
        start = None
        for number, line in enumerate(lines, 1):
            if start is None and FENCE.match(line):
                start = number + 1
            elif start is not None and line.strip() == "```":
                yield document.relative_to(source), start, lines[start - 1:number - 1]
                start = None


def braces_closed(text):
    return text.count("{") <= text.count("}") and text.count("(") <= text.count(")")


def split(code, first):
    """The fragment's includes, definitions and statements, each a list of
    (line number, text) runs."""
    includes, definitions, statements = [], [], []
    i = 0
    while i < len(code):
        line, number = code[i], first + i
        if line.startswith("#include"):
            includes.append([(number, line)])
            i += 1
        elif DEFINITION.match(line):
            run = [(number, line)]
            text = line
            i += 1
            # Up to the brace that closes it (a declaration ends at its semicolon).
            while i < len(code) and not ("{" in text and braces_closed(text)) and not text.rstrip().endswith(";"):
                run.append((first + i, code[i]))
                text += "\n" + code[i]
                i += 1
            if i < len(code) and re.match(r"^\s*;", code[i]):
                run.append((first + i, code[i]))
                i += 1
            definitions.append(run)
        else:
            if not statements or statements[-1][-1][0] != number - 1:
                statements.append([])
            statements[-1].append((number, line))
            i += 1
    return includes, definitions, statements


def program(document, first, code):
    """The translation unit of a snippet, and whether it needs the editor."""
    text = "\n".join(code)
    editor = "kvMath/editor/" in text
    if re.search(r"\bint\s+main\s*\(", text):
        return f'#line {first} "{document}"\n{text}\n', editor
    includes, definitions, statements = split(code, first)

    def runs(parts, indent=""):
        return "".join(f'#line {run[0][0]} "{document}"\n' + "".join(indent + line + "\n" for _, line in run)
                       for run in parts)

    given = "    kv::TkvMathEvaluator evaluator;\n"
    if editor:
        given += "    QWidget* window = nullptr;\n"
    return (runs(includes) + '#line 1 "the snippets\' prelude"\n' + PRELUDE + ("#include <QWidget>\n" if editor else "") + runs(definitions) +
            "int main()\n{\n" + given + "    (void)evaluator;\n" + ("    (void)window;\n" if editor else "") +
            "    {\n" + runs(statements, "        ") + "    }\n}\n"), editor


def main():
    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    output.mkdir(parents=True, exist_ok=True)
    found = list(snippets(source))
    needs_editor = False
    targets = []
    for document, first, code in found:
        name = re.sub(r"\W", "_", f"{document}_{first}")
        unit, editor = program(document, first, code)
        (output / f"{name}.cpp").write_text(unit, encoding="utf-8")
        targets.append((name, "kvMath::Editor" if editor else "kvMath::Engine"))
        needs_editor |= editor
    components = "Engine Editor" if needs_editor else "Engine"
    project = ["cmake_minimum_required(VERSION 3.22)", "project(kvMathSnippets LANGUAGES CXX)",
               f"find_package(kvMath 1.0 REQUIRED COMPONENTS {components})"]
    for name, library in targets:
        project += [f"add_executable({name} {name}.cpp)", f"target_link_libraries({name} PRIVATE {library})"]
    (output / "CMakeLists.txt").write_text("\n".join(project) + "\n", encoding="utf-8")
    for document, first, _ in found:
        print(f"{document}:{first}")


if __name__ == "__main__":
    main()
