"""Drives PictoClip through the accessibility bus alone, as a screen reader
would. Commands: press ROLE NAME (the control's Press action); state ROLE
NAME ("checked" or "not checked"); names ROLE (of every control of that
role); tree (every control); objects (the program's bus name, then the
D-Bus paths of its window, of the window's first child, a panel, and of the
first tile); text ROLE NAME (every boundary at every kind of offset, sent
straight over the bus, each followed by a call that shows the program still
answers; prints "FAILED: ..." for each wrong or missing answer)."""
import sys

import pyatspi
from gi.repository import Gio, GLib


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


def role(node):
    """The node's role's name; at-spi 2.46 calls a button a "push button",
    later ones a "button"."""
    name = node.getRoleName()
    return "push button" if name == "button" else name


def control(app, role_name, name):
    for node in walk(app):
        if role(node) == role_name and node.name == name:
            return node
    sys.exit(f"no {role_name} named {name!r}")


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    (address,) = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                   None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                   None).unpack()
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


BOUNDARIES = ["char", "word start", "word end", "sentence start", "sentence end", "line start",
              "line end"]
GRANULARITIES = ["char", "word", "sentence", "line", "paragraph"]


def text_calls(node):
    """Sends every boundary and granularity at offsets -1, 0, inside, the
    length, past it and huge ones, and GetText, GetCharacterAtOffset and the
    extents at extreme values. The offsets and the answer's text must agree
    and cover the offset; in a single line every piece but a character is
    the whole text."""
    bus = accessibility_bus()
    name, path = node.get_application().app.bus_name, node.path
    single_line = not node.getState().contains(pyatspi.STATE_MULTI_LINE)
    failures = []

    def call(method, signature, arguments, reply):
        try:
            return bus.call_sync(name, path, "org.a11y.atspi.Text", method,
                                 GLib.Variant(signature, arguments), GLib.VariantType(reply),
                                 Gio.DBusCallFlags.NONE, 5000, None).unpack()
        except GLib.Error as error:
            failures.append(f"{method}{arguments}: {error.message}")
            return None

    def answers(after):
        if call("GetText", "(ii)", (0, -1), "(s)") is None:
            # A program that hangs answers nothing more.
            print(f"FAILED: no answer after {after}")
            sys.exit(1)

    (text,) = call("GetText", "(ii)", (0, -1), "(s)")
    length = len(text.encode("utf-16-le")) // 2
    offsets = [-1, 0, length // 2, length, length + 1, 2**31 - 1, -2**31]
    for method, kinds in [("GetTextBeforeOffset", BOUNDARIES), ("GetTextAtOffset", BOUNDARIES),
                          ("GetTextAfterOffset", BOUNDARIES), ("GetStringAtOffset", GRANULARITIES)]:
        for kind, kind_name in enumerate(kinds):
            for offset in offsets:
                what = f"{method}({offset}, {kind_name})"
                answer = call(method, "(iu)", (offset, kind), "(sii)")
                answers(what)
                if answer is None:
                    continue
                piece, start, end = answer
                at = length if offset == -1 else offset
                if not 0 <= at <= length:
                    expected = ("", -1, -1)
                elif 0 <= start <= end <= length and piece == text[start:end]:
                    expected = answer
                    at_piece = method in ("GetTextAtOffset", "GetStringAtOffset")
                    if at_piece and kind != 0 and not start <= at <= end:
                        expected = ("a piece around", at)
                    if at_piece and kind != 0 and single_line:
                        expected = (text, 0, length)
                    if at_piece and kind == 0:
                        expected = (text[at:at + 1], at, min(at + 1, length))
                else:
                    expected = ("a piece of the text",)
                if answer != expected:
                    failures.append(f"{what} = {answer}, expected {expected}")
    for arguments in [(0, -1), (-2**31, 2**31 - 1), (2**31 - 1, -2**31), (1, 1)]:
        answer = call("GetText", "(ii)", arguments, "(s)")
        answers(f"GetText{arguments}")
        start, end = (min(max(a, 0), length) for a in arguments)
        expected = (text[start:length if arguments[1] == -1 else end],)
        if answer is not None and answer != expected:
            failures.append(f"GetText{arguments} = {answer}, expected {expected}")
    for offset in offsets:
        answer = call("GetCharacterAtOffset", "(i)", (offset,), "(i)")
        answers(f"GetCharacterAtOffset({offset})")
        expected = (ord(text[offset]) if 0 <= offset < length else 0,)
        if answer is not None and answer != expected:
            failures.append(f"GetCharacterAtOffset({offset}) = {answer}, expected {expected}")
    whole = call("GetRangeExtents", "(iiu)", (0, length, 0), "(iiii)")
    if whole is None or whole[2] <= 0 or whole[3] <= 0:
        failures.append(f"the whole text has no extents: {whole}")
    for arguments in [(-2**31, 65536, 2**32 - 1), (0, 2**31 - 1, 0), (-2**31, -1, 0),
                      (2**31 - 1, -2**31, 1), (-5, 2**31 - 1, 2)]:
        answer = call("GetRangeExtents", "(iiu)", arguments, "(iiii)")
        answers(f"GetRangeExtents{arguments}")
        if arguments[2] in (0, 2**32 - 1) and answer is not None and answer != whole:
            failures.append(f"GetRangeExtents{arguments} = {answer}, expected {whole}")
    for offset in offsets:
        call("GetCharacterExtents", "(iu)", (offset, 0), "(iiii)")
        answers(f"GetCharacterExtents({offset})")
    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"{len(failures)} wrong answers")


def main(command, *arguments):
    app = application("PictoClip")
    if command == "tree":
        for node in walk(app):
            print(f"{role(node)}: {node.name!r}")
    elif command == "objects":
        window = app.getChildAtIndex(0)
        tile = next(n for n in walk(app) if role(n) == "radio button")
        print(app.app.bus_name, window.path, window.getChildAtIndex(0).path, tile.path)
    elif command == "names":
        (role_name,) = arguments
        print("\n".join(n.name for n in walk(app) if role(n) == role_name))
    elif command == "press":
        role_name, name = arguments
        action = control(app, role_name, name).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))
    elif command == "state":
        role_name, name = arguments
        checked = control(app, role_name, name).getState().contains(pyatspi.STATE_CHECKED)
        print("checked" if checked else "not checked")
    elif command == "text":
        role_name, name = arguments
        text_calls(control(app, role_name, name))
    else:
        sys.exit(f"unknown command {command!r}")


main(*sys.argv[1:])
