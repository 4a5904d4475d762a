#!/usr/bin/python3
"""Drives PictoClip through the accessibility bus alone, as a screen-reader
user's tools do: picks a tile and presses the copy button by their actions,
reads the snippet from the clipboard, then sends the property calls that
crash Qt 6.4's bridge (QTBUG-107897) and checks that the program answers on.

usage: atspi_client.py  (with DISPLAY and DBUS_SESSION_BUS_ADDRESS set)"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

passes = failures = 0


def check(what, expected, actual):
    global passes, failures
    if expected == actual:
        passes += 1
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAILED: {what}\n  expected: {expected!r}\n  actual:   {actual!r}")


def wait_until(condition, seconds=10):
    """Runs the main context (so events arrive) until condition() is true."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def find_app(name):
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        found[:] = [a for a in desktop if a is not None and a.name == name]
        return bool(found)

    if not wait_until(look, 20):
        sys.exit(f"no application {name!r} on the accessibility bus")
    return found[0]


def descendants(obj):
    for child in obj:
        if child is not None:
            yield child
            yield from descendants(child)


def has_state(obj, state):
    return obj.getState().contains(state)


def action_names(obj):
    action = obj.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def press(obj):
    action = obj.queryAction()
    action.doAction(action_names(obj).index("Press"))


def clipboard():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, text=True, timeout=10)
    return result.stdout


app = find_app("PictoClip")
window = app[0]
pid = app.get_process_id()
tiles = [o for o in descendants(app) if o.getRole() == pyatspi.ROLE_RADIO_BUTTON]
check("the main window is a frame", "frame", window.getRoleName())
check("the 18 tiles are radio buttons", 18, len(tiles))
heart = next(t for t in tiles if t.name == "Black heart suit")
check("a tile's description", "Symbol, letter \u00a9", heart.description)
check("a tile offers a press", ["Press"], action_names(heart))
check("no tile is checked at start", [], [t.name for t in tiles if has_state(t, pyatspi.STATE_CHECKED)])
check("tiles are out of the tab order", [], [t.name for t in tiles if has_state(t, pyatspi.STATE_FOCUSABLE)])

# A screen reader announces the change it is told of.
checked_events = []
listener = Atspi.EventListener.new(lambda event: checked_events.append((event.source.name, event.detail1)))
listener.register("object:state-changed:checked")

press(next(t for t in tiles if t.name == "Victory hand"))
press(heart)
wait_until(lambda: has_state(heart, pyatspi.STATE_CHECKED))
check("the pressed tile is checked, alone", ["Black heart suit"],
      [t.name for t in tiles if has_state(t, pyatspi.STATE_CHECKED)])
wait_until(lambda: ("Black heart suit", 1) in checked_events)
check("checked states are announced",
      [("Victory hand", 1), ("Victory hand", 0), ("Black heart suit", 1)], checked_events)

buttons = [o for o in descendants(app) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
copy = [b for b in buttons if "Ctrl+C" in b.name]
check("one button is named by its caption Ctrl+C", 1, len(copy))
press(copy[0])
snippet = "<font style='font-size:20pt;font-family:Symbol'>&#169;</font>"
wait_until(lambda: clipboard() == snippet)
check("the copy pressed by its action puts the snippet on the clipboard", snippet, clipboard())

# Calls with fewer arguments than Qt 6.4 reads, to the objects where they
# crashed it and to a tile and the application root: each must be refused
# with an error, as later Qt does, not served.
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
    Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
service = window.app.bus_name if window.app else None


def name_over_dbus(path):
    reply = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


targets = {"main window": window, "palette panel": window[0], "bottom bar": window[1],
           "tile": heart, "application": app}
properties = "org.freedesktop.DBus.Properties"
one_interface = GLib.Variant("(s)", ("org.a11y.atspi.Accessible",))
calls = {"GetAll": (properties, "GetAll", one_interface),
         "Get without a property": (properties, "Get", one_interface),
         # Qt serves Get of "X" as its method "GetX", which takes three here.
         "Get naming a method": (properties, "Get", GLib.Variant(
             "(ss)", ("org.a11y.atspi.Component", "AccessibleAtPoint"))),
         "DoAction without an index": ("org.a11y.atspi.Action", "DoAction", None),
         "GetChildAtIndex without an index": ("org.a11y.atspi.Accessible", "GetChildAtIndex", None)}
for target_name, target in targets.items():
    path = target.path
    for call_name, (interface, member, arguments) in calls.items():
        try:
            bus.call_sync(service, path, interface, member, arguments, None,
                          Gio.DBusCallFlags.NONE, 5000, None)
            answer = "served with arguments it lacks"
        except GLib.Error as error:
            # The program's own error reply; not a dropped connection or a
            # vanished name.
            remote = Gio.DBusError.get_remote_error(error) or ""
            answer = "refused" if remote.startswith(("org.freedesktop.DBus.Error.Unknown",
                                                     "org.freedesktop.DBus.Error.InvalidArgs")) \
                else f"{remote}: {error.message}"
        check(f"{call_name} to the {target_name} is refused", "refused", answer)
    check(f"the program lives on after the calls to the {target_name}", True,
          subprocess.run(["kill", "-0", str(pid)]).returncode == 0)
    try:
        alive_name = name_over_dbus(window.path)
    except GLib.Error as error:
        alive_name = error.message
    check(f"the main window still answers after the calls to the {target_name}", "PictoClip",
          alive_name)

print(f"{passes} passed, {failures} failed")
sys.exit(1 if failures else 0)
