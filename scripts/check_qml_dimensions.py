#!/usr/bin/env python3
"""Refuses bare pixel numbers in the screens: a numeric literal other than 0
and 1 given to a size, a position, a gap, an inset, a radius, a stroke, a
shadow or letter spacing. Such a number belongs in the metrics tokens
(src/ui/controls/Metrics.qml, not itself checked); a factor (`2 * padding`,
`width / 2`) and a line height, which is a proportion, are no pixel numbers.

    python3 scripts/check_qml_dimensions.py [FOLDER]   (src/ui by default)

Prints each bare number's file and line, then their count; exits 1 when
there is any."""
import pathlib
import re
import sys

DIMENSION = re.compile(
    r"(width|height|^x$|^y$|size|diameter|spacing|padding|margins?$|radius|offset[xy]?$|"
    r"letterspacing|contentheight|contentwidth|pixelsize|sourcesize|blur)", re.IGNORECASE)
PROPORTION = re.compile(r"^lineHeight$")
ASSIGNMENT = re.compile(r"^\s*(?:readonly\s+)?(?:property\s+[\w<>]+\s+)?([A-Za-z_][\w.]*)\s*:\s*(.+)$")
NUMBER = re.compile(r"(?<![\w.])-?\d+(?:\.\d+)?(?![\w.])")
ALLOWED = {"0", "1", "0.0", "1.0"}


def code_of(line):
    """The line without its comment and with its string literals emptied."""
    line = re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)
    line = re.sub(r"'(?:[^'\\]|\\.)*'", "''", line)
    return line.split("//", 1)[0]


def bare_numbers(expression):
    found = []
    for match in NUMBER.finditer(expression):
        if match.group(0).lstrip("-") in ALLOWED:
            continue
        before = expression[:match.start()].rstrip()
        after = expression[match.end():].lstrip()
        if before.endswith(("*", "/")) or after.startswith(("*", "/")):
            continue
        found.append(match.group(0))
    return found


def bare_dimensions(path):
    """(line number, line) of each bare number in one QML file."""
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        for segment in re.split(r"[{};]", code_of(line)):
            assignment = ASSIGNMENT.match(segment)
            if not assignment:
                continue
            name = assignment.group(1).split(".")[-1]
            if DIMENSION.search(name) and not PROPORTION.match(name):
                found += [(number, line.strip())] * len(bare_numbers(assignment.group(2)))
    return found


def main(folder):
    count = 0
    for path in sorted(pathlib.Path(folder).rglob("*.qml")):
        if path.name == "Metrics.qml":
            continue
        for number, line in bare_dimensions(path):
            count += 1
            print(f"{path}:{number}: {line}")
    print(f"check_qml_dimensions: {count} bare pixel number(s)")
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src/ui"))
