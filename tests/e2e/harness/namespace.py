"""A private world for one test process.

The process re-executes itself under unshare(1) in new network, mount and pid
namespaces. Inside, only loopback exists (the default route included), /etc/hosts sends the service's host
names to 127.0.0.1, the system CA bundle trusts a CA made for this run, and
/tmp and /dev/shm are private. When the process ends the kernel ends every
process left in the pid namespace, so nothing outlives a run.
"""
import os
import pathlib
import subprocess
import sys

from . import config
from .pki import TestAuthority

_MARK = "VEQ_E2E_NAMESPACE"
_CA_BUNDLE = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")
_UNSHARE = ["unshare", "--net", "--mount", "--pid", "--fork", "--kill-child", "--mount-proc"]
# An address that is not loopback: resolvers asked with AI_ADDRCONFIG answer only
# when some non-loopback address is configured.
_NON_LOOPBACK_ADDRESS = "192.0.2.1/32"


class NamespaceError(RuntimeError):
    pass


class World:
    """What the namespace set-up made: the CA and the server credentials signed by it."""

    def __init__(self, root):
        self.root = root
        self.authority = TestAuthority()
        self.credentials = {}
        for host in (config.MEET_HOST, config.FOREIGN_HOST):
            cert, key = self.authority.issue([host])
            cert_path, key_path = root / f"{host}.crt", root / f"{host}.key"
            cert_path.write_bytes(cert + self.authority.pem)
            key_path.write_bytes(key)
            key_path.chmod(0o600)
            self.credentials[host] = (cert_path, key_path)
        # The service's name signed by an authority that nothing trusts.
        cert, key = TestAuthority().issue([config.MEET_HOST])
        cert_path, key_path = root / "untrusted.crt", root / "untrusted.key"
        cert_path.write_bytes(cert)
        key_path.write_bytes(key)
        key_path.chmod(0o600)
        self.untrusted_credentials = (cert_path, key_path)

    def resolve(self, *names):
        """From now on only these names (and localhost) resolve, to 127.0.0.1: /etc/hosts is
        written anew in place, and the resolver reads it on every lookup."""
        (self.root / "etc" / "hosts").write_text(_hosts_file(names))


_world = None


def _fail(message):
    sys.stderr.write(f"\nEND-TO-END TESTS CANNOT RUN: {message}\n"
                     "They need root and a kernel that allows new network, mount and pid "
                     "namespaces (unshare). They are not skipped: this run fails.\n")
    sys.stderr.flush()
    os._exit(2)


def _run(*argv):
    done = subprocess.run(argv, capture_output=True, text=True)
    if done.returncode != 0:
        raise NamespaceError(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.strip()}")


# The names that resolve, to the stand-in service.
SERVICE_NAMES = (config.MEET_HOST, config.FOREIGN_HOST)


def _hosts_file(names):
    text = "127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n"
    return text + (f"127.0.0.1 {' '.join(names)}\n" if names else "")


def _bind_file(content, target, scratch):
    scratch.write_bytes(content)
    scratch.chmod(0o644)
    _run("mount", "--bind", str(scratch), str(target))


def _folders_to_keep_under_tmp():
    """The top folders under /tmp that hold what the run reads or writes: the source tree,
    the program, the artefacts, the working folder. A checkout can live there, and the
    private /tmp would otherwise hide it."""
    tmp = pathlib.Path("/tmp")
    paths = [pathlib.Path(__file__), config.PROGRAM, config.SHARE, config.ARTIFACTS,
             pathlib.Path.cwd()]
    kept = set()
    for path in paths:
        parts = path.resolve().parts
        if len(parts) > 2 and pathlib.Path(*parts[:2]) == tmp:
            kept.add(tmp / parts[2])
    return sorted(kept)


def _private_tmp():
    # Open the kept folders before /tmp is covered, then bind them back at their own paths.
    kept = []
    for folder in _folders_to_keep_under_tmp():
        folder.mkdir(parents=True, exist_ok=True)
        kept.append((folder, os.open(folder, os.O_PATH | os.O_DIRECTORY)))
    _run("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp")
    for folder, fd in kept:
        folder.mkdir(parents=True, exist_ok=True)
        # No canonicalising: the kernel must follow the descriptor, not the name it shows.
        _run("mount", "--no-canonicalize", "--bind", f"/proc/{os.getpid()}/fd/{fd}", str(folder))
        os.close(fd)


def _build_world():
    _run("mount", "--make-rprivate", "/")
    _run("ip", "link", "set", "lo", "up")
    # Chromium's engine counts a machine online only with an interface other than loopback up
    # and running: a pair of virtual ends, both in here, carries the non-loopback address.
    _run("ip", "link", "add", "veq0", "type", "veth", "peer", "name", "veq1")
    _run("ip", "link", "set", "veq0", "up")
    _run("ip", "link", "set", "veq1", "up")
    _run("ip", "addr", "add", _NON_LOOPBACK_ADDRESS, "dev", "veq0")
    # Programs ask GLib's network monitor whether they are online (WebKit's navigator.onLine
    # among them), and it says yes only with a default route. Through loopback, a packet to
    # any other address comes back in and is dropped: the namespace has no way out.
    _run("ip", "route", "add", "default", "dev", "lo")
    _private_tmp()
    _run("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/dev/shm")
    # X servers write their compiled keymaps here under the display's number; every namespace
    # numbers its displays from the start, so a shared folder lets parallel runs spoil each
    # other's keymap ("XKB: Failed to compile keymap").
    if pathlib.Path("/var/lib/xkb").is_dir():
        _run("mount", "-t", "tmpfs", "-o", "mode=755", "tmpfs", "/var/lib/xkb")
    # No way to the machine's system bus either: its socket lives in this folder.
    if pathlib.Path("/run/dbus").is_dir():
        _run("mount", "-t", "tmpfs", "-o", "mode=755", "tmpfs", "/run/dbus")
    root = pathlib.Path("/tmp/veq-e2e")
    (root / "etc").mkdir(parents=True)
    world = World(root)
    _bind_file(_hosts_file(SERVICE_NAMES).encode(), "/etc/hosts", root / "etc" / "hosts")
    # Nothing listens on loopback port 53, so any name outside the hosts file fails at once.
    _bind_file(b"nameserver 127.0.0.1\noptions timeout:1 attempts:1\n", "/etc/resolv.conf",
               root / "etc" / "resolv.conf")
    _bind_file(_CA_BUNDLE.read_bytes() + b"\n" + world.authority.pem, _CA_BUNDLE,
               root / "etc" / "ca-certificates.crt")
    return world


def world():
    """Enters the private world if this process is not in it yet, and returns it.

    Outside, this re-runs the whole command line under unshare and exits with its status.
    """
    global _world
    if _world is not None:
        return _world
    if os.environ.get(_MARK) == str(os.getpid()):
        try:
            _world = _build_world()
        except (NamespaceError, OSError) as e:
            _fail(f"setting up the private network namespace failed: {e}")
        return _world
    if os.geteuid() != 0:
        _fail("they must run as root (they create network and mount namespaces).")
    probe = subprocess.run(_UNSHARE + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        _fail(f"unshare refused: {probe.stderr.strip() or probe.returncode}")
    sys.stdout.flush()
    sys.stderr.flush()
    # With --fork the re-run is pid 1 of its pid namespace; the mark names that pid so
    # a child process started with this environment does not mistake itself for it.
    env = dict(os.environ, **{_MARK: "1"})
    status = subprocess.run(_UNSHARE + ["--", sys.executable] + sys.orig_argv[1:], env=env).returncode
    os._exit(status if status >= 0 else 128 - status)
