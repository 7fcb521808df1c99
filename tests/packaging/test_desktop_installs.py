"""`make run`, `make package` and `make test` install packages on a person's own machine; none of
them may take away a package of a standard Debian 12 GNOME desktop (its sound server above all).

Each set of scripts/install-deps.sh is simulated with `apt-get -s` against the package database
of such a desktop: the base system and the GNOME desktop task as the installer puts them in, with
their recommendations, resolved from this machine's package lists. Nothing is installed and
nothing of the machine's own apt state is written."""
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ["VEQ_PKG_SOURCE_DIR"])
SETS = ("run", "package", "test")
# What the installer's "Debian desktop environment" and "GNOME" choices install on top of the
# base system.
DESKTOP_TASKS = ("task-desktop", "task-gnome-desktop")


def run(*argv, timeout=600):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv[:12])} ... failed ({done.returncode}):\n"
                             f"{done.stdout[-3000:]}{done.stderr[-3000:]}")
    return done.stdout


class Apt:
    """apt-get and apt-cache over this machine's package lists, with a package database of
    our own in place of the machine's, and no cache files written."""

    def __init__(self, folder, status):
        extended = folder / "extended_states"
        extended.touch()
        self.options = ["-q", "-o", f"Dir::State::status={status}",
                        "-o", f"Dir::State::extended_states={extended}",
                        "-o", "Dir::Cache::pkgcache=", "-o", "Dir::Cache::srcpkgcache=",
                        "-o", "Debug::NoLocking=true"]

    def simulate(self, *argv):
        """The actions apt-get would take, as (action, package) pairs: Inst, Remv, Conf..."""
        out = run("apt-get", *self.options, "-s", *argv)
        return [tuple(line.split()[:2]) for line in out.splitlines()
                if re.match(r"(Inst|Remv|Conf|Purg) ", line)]

    def show(self, versions):
        return run("apt-cache", *self.options, "show", *versions)

    def priorities(self, wanted):
        names, package = set(), None
        for line in run("apt-cache", *self.options, "dumpavail").splitlines():
            if line.startswith("Package: "):
                package = line.split()[1]
            elif line.startswith("Priority: ") and line.split()[1] in wanted:
                names.add(package)
        return sorted(names)


def gnome_desktop_status(folder):
    """Writes the dpkg status file of a fresh Debian GNOME desktop into folder; returns it."""
    status = folder / "gnome-desktop.status"
    status.write_text("")
    empty = Apt(folder, status)
    base = empty.priorities({"required", "important"})
    # The exact versions apt would install, so that apt-cache can give their records.
    out = run("apt-get", *empty.options, "-s", "-o", "APT::Install-Recommends=true", "install",
              *base, *DESKTOP_TASKS)
    versions = re.findall(r"^Inst (\S+) \((\S+) ", out, re.M)
    if not versions:
        raise AssertionError("no desktop could be resolved from the package lists; "
                             "run apt-get update first")
    records, seen = [], set()
    for record in empty.show([f"{n}={v}" for n, v in versions]).split("\n\n"):
        fields = dict(re.findall(r"^(Package|Architecture): (\S+)$", record, re.M))
        key = (fields.get("Package"), fields.get("Architecture"))
        if None in key or key in seen:  # the same version offered by two archives
            continue
        seen.add(key)
        records.append(re.sub(r"^(Package: .*)$", r"\1\nStatus: install ok installed",
                              record.strip(), count=1, flags=re.M))
    status.write_text("\n\n".join(records) + "\n")
    return status


class DesktopInstallsTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="veq-desktop-apt-"))
        cls.status = gnome_desktop_status(cls.folder)
        cls.apt = Apt(cls.folder, cls.status)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_desktop_is_gnome_with_pipewire_for_sound(self):
        installed = set(re.findall(r"^Package: (\S+)$", self.status.read_text(), re.M))
        self.assertLessEqual({"gnome-core", "gdm3", "pipewire-audio", "wireplumber",
                              *DESKTOP_TASKS}, installed)
        self.assertNotIn("pulseaudio", installed)
        # The desktop as resolved is consistent: apt has nothing to fix in it.
        self.assertEqual(self.apt.simulate("check"), [])

    def test_no_set_takes_a_package_of_the_desktop_away(self):
        for which in SETS:
            with self.subTest(set=which):
                packages = run(str(SOURCE / "scripts" / "install-deps.sh"), "--print",
                               which).split()
                self.assertTrue(packages)
                actions = self.apt.simulate("install", "--no-install-recommends", *packages)
                self.assertEqual([name for action, name in actions if action == "Remv"], [])


if __name__ == "__main__":
    unittest.main()
