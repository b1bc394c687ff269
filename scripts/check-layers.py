#!/usr/bin/env python3
"""Checks the include graph of the source tree against the layers: each folder
includes only folders of its own layer or above it, in the order of the README's
table of the tree (read from it), Qt (or the windows) only where the layers
allow it, and no file includes itself through others. Prints every violation;
exits 1 when there is one."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
SOURCES = ['kvMath', 'app', 'tools']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

README = os.path.join(ROOT, 'README.md')
ROW = re.compile(r'^\| `([^`]+)` \|.*\|([^|]*)\|\s*$', re.M)


def readme_rows():
    """(folder, what of Qt it needs) for each row of the README's table of the
    tree, top first: the one list of the layers, which this check and a reader
    of the README both follow. "no" in the last column: no Qt, and nothing
    that needs it."""
    with open(README, encoding='utf-8') as f:
        text = f.read()
    start = text.index('\n## The tree\n')
    end = text.find('\n## ', start + 1)
    return [(folder, qt.strip()) for folder, qt in ROW.findall(text[start:end if end >= 0 else len(text)])]


# One layer a row. A folder belongs to the layer of the longest row that names
# it or a folder above it; a top-level row (kvMath, for the header a host
# includes) names itself only.
LAYERS = [folder for folder, _ in readme_rows()]
QT_FREE = {folder for folder, qt in readme_rows() if qt == 'no'}
NEEDS_QT = [folder for folder, qt in readme_rows() if qt not in ('no', '')]


def within(folder, prefix):
    return folder == prefix or folder.startswith(prefix + '/')


def layer(folder):
    """Index of the folder's layer in LAYERS, or None when no row names it."""
    found, longest = None, -1
    for index, entry in enumerate(LAYERS):
        names = folder == entry or ('/' in entry and within(folder, entry))
        if names and len(entry) > longest:
            found, longest = index, len(entry)
    return found


def sources():
    """(path of each source file, its includes as (kind, target))"""
    for top in SOURCES:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    path = os.path.join(folder, name)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        yield path, INCLUDE.findall(f.read())


def includes():
    """(folder of the including file, file, included folder or "Qt")"""
    for path, found in sources():
        source = os.path.relpath(os.path.dirname(path), ROOT)
        for kind, target in found:
            if kind == '<' and target.startswith('Q'):
                yield source, path, 'Qt'
            elif kind == '"' and '/' in target:
                yield source, path, os.path.dirname(target)


def circles():
    """Each set of files that include each other in a loop, as a sorted list."""
    graph = {}
    for path, found in sources():
        name = os.path.relpath(path, ROOT)
        graph[name] = [t for k, t in found if k == '"' and os.path.isfile(os.path.join(ROOT, t))]
    # Tarjan's strongly connected components, without recursion.
    index, low, stack, on_stack, found_circles = {}, {}, [], set(), []
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(graph[start]))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            target = next(targets, None)
            if target is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    if len(component) > 1 or node in graph.get(node, []):
                        found_circles.append(sorted(component))
            elif target not in index:
                index[target] = low[target] = len(index)
                stack.append(target)
                on_stack.add(target)
                work.append((target, iter(graph.get(target, []))))
            elif target in on_stack:
                low[node] = min(low[node], index[target])
    return found_circles


def violation(source, target):
    """What is wrong with source including target, or None."""
    qt_free = layer(source) is not None and LAYERS[layer(source)] in QT_FREE
    if qt_free and target == 'Qt':
        return f'includes Qt in {source}, which does without it'
    if qt_free and any(within(target, folder) for folder in NEEDS_QT):
        return f'includes {target}, which needs Qt, in {source}, which does without it'
    if target == 'Qt':
        return None
    if layer(source) is None:
        return f"is in {source}, a folder the README's table of the tree does not place"
    if layer(target) is None:
        return f"includes {target}, a folder the README's table of the tree does not place"
    if layer(target) > layer(source):
        return f'includes {target}, a layer below {source}'
    return None


def main():
    problems = []
    for source, path, target in includes():
        problem = violation(source, target)
        if problem:
            problems.append(f'{os.path.relpath(path, ROOT)} {problem}')
    for circle in circles():
        problems.append('files include each other in a circle: ' + ', '.join(circle))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
