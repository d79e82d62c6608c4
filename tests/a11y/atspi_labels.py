#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the window through the accessibility bus, as a screen reader does.

Starts the window program on the X display and session bus it is given,
finds it on the AT-SPI bus, reads the value labels, types a point into the
x and y boxes, turns the disk with the Flip command, and checks after each
step that the value labels, the result labels and the picture's description
say what vorla-calc computes for the same input. Ends the program with its
Exit command. Then starts it again at a device pixel ratio of 2
(QT_SCALE_FACTOR=2) and checks that every control keeps its place.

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


def start(vorla, work, scale="1"):
    env = dict(os.environ)
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb",
               QT_SCALE_FACTOR=scale)
    return subprocess.Popen([vorla], cwd=work, env=env)


def start_on_bus(vorla, work, scale="1"):
    """Starts the program and waits until it is on the accessibility bus;
    tries again when it ends before it gets there."""
    for _ in range(3):
        proc = start(vorla, work, scale)
        app = wait_for(lambda: proc.poll() is not None or find_app(proc.pid), 60, 0.3)
        if app is not True and app is not None:
            return proc, app
        print("note  the program ended with status %s before it was on the bus" % proc.poll())
        stop(proc)
        time.sleep(1)
    return proc, None


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def layout(app):
    """Places and sizes of the named controls, relative to the client area
    (the part of the window below the menu bar)."""
    frame = app.getChildAtIndex(0)
    client = frame.getChildAtIndex(0)
    origin = client.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    places = []
    for node in walk(client):
        if node.getRole() in (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU):
            continue
        if node.name:
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            places.append((node.getRoleName(), node.name,
                           (e.x - origin.x, e.y - origin.y, e.width, e.height)))
    return (origin.width, origin.height), places


def check_scale_2(vorla, work, layout_1):
    """At a device pixel ratio of 2 every control keeps its place and size in
    the window's own units, and the window takes twice the screen pixels."""
    proc, app = start_on_bus(vorla, work, "2")
    try:
        if app is None:
            check(False, "scale 2: the program appeared on the accessibility bus")
            return
        wait_for(lambda: Window(app).value("Latitude"), 30, 0.3)
        (w1, h1), places_1 = layout_1
        (w2, h2), places_2 = layout(app)
        # Extents come in the window's units or in screen pixels, by the Qt
        # version; either way one ratio for the whole window.
        ratio = round(w2 / w1)
        check(ratio in (1, 2) and h2 == ratio * h1,
              "scale 2: client area %dx%d against %dx%d" % (w2, h2, w1, h1))
        check([p[:2] for p in places_2] == [p[:2] for p in places_1],
              "scale 2: the same %d controls" % len(places_1))
        # Labels size themselves to their texts, so their sizes follow the
        # font; everything else keeps its size exactly.
        def off(a, b):
            slack = (ratio, ratio, 4 * ratio, 3 * ratio) if a[0] == "label" else (ratio,) * 4
            return any(abs(ratio * u - v) > d for u, v, d in zip(a[2], b[2], slack))
        moved = [(a[1], a[2], b[2]) for a, b in zip(places_1, places_2) if off(a, b)]
        check(not moved, "scale 2: every control at its place and size %s" % (moved or ""))
        inputs = [p[2] for p in places_2 if p[0] in ("text", "spin button")]
        overlaps = [p[1] for p in places_2 if p[0] == "label" and any(
            p[2][0] < x + w and x < p[2][0] + p[2][2] and p[2][1] < y + h and y < p[2][1] + p[2][3]
            for x, y, w, h in inputs)]
        check(not overlaps, "scale 2: no label runs into a box %s" % (overlaps or ""))
        if shutil.which("xdotool"):
            ids = subprocess.run(["xdotool", "search", "--pid", str(proc.pid), "--name",
                                  "Heliographic Laitude and Longitude"],
                                 capture_output=True, text=True).stdout.split()
            if ids:
                geometry = subprocess.run(["xdotool", "getwindowgeometry", ids[0]],
                                          capture_output=True, text=True).stdout
                size = geometry.split("Geometry:")[-1].strip()
                width, height = (int(v) for v in size.split("x"))
                # The menu bar above the client area takes what its font needs.
                check(width == 2 * w1 and height > 2 * h1,
                      "scale 2: the window covers %s screen pixels" % size)
    finally:
        stop(proc)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    vorla = os.path.abspath(sys.argv[1])
    vorla_calc = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

    work = tempfile.mkdtemp(prefix="vorla-a11y-")  # no settings file: the default start
    proc, app = start_on_bus(vorla, work)
    try:
        if app is None:
            print("FAIL  the program did not appear on the accessibility bus")
            return 1
        window = Window(app)
        # The window is complete once the result labels have their texts.
        wait_for(lambda: window.value("Latitude"), 30, 0.3)
        layout_1 = layout(app)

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
        os.remove(os.path.join(work, "vorlasettings.dat"))
        check_scale_2(vorla, work, layout_1)
    finally:
        stop(proc)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
