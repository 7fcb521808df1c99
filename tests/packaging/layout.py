"""What an installation of the program looks like, and readers for the files in it."""
import configparser
import pathlib
import struct
import subprocess
import xml.etree.ElementTree as ET
import zlib

APP_ID = "uz.veq.MeetDesktop"
COMMAND = "veq-meet"
BRIDGE_MODULE = "web-extensions/libveq-meet-bridge.so"
APP_MODULE = "libveq-meet-app.so"
SCHEME = "veqmeet"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
# The packages: what both engines share, and one package per engine holding its modules; apt
# installs the first engine of the shared package's alternatives unless told otherwise.
PACKAGE = "veq-meet"
ENGINES = ("qt", "webkit")
VIRTUAL_ENGINE = "veq-meet-engine"


def engine_package(engine):
    return f"{VIRTUAL_ENGINE}-{engine}"


def engine_modules(engine):
    """The modules an engine's package holds, relative to the program's folder: the application
    module, and for WebKitGTK the bridge's module of its web processes."""
    return [APP_MODULE] + ([BRIDGE_MODULE] if engine == "webkit" else [])


# Relative to the manual folder: English where no other language is asked for, and Uzbek.
MAN_PAGES = (f"man1/{COMMAND}.1", f"uz/man1/{COMMAND}.1")


def hardening_failures(binaries):
    """hardening-check's report of each binary that fails it, by name: the stack protector,
    fortified functions, read-only relocations bound at load, stack-clash and control-flow
    protection.

    The bridge copies memory only through the C++ library's inline string code, whose sizes are
    never known when it is compiled: fortification, which it is built with, finds no call to
    protect there, which the tool takes for missing. It is checked for everything else."""
    failures = {}
    for binary in binaries:
        relaxed = ["--nofortify"] if str(binary).endswith(BRIDGE_MODULE) else []
        done = subprocess.run(["hardening-check", *relaxed, str(binary)], capture_output=True,
                              text=True, timeout=300)
        if done.returncode != 0:
            failures[pathlib.Path(binary).name] = done.stdout + done.stderr
    return failures


def modules_beside(program):
    """The modules next to a built program, relative to its folder: it loads them from there,
    so an installation must put every one of them in the same place beside the installed one."""
    folder = pathlib.Path(program).parent
    return sorted(str(p.relative_to(folder)) for pattern in ("*.so", "web-extensions/*.so")
                  for p in folder.glob(pattern))


def expected_paths(bindir, libdir, datadir, modules):
    """Every file and symlink an installation holds, relative to its prefix."""
    private = f"{libdir}/veq-meet"
    paths = {f"{bindir}/{COMMAND}", f"{private}/{COMMAND}",
             f"{datadir}/applications/{APP_ID}.desktop",
             f"{datadir}/dbus-1/services/{APP_ID}.service",
             f"{datadir}/metainfo/{APP_ID}.metainfo.xml"}
    paths |= {f"{private}/{m}" for m in modules}
    paths |= {f"{datadir}/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}
    paths |= {f"{datadir}/man/{page}" for page in MAN_PAGES}
    return paths


def files_under(root):
    """Files and symlinks below root, as paths relative to it."""
    root = pathlib.Path(root)
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_symlink() or p.is_file()}


def read_ini(path, group):
    """One group of a desktop entry or D-Bus service file, keys case-sensitive."""
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return dict(parser[group])


def is_elf(path, kind):
    """kind: 2 for an executable, 3 for a shared object (position-independent executables are 3
    as well, so the program is checked for either)."""
    with open(path, "rb") as f:
        head = f.read(18)
    return head[:4] == b"\x7fELF" and struct.unpack_from("<H", head, 16)[0] in kind


def read_png_rgba(path):
    """(width, height, rows) of an 8-bit RGBA PNG; rows are bytes, 4 per pixel.

    Raises ValueError for any other kind of PNG: icons must keep their transparency."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}; "
                         "wanted 8-bit RGBA, not interlaced")
    raw, stride, bpp = zlib.decompress(idat), width * 4, 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def read_metainfo(path):
    return ET.parse(path).getroot()
