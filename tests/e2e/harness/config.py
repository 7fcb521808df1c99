"""Where the harness finds the program under test and puts what it leaves behind.

These variables are read by the harness only; the program is started with an
environment built from scratch (see desktop.py) and never sees them.
"""
import os
import pathlib

E2E_DIR = pathlib.Path(__file__).resolve().parent.parent
REPO = E2E_DIR.parent.parent

PROGRAM = pathlib.Path(os.environ.get("VEQ_E2E_PROGRAM", REPO / "build" / "veq-meet"))
MEET_HOST = os.environ.get("VEQ_E2E_MEET_HOST", "meet.veq.uz")
# The program's application id: its bus name and the name of its desktop entry.
APP_ID = "uz.veq.MeetDesktop"
# A second host that resolves to the stand-in service too, for "somewhere else" cases.
FOREIGN_HOST = "foreign.example"
# A TLS port other than 443 on the service host: the same host, but not the service's origin.
ALT_TLS_PORT = 8443
# The build tree's desktop integration: share/applications and share/dbus-1/services.
SHARE = pathlib.Path(os.environ.get("VEQ_E2E_SHARE", PROGRAM.parent / "share"))
ARTIFACTS = pathlib.Path(os.environ.get("VEQ_E2E_ARTIFACTS", REPO / "build" / "e2e-artifacts"))
# A program built with AddressSanitizer keeps freed memory in quarantine, so its resident size
# says nothing about leaks: memory checks are made on the plain build only.
SANITIZED = os.environ.get("VEQ_E2E_SANITIZED") == "1"

# The web engine the program is built with, as the build that ctest runs names it: "webkit"
# (WebKitGTK) or "qt" (Qt WebEngine). The engine's own tools differ (its processes, its remote
# inspector, its sandbox), and a few promises are the engine's to keep or not (engines.py).
ENGINES = ("webkit", "qt")
ENGINE = os.environ.get("VEQ_E2E_ENGINE", "webkit")
if ENGINE not in ENGINES:
    raise SystemExit(f"VEQ_E2E_ENGINE is {ENGINE!r}; it names one of {', '.join(ENGINES)}")

# Xvfb's screen: big enough that a 940x620 window can be centred with room to spare.
SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
