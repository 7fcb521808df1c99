"""`make run`, `make package` and `make test` install packages on a person's own machine; none of
them may take away a package of a standard Debian 12 GNOME desktop (its sound server above all).

Each set of scripts/install-deps.sh is simulated with `apt-get -s` against the package database
of such a desktop: the base system and the GNOME desktop task as the installer puts them in, with
their recommendations, resolved from this machine's package lists. Nothing is installed and
nothing of the machine's own apt state is written."""
import concurrent.futures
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
    """apt-get over this machine's package lists, with a package database of
    our own in place of the machine's, and their cache in folder (made once for all calls)."""

    def __init__(self, folder, status):
        folder.mkdir(exist_ok=True)
        extended = folder / "extended_states"
        extended.touch()
        self.options = ["-q", "-o", f"Dir::State::status={status}",
                        "-o", f"Dir::State::extended_states={extended}",
                        "-o", f"Dir::Cache={folder}", "-o", "Debug::NoLocking=true"]

    def simulate(self, *argv):
        """The actions apt-get would take, as (action, package) pairs: Inst, Remv, Conf..."""
        out = run("apt-get", *self.options, "-s", *argv)
        return [tuple(line.split()[:2]) for line in out.splitlines()
                if re.match(r"(Inst|Remv|Conf|Purg) ", line)]


def available_records():
    """Every package record of the machine's package lists, as {(name, version): text}, read
    through apt's own helper (the lists may be stored compressed)."""
    records = {}
    for index in run("apt-get", "indextargets", "--format", "$(FILENAME)",
                     "Created-By: Packages").split():
        for record in run("/usr/lib/apt/apt-helper", "cat-file", index).split("\n\n"):
            fields = dict(re.findall(r"^(Package|Version): (\S+)$", record, re.M))
            if len(fields) == 2:
                records.setdefault((fields["Package"], fields["Version"]), record.strip())
    return records


def gnome_desktop_status(folder):
    """Writes the dpkg status file of a fresh Debian GNOME desktop into folder; returns it."""
    records = available_records()
    base = sorted({name for (name, _), record in records.items()
                   if re.search(r"^Priority: (required|important)$", record, re.M)})
    status = folder / "gnome-desktop.status"
    status.write_text("")
    out = run("apt-get", *Apt(folder / "empty", status).options, "-s",
              "-o", "APT::Install-Recommends=true", "install", *base, *DESKTOP_TASKS)
    versions = re.findall(r"^Inst (\S+) \((\S+) ", out, re.M)
    if not versions:
        raise AssertionError("no desktop could be resolved from the package lists; "
                             "run apt-get update first")
    status.write_text("\n\n".join(
        re.sub(r"^(Package: .*)$", r"\1\nStatus: install ok installed", records[v],
               count=1, flags=re.M) for v in versions) + "\n")
    return status


class DesktopInstallsTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="veq-desktop-apt-"))
        cls.status = gnome_desktop_status(cls.folder)
        cls.apt = Apt(cls.folder / "desktop", cls.status)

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
        def removals(which):
            packages = run(str(SOURCE / "scripts" / "install-deps.sh"), "--print", which).split()
            actions = self.apt.simulate("install", "--no-install-recommends", *packages)
            return packages, [name for action, name in actions if action == "Remv"]

        self.apt.simulate("check")  # makes the cache the simulations share
        with concurrent.futures.ThreadPoolExecutor() as pool:
            outcomes = dict(zip(SETS, pool.map(removals, SETS)))
        for which, (packages, removed) in outcomes.items():
            with self.subTest(set=which):
                self.assertTrue(packages)
                self.assertEqual(removed, [])


if __name__ == "__main__":
    unittest.main()
