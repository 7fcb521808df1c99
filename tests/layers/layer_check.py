"""Reads which layer of the program uses which: every #include of its C and C++ files and every
target_link_libraries of its CMake files, checked against the allowed list in layers.txt."""

import pathlib
import re
import subprocess
from dataclasses import dataclass

HERE = pathlib.Path(__file__).resolve().parent
ALLOWED_LIST = HERE / "layers.txt"

# Folders whose files may use every layer: they test or measure the program from outside.
OUTSIDE = ("tests/", "bench/")

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".h.in")

# The libraries, by the names CMakeLists.txt gives their pkg-config modules, that a header
# of theirs belongs to; the most specific prefix wins. Other system headers (the C and C++
# libraries, POSIX) are everyone's.
LIBRARY_HEADERS = {
    "glib.h": "GLIB", "glib/": "GLIB", "glib-object.h": "GLIB", "glib-unix.h": "GLIB",
    "gobject/": "GLIB", "gio/": "GLIB",
    "gtk/": "GTK", "gdk/": "GTK",
    "webkit2/": "WEBKIT", "libsoup/": "WEBKIT",
    "webkit2/webkit-web-extension.h": "WEBKIT_EXTENSION",
    "json-glib/": "JSON_GLIB",
    "QtCore/": "QT", "QtGui/": "QT", "QtWidgets/": "QT", "QtQuick/": "QT",
    "QtWebEngineCore/": "QT", "QtWebEngineWidgets/": "QT",
    "libdbusmenu-glib/": "DBUSMENU",
    "brotli/decode.h": "BROTLI_DECODER", "brotli/": "BROTLI",
    "unicode/": "ICU",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
COMMAND = re.compile(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT",
            "EXCLUDE_FROM_ALL", "WIN32", "MACOSX_BUNDLE"}


@dataclass(frozen=True)
class Use:
    where: str  # the file, and the line for an include
    user: str
    used: str


def read_allowed(path=ALLOWED_LIST):
    """The allowed list: each layer with what it may use."""
    allowed = {}
    for line in allowed_lines(path.read_text(encoding="utf-8")):
        layer, _, uses = line.partition(":")
        allowed[layer.strip()] = set(uses.split())
    return allowed


def allowed_lines(text):
    return [line.strip() for line in text.splitlines()
            if line.strip() and not line.lstrip().startswith("#")]


def layer_of(path, layers):
    """The most specific layer holding the path, or None."""
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def library_of(header):
    best = None
    for prefix, library in LIBRARY_HEADERS.items():
        if header == prefix or (prefix.endswith("/") and header.startswith(prefix)):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, library)
    return best[1] if best else None


def project_files(root):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            cwd=root, check=True, capture_output=True, text=True).stdout
    return sorted(f for f in listed.splitlines() if not f.startswith(OUTSIDE)
                  and (root / f).is_file())


def include_uses(root, files, layers):
    uses, unplaced = [], []
    for name in files:
        if not name.endswith(SOURCE_SUFFIXES):
            continue
        user = layer_of(name, layers)
        if user is None:
            unplaced.append(name)
            continue
        text = (root / name).read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            quote, header = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            used = layer_of(header, layers) if quote == '"' else library_of(header)
            if quote == '"' and used is None:
                used = "an unknown header " + header  # never allowed: say where it is
            if used is not None and used != user:
                uses.append(Use(f"{name}:{line}", user, used))
    return uses, unplaced


def cmake_commands(root, files):
    for name in files:
        if pathlib.PurePath(name).name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        text = re.sub(r"#[^\n]*", "", (root / name).read_text(encoding="utf-8"))
        folder = str(pathlib.PurePath(name).parent)
        for match in COMMAND.finditer(text):
            yield name, folder, match.group(1), match.group(2).split()


def link_uses(root, files, layers):
    """Links between the program's own targets, and to the pkg-config libraries."""
    target_layers = {}
    commands = list(cmake_commands(root, files))
    for _, folder, command, arguments in commands:
        if command == "target_link_libraries" or not arguments:
            continue
        sources = [a for a in arguments[1:] if a not in KEYWORDS]
        # A target made of named files in one more specific layer belongs there.
        if sources and not any("$" in s for s in sources):
            held = {layer_of(f"{folder}/{s}", layers) for s in sources}
            if len(held) == 1 and None not in held:
                target_layers[arguments[0]] = held.pop()
                continue
        target_layers[arguments[0]] = layer_of(folder, layers)
    uses = []
    for name, _, command, arguments in commands:
        if command != "target_link_libraries" or arguments[0] not in target_layers:
            continue
        user = target_layers[arguments[0]]
        for item in arguments[1:]:
            if item.startswith("PkgConfig::"):
                used = item.removeprefix("PkgConfig::")
            else:
                used = target_layers.get(item)
            if used is not None and used != user:
                uses.append(Use(f"{name}: {arguments[0]} links {item}", user, used))
    return uses


def violations(root, allowed):
    """Every use outside the allowed list, and every file in no layer."""
    root = pathlib.Path(root)
    files = project_files(root)
    includes, unplaced = include_uses(root, files, allowed.keys())
    problems = [f"{name}: in no layer of {ALLOWED_LIST.name}" for name in unplaced]
    for use in includes + link_uses(root, files, allowed.keys()):
        if use.used not in allowed.get(use.user, set()):
            problems.append(f"{use.where}: {use.user} may not use {use.used}")
    return problems
