"""Runs Orca (/usr/bin/orca, with this script's arguments) under the
interpreter's process name. Orca names its process "orca" and refuses to
start while another process of that name runs for the same user, such as
the desktop's own screen reader or another test's Orca; kept from renaming
itself, it runs beside them, and they do not see it."""
import sys
import types

sys.modules["setproctitle"] = types.SimpleNamespace(setproctitle=lambda name: None)
sys.argv[0] = "/usr/bin/orca"
with open(sys.argv[0], encoding="utf-8") as script:
    code = compile(script.read(), sys.argv[0], "exec")
exec(code, {"__name__": "__main__", "__file__": sys.argv[0]})
