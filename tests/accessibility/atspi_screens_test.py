#!/usr/bin/python3
"""Reads what a screen reader receives from the running application.

Starts the accessibility driver on the test X display, puts its window on
every screen in turn (inbox, reader, composer, palette, context menu,
snooze dialog, shortcut sheet, settings), and walks the window's tree on the
accessibility bus (AT-SPI) from this separate process, as a screen reader
does. Fails on any control that takes keyboard focus without a name, and on
a screen whose reading parts are missing from the tree.

Usage: atspi_screens_test.py DRIVER
"""
import os
import subprocess
import sys

import pyatspi

TIMEOUT_SECONDS = 60

# (command for the driver, screen name, what must be in the tree: the role
# ("" for any) and the beginning of the name).
SCREENS = [
    ("start", "inbox", [("list item", "Unread, Grace Hopper, Compilers 0")]),
    ("open", "reader", [("heading", "Compilers 0"), ("", "Grace Hopper"), ("", "A note about compilers, part 0")]),
    ("compose", "composer", [("text", "To"), ("text", "Subject"), ("text", "Message")]),
    ("escape", "inbox after the composer", []),
    ("palette", "palette", [("", "Conversation: Archive")]),
    ("escape", "inbox after the palette", []),
    ("menu", "context menu", [("menu item", "Report spam"), ("menu item", "Archive")]),
    ("escape", "inbox after the menu", []),
    ("snooze", "snooze dialog", [("", "Tomorrow morning")]),
    ("escape", "inbox after the snooze dialog", []),
    ("shortcuts", "shortcut sheet", [("", "Next conversation: J")]),
    ("escape", "inbox after the sheet", []),
    ("go /settings", "settings", []),
    ("go /starred", "starred", []),
    ("go /drafts", "drafts", []),
]


def fail(message):
    print("atspi: " + message, file=sys.stderr)
    sys.exit(1)


def driver_environment():
    display = os.environ.get("FENRO_TEST_DISPLAY")
    if not display or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("the test display and session bus are not running (start the peers of scripts/peers)")
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "XAUTHORITY": os.environ.get("FENRO_TEST_XAUTHORITY", ""),
        "QT_QPA_PLATFORM": "xcb",
        "QT_QUICK_BACKEND": "software",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    return env


class Driver:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, env=driver_environment())

    def ready(self, command):
        while True:
            line = self.process.stdout.readline()
            if not line:
                fail("the driver ended before it was ready for " + command)
            if line.startswith("ready " + command.split(" ")[0]):
                return line.split()

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self.ready(command)

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node, depth=0):
    if node is None or depth > 200:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def described(node, role):
    """The role of an unnamed node and the name of the nearest named one above it."""
    if os.environ.get("FENRO_ATSPI_VERBOSE"):
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(f"  unnamed {role} at {box.x},{box.y} {box.width}x{box.height} id={node.accessibleId!r} "
                  f"desc={node.description!r} attrs={node.getAttributes()}")
        except Exception as error:
            print(f"  unnamed {role}: {error}")
    parent = node
    for _ in range(6):
        try:
            parent = parent.parent
        except Exception:
            break
        if parent is None:
            break
        if (parent.name or "").strip():
            return f"{role} in {parent.getRoleName()} {parent.name.strip()[:40]!r}"
    return role


def text_of(node):
    """The first characters of the text a node offers to be read, or ""."""
    try:
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 200)).strip()
    except NotImplementedError:
        return ""
    except Exception as error:
        if os.environ.get("FENRO_ATSPI_VERBOSE"):
            print("  text of", node.getRoleName(), error)
        return ""


def read_screen(application):
    """Answers (names of the showing nodes, unnamed focusable controls, focusable count)."""
    names = []
    unnamed = []
    focusable = 0
    for node in walk(application):
        try:
            states = node.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            name = (node.name or "").strip()
            role = node.getRoleName()
        except Exception:
            continue
        content = text_of(node)
        if os.environ.get("FENRO_ATSPI_VERBOSE") and (name or content):
            print(f"  {role}: {name[:60]!r} {content[:60]!r}")
        if name:
            names.append((role, name))
        if content:
            names.append((role, content))
        if states.contains(pyatspi.STATE_FOCUSABLE) and role not in ("frame", "window", "application"):
            focusable += 1
            if not name:
                unnamed.append(described(node, role))
    return names, unnamed, focusable


def main():
    if len(sys.argv) != 2:
        fail("usage: atspi_screens_test.py DRIVER")
    driver = Driver(sys.argv[1])
    failures = []
    try:
        pid = int(driver.ready("start")[2])
        application = None
        for _ in range(100):
            application = application_of(pid)
            if application is not None:
                break
            subprocess.run(["sleep", "0.1"], check=True)
        if application is None:
            fail("the application is not on the accessibility bus")
        for command, screen, expected in SCREENS:
            if command != "start":
                driver.send(command)
            names, unnamed, focusable = read_screen(application)
            print(f"{screen}: {len(unnamed)} of {focusable} focusable controls unnamed"
                  + (f" ({', '.join(sorted(unnamed))})" if unnamed else ""))
            if unnamed:
                failures.append(f"{screen}: unnamed {', '.join(sorted(unnamed))}")
            for wanted_role, wanted in expected:
                if not any(name.startswith(wanted) and wanted_role in ("", role) for role, name in names):
                    failures.append(f"{screen}: no {wanted_role or 'node'} named {wanted!r} in the tree")
    finally:
        driver.stop()
    if failures:
        fail("\n  ".join(["what a screen reader misses:"] + failures))


if __name__ == "__main__":
    main()
