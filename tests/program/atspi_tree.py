#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the AT-SPI tree of the running player, as a screen reader does.

Run inside a private D-Bus session (dbus-run-session) on an X display:
    atspi_tree.py PROGRAM TUTORIAL_FOLDER
Starts PROGRAM on the folder with Qt's AT-SPI bridge on, waits for its application on the
accessibility bus, prints every node as "node<TAB>depth<TAB>role<TAB>name<TAB>description",
the notes viewer's text as "text<TAB>...", then steps one frame with the Right key and prints
each accessible-name change it hears as "name-change<TAB>role<TAB>new name". Ends the program.
Exit status 0 when the application was found, 1 otherwise.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_WAIT_SECONDS = 60
EVENT_WAIT_SECONDS = 10


def find_application(pid):
    deadline = time.monotonic() + APP_WAIT_SECONDS
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.5)
    return None


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def walk(node, depth, out):
    try:
        role = node.getRoleName()
        name = node.name
        description = node.description
    except Exception:
        return
    out.append("node\t%d\t%s\t%s\t%s" % (depth, role, clean(name), clean(description)))
    if name == "notes" and role != "filler":
        try:
            text = node.queryText()
            out.append("text\t" + clean(text.getText(0, -1)))
        except NotImplementedError:
            pass
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def wait_for_slider_frame(app, description):
    """Waits until the video stands open: the slider tells frame 0."""
    deadline = time.monotonic() + APP_WAIT_SECONDS
    while time.monotonic() < deadline:
        found = pyatspi.findDescendant(
            app, lambda n: n is not None and n.getRoleName() == "slider" and n.name == "position")
        if found is not None and found.description == description:
            return True
        time.sleep(0.3)
    return False


def main():
    program, folder = sys.argv[1], sys.argv[2]
    environment = dict(os.environ)
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    environment["QT_ACCESSIBILITY"] = "1"
    player = subprocess.Popen([program, folder], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = []
    try:
        app = find_application(player.pid)
        if app is None:
            print("no application on the accessibility bus", file=sys.stderr)
            return 1
        if not wait_for_slider_frame(app, "frame 0 of 299"):
            print("the video did not open", file=sys.stderr)
        walk(app, 0, out)

        def on_name(event):
            try:
                # The event carries the source; its name is the new one.
                out.append("name-change\t%s\t%s" % (event.source.getRoleName(),
                                                    clean(event.source.name)))
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                 "^    Quillon  video"], capture_output=True, text=True)
        window_id = window.stdout.split()[0] if window.stdout.split() else ""

        def press_right():
            if window_id:
                subprocess.run(["xdotool", "windowfocus", "--sync", window_id])
            subprocess.run(["xdotool", "key", "Right"])
            return False

        GLib.timeout_add(500, press_right)
        GLib.timeout_add(EVENT_WAIT_SECONDS * 1000, lambda: pyatspi.Registry.stop() or False)
        pyatspi.Registry.start()
    finally:
        player.terminate()
        try:
            player.wait(10)
        except subprocess.TimeoutExpired:
            player.kill()
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
