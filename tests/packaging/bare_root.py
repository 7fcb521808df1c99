"""A bare Debian root with the packages installed in it, and a way to run a command inside it.

mmdebstrap makes the minimal base system (variant minbase) from the Debian archive that this
machine's apt uses; the packages that `make package` made are offered to it as a repository of
their own beside the archive, and apt installs the ones asked for by name with their declared
dependencies only (no recommendations), choosing among alternatives as it does for a person (an
engine package, unless one is named). A library the program loads without declaring it is
therefore missing there, as on a person's clean system. The desktop database
(desktop-file-utils) comes after the packages, so that the purge can be seen to take the
packages' entries out of it.

Run as `bare_root.py ROOT -- COMMAND...` inside a mount namespace of its own (see command()),
this file makes ROOT the root of that namespace, with the caller's /dev, /proc, /sys and /tmp
(the test desktop's sockets and folders), its /etc/hosts, /etc/resolv.conf and CA bundle, and
runs COMMAND there.
"""
import ctypes
import os
import pathlib
import shutil
import subprocess
import sys
import time

# The root, once made, for the re-runs of the test inside the end-to-end harness's namespaces.
_STAGE = "VEQ_PKG_BARE_ROOT"
DESKTOP_DATABASE = "desktop-file-utils"
# From the caller's world into the root, each at its own path.
_BOUND_FOLDERS = ("dev", "proc", "sys", "tmp")
_BOUND_FILES = ("etc/hosts", "etc/resolv.conf", "etc/ssl/certs/ca-certificates.crt")


def _fail(message):
    sys.stderr.write(f"\nTHE BARE ROOT CANNOT BE MADE: {message}\n")
    sys.stderr.flush()
    os._exit(2)


def _os_release():
    fields = {}
    for line in pathlib.Path("/etc/os-release").read_text().splitlines():
        key, _, value = line.partition("=")
        fields[key] = value.strip('"')
    return fields


def _deb822_stanzas(text):
    stanza, key = {}, None
    for line in text.splitlines() + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if stanza:
                yield stanza
            stanza, key = {}, None
        elif line[0].isspace() and key:
            stanza[key] += " " + line.strip()
        else:
            key, _, value = line.partition(":")
            stanza[key.strip()] = value.strip()


def debian_sources(codename):
    """The machine's binary sources of this Debian release (its suite, -updates, -security),
    as one-line entries: "deb URI SUITE COMPONENT...". Sources of other projects, which would
    need keys the bare root does not have, are left out."""
    entries = []
    apt = pathlib.Path("/etc/apt")
    for path in sorted(apt.glob("sources.list.d/*.sources")):
        for stanza in _deb822_stanzas(path.read_text()):
            if stanza.get("Enabled", "yes") == "no" or "deb" not in stanza.get("Types", "").split():
                continue
            for uri in stanza.get("URIs", "").split():
                for suite in stanza.get("Suites", "").split():
                    entries.append((uri, suite, stanza.get("Components", "")))
    for path in [apt / "sources.list", *sorted(apt.glob("sources.list.d/*.list"))]:
        if not path.is_file():
            continue
        for line in path.read_text().splitlines():
            words = line.split("#")[0].split()
            if words[:1] != ["deb"]:
                continue
            words = [w for w in words[1:] if not w.startswith("[")]  # options
            if len(words) >= 3:
                entries.append((words[0], words[1], " ".join(words[2:])))
    return [f"deb {uri} {suite} {components}" for uri, suite, components in entries
            if suite == codename or suite.startswith(f"{codename}-")]


def _mounts_under(folder):
    folder = str(folder)
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    return [p for p in points if p == folder or p.startswith(folder + "/")]


def _remove(folder):
    # Never follow a mount out of the folder into the machine's own files.
    if _mounts_under(folder):
        _fail(f"something is still mounted under {folder}: {_mounts_under(folder)}")
    subprocess.run(["rm", "-rf", "--one-file-system", str(folder)], check=True)


def _repository(debs, folder):
    """A flat repository of the packages in folder, as apt reads one (an index, no signature:
    apt is told to trust it)."""
    folder.mkdir()
    for deb in debs:
        shutil.copy(deb, folder)
    index = subprocess.run(["dpkg-scanpackages", "--multiversion", "."], cwd=folder,
                           capture_output=True, text=True, timeout=300)
    if index.returncode != 0:
        _fail(f"dpkg-scanpackages failed: {index.stderr}")
    (folder / "Packages").write_text(index.stdout)


