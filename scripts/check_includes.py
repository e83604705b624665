#!/usr/bin/env python3
"""Checks that #include lines follow the libraries the build links.

The build is the only table: every library under src/ is the one folder
whose CMakeLists.txt declares it, and each target anywhere in the tree (the
host, the command line, the platform stand-in, fuzz targets, benchmarks and
tests) may use the libraries it links, directly or through another one. A
file may include headers of its own library and of the libraries its target
links, never one above or beside; folders may not include each other round a
cycle. Exits 1 and lists every wrong include otherwise.

    scripts/check_includes.py [ROOT] [--sources TREE]

ROOT holds the build's CMake files (default: this checkout). TREE is the tree
whose files are checked against them (default: ROOT); the fixture tests point
it at a small tree of planted includes.
"""
import argparse
import os
import re
import sys

TOPS = ["src", "host", "cli", "platform", "fuzz", "bench", "tests"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CALL = re.compile(r"\b(\w+)\s*\(([^()]*)\)", re.S)
DECLARE = {"add_library", "add_executable", "fenro_library", "fenro_parser_library"}


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def cmake_files(root):
    for top in TOPS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" in names:
                yield os.path.relpath(folder, root), os.path.join(folder, "CMakeLists.txt")


class Build:
    """What the CMake files say: each target's sources and links, and each
    src/ folder's library."""

    def __init__(self, root):
        self.sources = {}  # target -> set of paths relative to the root
        self.links = {}  # target -> set of targets
        self.folder_targets = {}  # folder -> targets its CMakeLists declares
        self.library_of_folder = {}  # src/<top> -> library
        self.function_links = {}  # function -> targets it links `${name}` with
        texts = [(folder, strip_comments(open(path, encoding="utf-8").read())) for folder, path in cmake_files(root)]
        for _, text in texts:
            self.read_functions(text)
        for folder, text in texts:
            self.read_calls(folder, text)

    def read_functions(self, text):
        for match in re.finditer(r"function\((\w+)\s+name[^)]*\)(.*?)endfunction\(\)", text, re.S):
            for call, args in CALL.findall(match.group(2)):
                words = args.split()
                if call == "target_link_libraries" and words and words[0] == "${name}":
                    self.function_links.setdefault(match.group(1), set()).update(self.targets_in(words[1:]))

    @staticmethod
    def targets_in(words):
        return {w for w in words if w not in ("PUBLIC", "PRIVATE", "INTERFACE") and "$" not in w}

    def read_calls(self, folder, text):
        text = re.sub(r"function\(.*?endfunction\(\)", "", text, flags=re.S)
        for call, args in CALL.findall(text):
            words = args.split()
            if not words or "$" in words[0]:
                continue
            name, rest = words[0], words[1:]
            if call in DECLARE or call in self.function_links:
                self.folder_targets.setdefault(folder, set()).add(name)
                self.add_sources(name, folder, rest)
                self.links.setdefault(name, set()).update(self.function_links.get(call, ()))
                if call in ("fenro_library", "fenro_parser_library") and folder.startswith("src/"):
                    self.library_of_folder[folder] = name
            elif call == "target_sources":
                self.add_sources(name, folder, rest)
            elif call == "target_link_libraries":
                self.links.setdefault(name, set()).update(self.targets_in(rest))

    def add_sources(self, target, folder, words):
        paths = {os.path.normpath(os.path.join(folder, w)) for w in words if w.endswith((".cpp", ".h")) and "$" not in w}
        self.sources.setdefault(target, set()).update(paths)

    def closure(self, targets):
        seen, todo = set(), list(targets)
        while todo:
            target = todo.pop()
            if target not in seen:
                seen.add(target)
                todo.extend(self.links.get(target, ()))
        return seen

    def library_of(self, path):
        """The src/ library a path belongs to, by its top folder."""
        parts = path.split("/")
        return self.library_of_folder.get("/".join(parts[:2])) if parts[0] == "src" else None

    def targets_of(self, path):
        own = self.library_of(path)
        if own:
            return {own}
        listed = {t for t, paths in self.sources.items() if path in paths}
        if listed:
            return listed
        folder = os.path.dirname(path)
        while folder:
            if folder in self.folder_targets:
                return self.folder_targets[folder]
            folder = os.path.dirname(folder)
        return set()


def includes(tree, path):
    with open(os.path.join(tree, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match and os.path.exists(os.path.join(tree, "src", match.group(1))):
                yield number, "src/" + match.group(1)


def sources(tree):
    for top in TOPS:
        for folder, _, names in os.walk(os.path.join(tree, top)):
            if "/fixtures" in os.path.relpath(folder, tree).replace(os.sep, "/"):
                continue
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), tree)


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


def check(build, tree):
    errors, folder_edges = [], {}
    for path in sources(tree):
        targets = build.targets_of(path)
        if not targets:
            errors.append(f"{path}: belongs to no target of the build")
            continue
        allowed = build.closure(targets)
        for number, target in includes(tree, path):
            theirs = build.library_of(target)
            if theirs is None:
                errors.append(f"{path}:{number}: includes {target}, which is in no library's folder")
            elif theirs not in allowed:
                mine = build.library_of(path) or "/".join(sorted(targets))
                errors.append(f"{path}:{number}: includes {target} of {theirs}, which {mine} does not link")
            source_folder, target_folder = os.path.dirname(path), os.path.dirname(target)
            if source_folder != target_folder:
                folder_edges.setdefault(source_folder, set()).add(target_folder)
    for group in cycles(folder_edges):
        errors.append("folders include each other round a cycle: " + ", ".join(group))
    return sorted(set(errors))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--sources")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    build = Build(root)
    missing = sorted(f"src/{d}" for d in os.listdir(os.path.join(root, "src"))
                     if os.path.isdir(os.path.join(root, "src", d)) and f"src/{d}" not in build.library_of_folder)
    errors = [f"{folder}: a folder of src/ that declares no library" for folder in missing]
    errors += check(build, os.path.abspath(args.sources or root))
    for error in errors:
        print(error)
    if errors:
        print(f"check_includes: {len(errors)} wrong include(s)")
        return 1
    print(f"check_includes: every include follows the {len(build.library_of_folder)} libraries' links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
