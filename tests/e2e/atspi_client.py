"""Drives PictoClip through the accessibility bus alone, as a screen reader
would. Commands: press ROLE NAME (the control's Press action); state ROLE
NAME ("checked" or "not checked"); names ROLE (of every control of that
role); tree (every control); objects (the program's bus name, then the
D-Bus paths of its window and of the window's first child, a panel)."""
import sys

import pyatspi


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    sys.exit(f"no application {name!r} on the accessibility bus")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def control(app, role, name):
    for node in walk(app):
        if node.getRoleName() == role and node.name == name:
            return node
    sys.exit(f"no {role} named {name!r}")


def main(command, *arguments):
    app = application("PictoClip")
    if command == "tree":
        for node in walk(app):
            print(f"{node.getRoleName()}: {node.name!r}")
    elif command == "objects":
        window = app.getChildAtIndex(0)
        print(app.app.bus_name, window.path, window.getChildAtIndex(0).path)
    elif command == "names":
        (role,) = arguments
        print("\n".join(n.name for n in walk(app) if n.getRoleName() == role))
    elif command == "press":
        role, name = arguments
        action = control(app, role, name).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))
    elif command == "state":
        role, name = arguments
        checked = control(app, role, name).getState().contains(pyatspi.STATE_CHECKED)
        print("checked" if checked else "not checked")
    else:
        sys.exit(f"unknown command {command!r}")


main(*sys.argv[1:])
