"""End-to-end harness for VEQ Meet Desktop.

Importing it puts this process into its private namespaces first (see namespace.py):
a command line run outside them is re-run inside under unshare, and its status is
this process's status.
"""
from . import namespace

namespace.world()

from . import config  # noqa: E402
from .case import DesktopTestCase, TrayTestCase  # noqa: E402
from .desktop import Desktop, Program, PROGRAM_TITLE, wait_exit_of  # noqa: E402
from .service import Entry, MeetService  # noqa: E402
from .waiting import TimeoutExpired, wait_until  # noqa: E402
from .x11 import Geometry, Window  # noqa: E402

__all__ = ["config", "Desktop", "DesktopTestCase", "Entry", "Geometry", "MeetService", "Program",
           "PROGRAM_TITLE", "TrayTestCase", "TimeoutExpired", "Window", "wait_exit_of", "wait_until"]
