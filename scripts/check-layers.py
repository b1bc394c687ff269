#!/usr/bin/env python3
"""Checks the include graph of the source tree against the layering rules:
no cycle between folders, and Qt (or the windows) only where the layers allow it.
Prints every violation; exits 1 when there is one."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
SOURCES = ['kvMath', 'app', 'tools']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# folder prefix -> what its files may not include (prefixes of project folders, or "Qt")
FORBIDDEN = [
    ('kvMath/editor', ['app', 'tools']),
    ('kvMath', ['Qt', 'app', 'tools', 'kvMath/editor']),
    ('app/document', ['Qt', 'app/gui', 'kvMath/editor', 'tools']),
    ('app/plot', ['Qt', 'app/gui', 'kvMath/editor', 'tools']),
    ('app/viewer', ['Qt', 'app/gui', 'kvMath/editor', 'tools']),
    ('app/gui', ['tools']),
    ('tools', ['app/gui', 'kvMath/editor']),
]


def includes():
    """(folder of the including file, file, included folder or "Qt")"""
    for top in SOURCES:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(folder, name)
                source = os.path.relpath(folder, ROOT)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for kind, target in INCLUDE.findall(f.read()):
                        if kind == '<' and target.startswith('Q'):
                            yield source, path, 'Qt'
                        elif kind == '"' and '/' in target:
                            yield source, path, os.path.dirname(target)


def cycles(edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    problems = []
    edges = {}
    for source, path, target in includes():
        rule = next((banned for prefix, banned in FORBIDDEN if source.startswith(prefix)), [])
        if any(target == b or target.startswith(b + '/') for b in rule):
            problems.append(f'{os.path.relpath(path, ROOT)} includes {target}')
        if target != 'Qt' and target != source:
            edges.setdefault(source, set()).add(target)
    for component in cycles(edges):
        detail = '; '.join(f'{a} -> {", ".join(sorted(t for t in edges[a] if t in component))}'
                           for a in component)
        problems.append(f'folders include each other: {detail}')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