def make(debs, packages, folder):
    """Makes folder/root with the packages named installed from debs; returns (root, seconds
    taken). The logs go to folder: mmdebstrap.log, install.log (what came in with them)."""
    folder = pathlib.Path(folder)
    root = folder / "root"
    if folder.exists():
        _remove(folder)
    folder.mkdir(parents=True)
    release = _os_release()
    codename = release.get("VERSION_CODENAME")
    if release.get("ID") != "debian" or not codename:
        _fail("this machine is not Debian")
    sources = debian_sources(codename)
    if not sources:
        _fail(f"no source of Debian {codename} in /etc/apt")
    _repository(debs, folder / "repository")
    install = ("chroot \"$1\" env DEBIAN_FRONTEND=noninteractive apt-get install --yes "
               "--no-install-recommends")
    listing = "etc/apt/sources.list.d/veq-meet-test.list"
    # Only the new source is read again; the archive's lists are fresh from mmdebstrap.
    update = (f"chroot \"$1\" apt-get update -o Dir::Etc::sourcelist={listing.split('/', 2)[2]} "
              "-o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0")
    hooks = [
        f"copy-in {folder / 'repository'} /tmp",
        f"echo 'deb [trusted=yes] file:/tmp/repository ./' > \"$1\"/{listing}",
        f"{update} > {folder / 'update.log'} 2>&1",
        f"{install} {' '.join(packages)} > {folder / 'install.log'} 2>&1",
        f"rm -r \"$1\"/tmp/repository \"$1\"/{listing}",
        f"{install} {DESKTOP_DATABASE} > {folder / 'desktop-database.log'} 2>&1",
    ]
    argv = ["mmdebstrap", "--variant=minbase", "--mode=root", "--format=directory",
            "--dpkgopt=force-unsafe-io"]
    argv += [f"--customize-hook={hook}" for hook in hooks]
    argv += [codename, str(root), *sources]
    started = time.monotonic()
    with open(folder / "mmdebstrap.log", "wb") as log:
        # In a mount namespace of its own: the mounts it makes in the root end with it.
        done = subprocess.run(["unshare", "--mount", "--propagation", "private", "--", *argv],
                              stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              timeout=1800)
    if done.returncode != 0:
        logs = "".join(p.read_text(errors="replace")[-3000:] for p in
                       (folder / "mmdebstrap.log", folder / "update.log",
                        folder / "install.log") if p.exists())
        _fail(f"mmdebstrap failed ({done.returncode}):\n{logs}")
    return root, time.monotonic() - started


def prepare(debs, packages, folder):
    """The root with the packages, made once per test run: outside the harness's namespaces,
    where the archive can be reached, before the harness re-runs the test inside them."""
    if _STAGE in os.environ:
        return pathlib.Path(os.environ[_STAGE])
    if os.geteuid() != 0:
        _fail("it must run as root (mmdebstrap's root mode, chroot, mounts).")
    for deb in debs:
        if not pathlib.Path(deb).is_file():
            _fail(f"there is no package at {deb}")
    root, seconds = make(debs, packages, folder)
    sys.stderr.write(f"bare root with {' '.join(packages)} made in {seconds:.0f} s\n")
    os.environ[_STAGE] = str(root)
    return root


def command(root, *argv):
    """The command line that runs argv inside the root, with the caller's environment. With no
    fork on the way, the program runs under the process id the caller sees."""
    return ["unshare", "--mount", "--propagation", "private", "--", sys.executable,
            os.path.abspath(__file__), str(root), "--", *argv]


def remove(root):
    _remove(pathlib.Path(root).parent)


# -- inside the mount namespace ------------------------------------------------------------------

_libc = ctypes.CDLL(None, use_errno=True)
_MNT_DETACH = 2


def _mount(*argv):
    subprocess.run(["mount", *argv], check=True)


def _enter(root, argv):
    root = pathlib.Path(root).resolve()
    # pivot_root wants the new root to be a mount point.
    _mount("--rbind", str(root), str(root))
    for name in _BOUND_FOLDERS:
        _mount("--rbind", f"/{name}", str(root / name))
    _mount("-t", "tmpfs", "-o", "mode=755", "tmpfs", str(root / "run"))
    for name in _BOUND_FILES:
        if os.path.exists(f"/{name}"):
            target = root / name
            if not target.exists():  # no CA bundle without ca-certificates
                target.parent.mkdir(parents=True, exist_ok=True)
                target.touch()
            _mount("--bind", f"/{name}", str(target))
    # A real root, not a chroot: the web engine's sandbox makes namespaces, which the kernel
    # refuses to a process whose root is not its mount namespace's. pivot_root moves this
    # process's root and folder too; the machine's tree is then let go of.
    subprocess.run(["pivot_root", ".", "mnt"], cwd=root, check=True)
    os.chdir("/")
    if _libc.umount2(b"/mnt", _MNT_DETACH) != 0:
        raise OSError(ctypes.get_errno(), "umount /mnt")
    os.execvp(argv[0], argv)


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(f"usage: {sys.argv[0]} ROOT -- COMMAND...")
    _enter(sys.argv[1], sys.argv[3:])
