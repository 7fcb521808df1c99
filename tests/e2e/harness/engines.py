"""What differs between the program's two engines, for the harness and the scenarios: which
engine is under test, and the mark for a case that holds for one engine only."""
import dataclasses
import os
import re
import unittest

from . import config


def only_on(engine, reason):
    """Marks a test (or a whole case) that holds on one engine only; on the other it is
    reported as skipped, with the reason. The reason says why the other engine has no such
    promise, not that the test is inconvenient there."""
    if engine not in config.ENGINES:
        raise ValueError(f"no engine named {engine!r}")
    return unittest.skipUnless(config.ENGINE == engine, f"only on {engine}: {reason}")


# Whether pages get WebRTC (RTCPeerConnection) from the engine as Debian 12 ships it: its
# WebKitGTK is built without, its Qt WebEngine carries Chromium's. Where it is missing a room
# shows the program's notice that sends the person to the browser.
HAS_WEBRTC = {"webkit": False, "qt": True}[config.ENGINE]

@dataclasses.dataclass(frozen=True)
class SiteStores:
    """What the engine keeps in the program's folders: its cookie store in the data folder (the
    file, and the query that gives each cookie's host, name and value), and a file that it
    always writes in the cache folder."""
    cookie_file: str
    cookie_query: str
    cache_file: str


SITE_STORES = {
    "webkit": SiteStores("cookies.sqlite", "SELECT host, name, value FROM moz_cookies",
                         "hsts-storage.sqlite"),
    # Chromium's store, its values unencrypted; the HTTP cache's index.
    "qt": SiteStores("Cookies", "SELECT host_key, name, value FROM cookies", "index"),
}[config.ENGINE]

# How far the program's own process may grow over rounds of the same work once its allocator
# has settled (KiB). Under Qt WebEngine that process also holds Chromium's browser side (its
# network service and GPU thread), whose allocator takes and keeps memory in steps of about
# 16-20 MiB; a leak of the work itself still grows round after round past either.
SETTLED_GROWTH_KIB = {"webkit": 16 * 1024, "qt": 32 * 1024}[config.ENGINE]

# Whether the launcher opens a connection to the service ahead of any join: WebKitGTK takes the
# program's hint; Qt WebEngine 6.4 acts on none, and the program sends no request to make one.
WARMS_CONNECTIONS = {"webkit": True, "qt": False}[config.ENGINE]


def harness_environment(engine):
    """What the harness adds to the environment of a program on that engine.

    Chromium's sandbox refuses to start as root, and the harness runs everything as root (it
    makes namespaces). The program never turns the sandbox off itself; the harness does, for
    root only, through the engine's own variable. A person's run keeps it (test_sandbox starts
    the program as an ordinary user)."""
    if engine == "qt" and os.geteuid() == 0:
        return {"QTWEBENGINE_DISABLE_SANDBOX": "1"}
    return {}


_UNRESERVED_ESCAPE = re.compile(r"%(4[1-9A-Fa-f]|5[0-9Aa]|6[1-9A-Fa-f]|7[0-9Aa]|3[0-9]|2[DdEe]|5[Ff]|7[Ee])")


def as_handed_off(address):
    """An address as the engine hands a page's navigation to the program: Chromium writes the
    escapes of unreserved characters (letters, digits, "-", ".", "_", "~") as the characters
    themselves before any program sees it; WebKitGTK passes it on as the page wrote it."""
    if config.ENGINE != "qt":
        return address
    return _UNRESERVED_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), address)
