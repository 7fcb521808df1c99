"""Installs the packages with dpkg, the way a user would, without changing the machine.

enter() re-runs the calling command line in a mount namespace of its own where /usr, /var and
/etc are overlays whose writable layer is a tmpfs. There dpkg installs the package into the
machine's real package database and runs its triggers (desktop database, icon cache); all of
it is gone when the namespace ends. Processes started from here on, the end-to-end harness's
namespaces included, inherit that view. The run needs root, like the harness.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

_STAGE = "VEQ_PKG_SANDBOX"
_OVERLAID = ("/usr", "/var", "/etc")


def _fail(message):
    sys.stderr.write(f"\nTHE PACKAGE CANNOT BE INSTALLED FOR THE TEST: {message}\n")
    sys.stderr.flush()
    os._exit(2)


def _run(*argv, timeout=300):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        _fail(f"{' '.join(argv)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def _mount_points():
    with open("/proc/self/mountinfo") as f:
        return {line.split()[4]: line.split(" - ")[1].split()[0] for line in f}


def _install(debs, scratch):
    _run("mount", "--make-rprivate", "/")
    _run("mount", "-t", "tmpfs", "-o", "mode=700", "tmpfs", str(scratch))
    for target in _OVERLAID:
        layer = scratch / target.strip("/")
        (layer / "upper").mkdir(parents=True)
        (layer / "work").mkdir()
        _run("mount", "-t", "overlay", "overlay", "-o",
             f"lowerdir={target},upperdir={layer}/upper,workdir={layer}/work", target)
    # Never let dpkg at the machine itself: go on only if every overlay is in place.
    mounted = _mount_points()
    missing = [t for t in _OVERLAID if mounted.get(t) != "overlay"]
    if missing:
        _fail(f"no overlay on {', '.join(missing)}")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    done = subprocess.run(["dpkg", "--install", *map(str, debs)], capture_output=True, text=True,
                          env=env, timeout=300)
    if done.returncode != 0:
        _fail(f"dpkg --install {' '.join(map(str, debs))} failed ({done.returncode}); missing "
              "dependencies are listed here (scripts/install-deps.sh installs them):\n"
              f"{done.stdout}{done.stderr}")
    for deb in debs:
        name = _run("dpkg-deb", "--field", str(deb), "Package").strip()
        status = _run("dpkg-query", "--show", "--showformat=${Status}", name)
        if status != "install ok installed":
            _fail(f"after dpkg --install the package {name} is '{status}'")


def enter(*debs):
    """Returns once this process runs where the packages are installed."""
    stage = os.environ.get(_STAGE)
    if stage == "installed":
        return
    if stage is not None:
        # The re-run inside the namespace: install, then carry on with the test run.
        _install([pathlib.Path(deb) for deb in debs], pathlib.Path(stage))
        os.environ[_STAGE] = "installed"
        return
    if os.geteuid() != 0:
        _fail("it must run as root (it mounts overlays and runs dpkg).")
    for deb in debs:
        if not pathlib.Path(deb).is_file():
            _fail(f"there is no package at {deb}")
    # The mount point is made out here so that it can be removed once the namespace is gone.
    scratch = tempfile.mkdtemp(prefix="veq-pkg-root-")
    try:
        sys.stdout.flush()
        sys.stderr.flush()
        status = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "--", sys.executable]
            + sys.orig_argv[1:], env=dict(os.environ, **{_STAGE: scratch})).returncode
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    os._exit(status if status >= 0 else 128 - status)
