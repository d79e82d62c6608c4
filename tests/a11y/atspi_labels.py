#!/usr/bin/python3
"""Reads the window through the accessibility bus, as a screen reader does.

Starts the window program on the X display and session bus it is given,
finds it on the AT-SPI bus, reads the value labels, types a point into the
x and y boxes, turns the disk with the Flip command, and checks after each
step that the value labels, the result labels and the picture's description
say what vorla-calc computes for the same input. Ends the program with its
Exit command.

Usage: atspi_labels.py VORLA [VORLA_CALC]
Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
"""

import csv
import datetime
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(SKIP)

APP_NAME = "Vorla Lat & Long v1.2"
DEG = "\u00b0"
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def wait_for(probe, timeout, interval=0.2):
    """probe() until it returns something true or the time is up."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes while the app starts
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(interval)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APP_NAME and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def text_of(node):
    try:
        t = node.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, -1)


class Window:
    """The accessible objects a screen reader user would reach."""

    def __init__(self, app):
        self.app = app

    def find(self, role, name, with_text=None):
        for node in walk(self.app):
            if node.getRole() != role or node.name != name:
                continue
            if with_text is not None and (text_of(node) is not None) != with_text:
                continue
            return node
        raise LookupError("no %s named %r" % (role, name))

    def value(self, name):
        return text_of(self.find(pyatspi.ROLE_LABEL, name, with_text=True))

    def box(self, name):
        return self.find(pyatspi.ROLE_TEXT, name)

    def picture(self):
        return self.find(pyatspi.ROLE_IMAGE, "Solar disk").description

    def menu_item(self, name):
        return self.find(pyatspi.ROLE_MENU_ITEM, name)


def expected(vorla_calc, x, y, flip):
    """The window's texts for today 00:00 UT and a point, from vorla-calc."""
    if not vorla_calc:
        return None
    args = [vorla_calc, "spot", datetime.date.today().isoformat(), "00:00:00", x, y]
    if flip:
        args.append("--flip")
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return next(csv.DictReader(io.StringIO(out)))


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in (name, "press", "click", "activate", "Press", "Toggle"):
            return action.doAction(i)
    return action.doAction(0)


def type_with_keyboard(box, text):
    """Focus the box through AT-SPI and type with xdotool; False when that
    is not possible here (no xdotool, or no keyboard focus without a
    window manager)."""
    if not shutil.which("xdotool"):
        return False
    window = subprocess.run(["xdotool", "search", "--name", "Heliographic Laitude and Longitude"],
                            capture_output=True, text=True).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowfocus", window[0]], capture_output=True)
    for _ in range(5):
        box.queryComponent().grabFocus()
        time.sleep(0.2)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
        if wait_for(lambda: text_of(box) == text, 2):
            return True
    return False


def compare(window, want, label):
    """The value labels, the result labels and the picture against vorla-calc."""
    if want is None:
        return
    names = [("B0", "b0_text"), ("L0", "l0_text"), ("P", "p_text"), ("Diameter", "diam_text"),
             ("CR", "cr_text")]
    for name, column in names:
        check(window.value(name) == want[column],
              "%s: %s reads %r (vorla-calc %r)" % (label, name, window.value(name), want[column]))
    lat = wait_for(lambda: window.value("Latitude") == want["lat_text"], 10)
    check(lat, "%s: Latitude reads %r (vorla-calc %r)" % (label, window.value("Latitude"),
                                                          want["lat_text"]))
    check(window.value("Longitude") == want["long_text"],
          "%s: Longitude reads %r (vorla-calc %r)" % (label, window.value("Longitude"),
                                                      want["long_text"]))
    spot = "Spot at latitude %s, longitude %s." % (want["lat_text"], want["long_text"])
    check(window.picture().endswith(spot), "%s: picture says %r" % (label, window.picture()))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    vorla = os.path.abspath(sys.argv[1])
    vorla_calc = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

    env = dict(os.environ)
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    # Under AddressSanitizer: Qt's and D-Bus's caches that live to the end
    # of the process are no fault of the program.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    work = tempfile.mkdtemp(prefix="vorla-a11y-")  # no settings file: the default start
    proc = subprocess.Popen([vorla], cwd=work, env=env)
    try:
        app = wait_for(lambda: find_app(proc.pid), 60, 0.5)
        if app is None:
            print("FAIL  the program did not appear on the accessibility bus")
            return 1
        window = Window(app)
        # The window is complete once the result labels have their texts.
        wait_for(lambda: window.value("Latitude"), 30, 0.3)

        # Every control a screen reader lands on has a name and a description.
        for role, name in [(pyatspi.ROLE_TEXT, "x(mm)"), (pyatspi.ROLE_TEXT, "y(mm)"),
                           (pyatspi.ROLE_TEXT, "Disk Diam."), (pyatspi.ROLE_SPIN_BUTTON, "Date"),
                           (pyatspi.ROLE_SPIN_BUTTON, "Time"), (pyatspi.ROLE_IMAGE, "Solar disk")]:
            node = window.find(role, name)
            check(bool(node.description), "%s %r has the description %r"
                  % (node.getRoleName(), name, node.description))
        check(window.find(pyatspi.ROLE_LABEL, "B0", True).description ==
              "Heliographic latitude of the disk centre", "B0 describes itself")

        compare(window, expected(vorla_calc, "0", "0", False), "start")
        check(window.picture().startswith("Solar disk, north at the top, east at the right."),
              "start: picture orientation %r" % window.picture())

        x_box = window.box("x(mm)")
        x_box.queryEditableText().setTextContents("50")
        check(wait_for(lambda: text_of(x_box) == "50", 5), "x box reads '50'")
        y_box = window.box("y(mm)")
        typed = type_with_keyboard(y_box, "40")
        if not typed:
            print("note  typing with the keyboard did not reach the box; setting it over AT-SPI")
            y_box.queryEditableText().setTextContents("40")
        check(wait_for(lambda: text_of(y_box) == "40", 5), "y box reads '40'")
        compare(window, expected(vorla_calc, "50", "40", False), "x 50, y 40")

        do_action(window.menu_item("Flip"), "Press")
        check(wait_for(lambda: window.picture().startswith("Solar disk, south at the top"), 10),
              "after Flip the picture says %r" % window.picture())
        compare(window, expected(vorla_calc, "50", "40", True), "x 50, y 40, flipped")

        x_box.queryEditableText().setTextContents("80")
        check(wait_for(lambda: window.picture().endswith("Spot off the disk."), 10),
              "off the disk the picture says %r" % window.picture())

        do_action(window.menu_item("Exit"), "Press")
        try:
            code = proc.wait(timeout=30)
            check(code == 0, "the program ended by Exit with status %d" % code)
        except subprocess.TimeoutExpired:
            check(False, "the program ended by Exit")
        check(os.path.exists(os.path.join(work, "vorlasettings.dat")),
              "Exit wrote the settings file")
    finally:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
