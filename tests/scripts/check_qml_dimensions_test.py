#!/usr/bin/env python3
"""The dimension check passes on the screens and refuses each bare pixel
number, while factors, proportions, timings and tokens pass."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_qml_dimensions.py")

REFUSED = [
    "width: 30",
    "Layout.preferredHeight: 58",
    "implicitWidth: label.implicitWidth + 12",
    "width: Math.min(420, parent.width - 40)",
    "Icon { name: \"star\"; size: 14; color: Theme.primary }",
    "anchors.margins: -4",
    "border.width: row.unread ? 0 : 1.4",
    "font.letterSpacing: 0.4",
    "property real diameter: 34",
    "sourceSize: Qt.size(60, 60)",
    "blur: 24",
]
PASSED = [
    "width: Metrics.tile",
    "height: 1",
    "anchors.margins: 0",
    "implicitHeight: column.implicitHeight + 2 * padding",
    "radius: width / 2",
    "lineHeight: 1.45",
    "opacity: 0.5",
    "Behavior on x { NumberAnimation { duration: 160 } }",
    "maximumLineCount: 2",
    "text: qsTr(\"width: 30\")",
    "// width: 30",
    "Layout.maximumWidth: section.single ? -1 : Metrics.readingMaxWidth",
]


def check(folder):
    return subprocess.run([sys.executable, CHECK, folder], capture_output=True, text=True)


class QmlDimensionCheckTest(unittest.TestCase):
    def test_the_screens_pass(self):
        result = check(os.path.join(ROOT, "src", "ui"))
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_bare_pixel_number_is_refused_and_nothing_else(self):
        for line in REFUSED + PASSED:
            with self.subTest(line=line), tempfile.TemporaryDirectory() as folder:
                pathlib.Path(folder, "Screen.qml").write_text("Item {\n    " + line + "\n}\n", encoding="utf-8")
                result = check(folder)
                self.assertEqual(result.returncode, 1 if line in REFUSED else 0, result.stdout)

    def test_the_tokens_themselves_are_not_checked(self):
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, "Metrics.qml").write_text("QtObject {\n    readonly property int tile: 30\n}\n")
            self.assertEqual(check(folder).returncode, 0)


if __name__ == "__main__":
    unittest.main()
