#!/usr/bin/env python3
"""Checks that #include lines follow the build's library layers.

Each source folder belongs to one layer, lowest first. A file may include
headers of its own layer and of the layers below it, never above. Within a
layer, folders may include each other, but never in a cycle. Exits 1 and
lists every wrong include otherwise.

    scripts/check_includes.py [ROOT]
"""
import os
import re
import sys

# (layer, folder prefixes under the tree's root). The longest prefix wins.
LAYERS = [
    ("parsers", ["src/parsers/"]),
    ("core", ["src/core/"]),
    ("mail", [
        "src/features/mail/domain/", "src/features/mail/data/", "src/features/mail/controller/",
        "src/features/gmail/", "src/features/graph/",
        "src/features/accounts/domain/", "src/features/composer/domain/", "src/features/screening/domain/",
    ]),
    ("services", ["src/features/accounts/", "src/features/ai/", "src/features/vault/", "src/services/"]),
    ("ui", ["src/app/", "src/features/"]),
    ("app", ["src/main/"]),
    ("host", ["host/"]),
    ("cli", ["cli/"]),
]
# Layers that sit side by side at the top: neither may include the other.
PEERS = {"host": 7, "cli": 7}
RANK = {name: PEERS.get(name, rank) for rank, (name, _) in enumerate(LAYERS)}
# Only the parsers are fuzzed, so the fuzz targets may use nothing else.
EXTRA = [("fuzz/", "parsers")]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for name, prefixes in LAYERS:
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
                best = (name, prefix)
    return best[0] if best else None


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match and os.path.exists(os.path.join(root, "src", match.group(1))):
                yield number, "src/" + match.group(1)


def sources(root, tops):
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def cycles(edges):
    """Each group of folders that include one another, round a cycle."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while not group or group[-1] != node:
                group.append(stack.pop())
                on_stack.discard(group[-1])
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    errors = []
    folder_edges = {}
    for path in sources(root, [prefix.split("/")[0] for _, prefixes in LAYERS for prefix in prefixes] + ["fuzz"]):
        own = layer_of(path)
        limit = dict(EXTRA).get(path.split("/")[0] + "/")
        for number, target in includes(root, path):
            theirs = layer_of(target)
            if limit and theirs != limit:
                errors.append(f"{path}:{number}: includes {target} ({theirs}); fuzz targets use only the {limit}")
            elif own and theirs and RANK[theirs] > RANK[own]:
                errors.append(f"{path}:{number}: includes {target} from the {theirs} layer above {own}")
            elif own and theirs and RANK[theirs] == RANK[own] and own != theirs:
                errors.append(f"{path}:{number}: includes {target} from the side-by-side {theirs}")
            source_folder, target_folder = os.path.dirname(path), os.path.dirname(target)
            if source_folder != target_folder:
                folder_edges.setdefault(source_folder, set()).add(target_folder)
    for group in cycles(folder_edges):
        errors.append("folders include each other round a cycle: " + ", ".join(group))
    for error in sorted(set(errors)):
        print(error)
    if errors:
        print(f"check_includes: {len(set(errors))} wrong include(s)")
        return 1
    print("check_includes: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
