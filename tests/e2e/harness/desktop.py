"""A private desktop session: X server, window manager, session bus, user folders,
a recording default browser and the stand-in service, all inside the namespace.

Desktop is the X11 session; a subclass brings another display server (wayland.py) and
keeps the rest."""
import os
import pathlib
import shlex
import shutil
import subprocess
import tempfile
import textwrap

from . import config, engines, namespace
from .inhibitions import InhibitService
from .service import MeetService
from .waiting import TimeoutExpired, wait_until
from .x11 import X11, Window

PROGRAM_TITLE = "VEQ Meet"

# Added to PipeWire's own configuration: the PulseAudio protocol in the server itself (a desktop
# runs it as a second process from the pipewire-pulse package, which conflicts with a
# PulseAudio package a machine may still have) and the two devices.
_SOUND_SERVER_CONF = """\
context.modules = [
    { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:native" ] } }
]
context.objects = [
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = microphone
                 node.description = Microphone media.class = Audio/Source/Virtual
                 audio.position = [ MONO ] } }
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = speaker
                 node.description = Speaker media.class = Audio/Sink
                 audio.position = [ FL FR ] } }
]
"""


def _stop(proc, grace=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


class Program:
    """One run of the program under test, with its output kept in files."""

    def __init__(self, desktop, argv, env, name):
        self.desktop = desktop
        self.argv = argv
        self.stdout_path = desktop.root / f"{name}.stdout"
        self.stderr_path = desktop.root / f"{name}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(argv, env=env, cwd=desktop.home, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err)

    @property
    def pid(self):
        return self.proc.pid

    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def running(self):
        return self.proc.poll() is None

    def resident_kib(self):
        """The program's resident memory now (VmRSS), in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError(f"no VmRSS for {self.pid}")

    def wait_exit(self, timeout=45):
        """The exit status as subprocess gives it: negative for a signal."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutExpired(f"the program (pid {self.pid}) did not end within {timeout} s") \
                from None

    def windows(self, title=PROGRAM_TITLE):
        return [Window(self.desktop.x11, w) for w in
                self.desktop.x11.search("--all", "--pid", str(self.pid), "--name",
                                        f"^{title}$")]

    def wait_window(self, title=PROGRAM_TITLE, timeout=60):
        """The program's top-level window with that title, once it is viewable."""
        def find():
            if not self.running():
                raise AssertionError(f"the program ended with status {self.proc.returncode} "
                                     f"before showing a window; stderr:\n{self.stderr()}")
            return next((w for w in self.windows(title) if w.is_viewable()), None)
        return wait_until(find, timeout, f"a viewable window titled {title!r}")

    def stop(self):
        _stop(self.proc)


def wait_exit_of(pid, timeout=45):
    """Exit status of a process this one did not start but inherited, as the namespace's
    first process (programs started by D-Bus activation end up here)."""
    def probe():
        try:
            got, status = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:  # reaped elsewhere, or not ours: only its absence is known
            return None if os.path.exists(f"/proc/{pid}") else ("unknown",)
        return (os.waitstatus_to_exitcode(status),) if got else None
    return wait_until(probe, timeout, f"process {pid} to end")[0]


class Desktop:
    """Use as a context manager; everything it starts ends with it."""

    session_type = "x11"

    def __init__(self, name="desktop", tray_host=False, assistive_technology=True):
        self.world = namespace.world()
        self.name = name
        self.with_tray_host = tray_host
        self.with_assistive_technology = assistive_technology
        self.tray = None
        self._procs = []
        self.programs = []
        self.service = None

    # -- start and stop ------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="desktop-", dir=self.world.root))
        self.home = self.root / "home"
        self.config_home = self.home / ".config"
        self.data_home = self.home / ".local" / "share"
        self.cache_home = self.home / ".cache"
        self.runtime_dir = self.root / "runtime"
        for d in (self.home, self.config_home, self.data_home, self.cache_home, self.runtime_dir,
                  self.data_home / "applications", self.data_home / "dbus-1" / "services"):
            d.mkdir(parents=True, exist_ok=True)
            d.chmod(0o700)
        # Built from nothing, so no variable of the caller's session reaches the desktop.
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin",
            "HOME": str(self.home), "USER": "root", "LOGNAME": "root", "SHELL": "/bin/sh",
            "LANG": "C.UTF-8",
            "XDG_CONFIG_HOME": str(self.config_home), "XDG_DATA_HOME": str(self.data_home),
            "XDG_CACHE_HOME": str(self.cache_home), "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share", "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_SESSION_TYPE": self.session_type,
        }
        self.env.update(engines.harness_environment(config.ENGINE))
        self.trust_test_authority(self.home)
        # The sanitizers' own settings, read by their runtimes when a sanitized build is tested.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self._start_display()
        self._start_bus()
        self._start_window_manager()
        self._install_browser_recorder()
        if self.with_tray_host:
            self._start_tray_host()
        self.service = MeetService(self.world).start()

    def trust_test_authority(self, home, engine=config.ENGINE):
        """Makes the run's authority trusted by the engine for a user whose home is home.

        WebKitGTK reads the system's CA bundle, which the namespace has already extended.
        Chromium, and so Qt WebEngine, reads the user's NSS database ($HOME/.pki/nssdb) beside
        its built-in roots, where a person adds an authority of their own too."""
        if engine != "qt":
            return
        database = pathlib.Path(home) / ".pki" / "nssdb"
        if (database / "cert9.db").exists():
            return
        database.mkdir(parents=True, exist_ok=True, mode=0o700)
        authority = self.root / "test-authority.pem"
        authority.write_bytes(self.world.authority.pem)
        for argv in (["certutil", "-N", "-d", f"sql:{database}", "--empty-password"],
                     ["certutil", "-A", "-d", f"sql:{database}", "-n", "veq-e2e-authority",
                      "-t", "C,,", "-i", str(authority)]):
            done = subprocess.run(argv, capture_output=True, text=True, timeout=60,
                                  stdin=subprocess.DEVNULL)
            if done.returncode != 0:
                raise RuntimeError(f"{' '.join(argv)} failed: {done.stdout}{done.stderr}")

    def _spawn(self, argv, log, stdout=None, **kw):
        """Starts a helper of the session; its output goes to <root>/<log>."""
        with open(self.root / log, "wb") as out:
            proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=stdout or out, stderr=out, **kw)
        self._procs.append(proc)
        return proc

    def _start_display(self):
        self._start_x()
        self.x11 = X11(self.env)
        # Keys are pressed by xdotool, never held; on a loaded machine a release can come late
        # enough for the server to repeat the key, and a typed address gains a letter.
        self.x11.run("xset", "r", "off")

    def _start_x(self):
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{config.SCREEN_WIDTH}x{config.SCREEN_HEIGHT}x24", "-dpi", "96",
                     "-nolisten", "tcp", "-noreset"], "xvfb.log", pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as r:
            display = r.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start: " + (self.root / "xvfb.log").read_text())
        self.env["DISPLAY"] = f":{display}"

    def _start_bus(self):
        address = f"unix:path={self.runtime_dir}/bus"
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           f"--address={address}", "--print-address=1"],
                          "dbus.log", stdout=subprocess.PIPE)
        line = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not line:
            raise RuntimeError("dbus-daemon did not start: " + (self.root / "dbus.log").read_text())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = line
        if self.with_assistive_technology:
            self._enable_accessibility()

    def _enable_accessibility(self):
        """Says on the accessibility bus's launcher that assistive technology is in use, as a
        screen reader does when it starts: GTK serves its tree always, Qt only then."""
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                        "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set",
                        "org.a11y.Status", "IsEnabled", "<true>"],
                       env=self.env, check=True, capture_output=True, timeout=30)

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"], "openbox.log")
        wait_until(lambda: self.x11.root_property("_NET_SUPPORTING_WM_CHECK"), 45,
                   "openbox to manage the screen")

    def _start_tray_host(self, attempts=3):
        """The status-bar host. It sometimes dies while it starts (a D-Bus call of its own
        answered with UnknownObject); that is the test tool's fault, so it is started again."""
        from .tray import TrayHost
        self.tray = TrayHost(self.env["DBUS_SESSION_BUS_ADDRESS"])
        for attempt in range(1, attempts + 1):
            log = f"tray-{attempt}.log"
            host = self._spawn(["gtk-sni-tray-standalone", "--watcher", "--bottom", "--end",
                                "--size", "32"], log)
            wait_until(lambda: self.tray.watcher_ready() or host.poll() is not None, 45,
                       "the tray host's StatusNotifierWatcher")
            if host.poll() is None:
                return
            if attempt == attempts:
                tail = (self.root / log).read_text(errors="replace")[-3000:]
                raise RuntimeError(f"the tray host ended with status {host.returncode} "
                                   f"{attempts} times before it was ready; last:\n{tail}")

    def _install_browser_recorder(self):
        """The default browser is a script that writes down each address it is given, and the
        environment it was started with (the last start's)."""
        self.browser_log = self.root / "browser.log"
        self.browser_env = self.root / "browser.env"
        recorder = self.root / "record-browser"
        recorder.write_text(f"#!/bin/sh\nenv > {shlex.quote(str(self.browser_env))}\n"
                            f"for u; do printf '%s\\n' \"$u\" >> {shlex.quote(str(self.browser_log))}; done\n")
        recorder.chmod(0o755)
        self.install_desktop_entry("veq-e2e-browser.desktop", f"""\
            [Desktop Entry]
            Type=Application
            Name=Recording browser
            Exec={recorder} %U
            MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;
            NoDisplay=true
            """)
        (self.config_home / "mimeapps.list").write_text(textwrap.dedent("""\
            [Default Applications]
            x-scheme-handler/http=veq-e2e-browser.desktop
            x-scheme-handler/https=veq-e2e-browser.desktop
            text/html=veq-e2e-browser.desktop
            """))

    def close(self):
        for program in self.programs:
            program.stop()
        if self.service is not None:
            self.service.stop()
        if self.tray is not None:
            self.tray.close()
            self.tray = None
        for proc in reversed(self._procs):
            _stop(proc)
        self._procs = []

    def session_logs(self):
        """(name, text) of the display server's own logs, for the evidence of a failure."""
        return []

    # -- what tests use ------------------------------------------------------------------

    def start_program(self, argv=None, env=None, name=None, executable=None):
        """Starts the program under test in this desktop's session.

        env: a whole environment to use instead of the desktop's (to take pieces away).
        executable: another program to run the same way (the harness's own checks).
        """
        program_path = executable or config.PROGRAM
        if not os.access(program_path, os.X_OK):
            raise AssertionError(f"no program to test at {program_path} (build target veq-meet)")
        name = name or f"program-{len(self.programs) + 1}"
        program = Program(self, [str(program_path)] + list(argv or []),
                          dict(self.env) if env is None else env, name)
        self.programs.append(program)
        return program

    def start_sound_server(self):
        """The sound server of a GNOME desktop: PipeWire with its PulseAudio server (programs
        find it at $XDG_RUNTIME_DIR/pulse/native) and WirePlumber to link streams, with one
        microphone, a null source that records silence, and a null speaker as the defaults."""
        drop_ins = self.config_home / "pipewire" / "pipewire.conf.d"
        drop_ins.mkdir(parents=True, exist_ok=True)
        (drop_ins / "veq-e2e-sound.conf").write_text(_SOUND_SERVER_CONF)
        self._spawn(["pipewire"], "pipewire.log")
        # WirePlumber gives up at once when it finds no server to connect to.
        wait_until(lambda: (self.runtime_dir / "pipewire-0").exists(), 45, "PipeWire's socket")
        self._spawn(["wireplumber"], "wireplumber.log")

        def defaults():
            info = self.run("pactl", "info").stdout
            return ("Default Source: microphone" in info
                    and "Default Sink: speaker" in info)
        wait_until(defaults, 45, "the sound server's microphone and speaker")

    def start_inhibit_service(self, portal=True, screensaver=True):
        """A stand-in for the desktop's inhibition of screen blanking and suspend on the session
        bus (harness/inhibit_service.py): the inhibit portal, the freedesktop screen saver, or
        both. Returns what reads its log (harness/inhibitions.py)."""
        log = self.root / "inhibit-service.events"
        argv = ["/usr/bin/python3", str(pathlib.Path(__file__).with_name("inhibit_service.py")),
                "--log", str(log)]
        argv += ["--portal"] if portal else []
        argv += ["--screensaver"] if screensaver else []
        proc = self._spawn(argv, "inhibit-service.log")
        service = InhibitService(log)
        wait_until(lambda: service.ready() or proc.poll() is not None, 45,
                   "the stand-in inhibit service to own its names")
        if proc.poll() is not None:
            raise RuntimeError("the stand-in inhibit service ended: " +
                               (self.root / "inhibit-service.log").read_text(errors="replace"))
        return service

    def install_program_integration(self):
        """Installs the build's desktop entry and D-Bus service file into this session, as a
        package install would (with the MIME cache that GIO reads to find scheme handlers)."""
        entry = config.SHARE / "applications" / f"{config.APP_ID}.desktop"
        service = config.SHARE / "dbus-1" / "services" / f"{config.APP_ID}.service"
        for path in (entry, service):
            if not path.is_file():
                raise AssertionError(f"the build has no {path}")
        applications = self.data_home / "applications"
        shutil.copy(entry, applications)
        shutil.copy(service, self.data_home / "dbus-1" / "services")
        done = self.run("update-desktop-database", str(applications))
        if done.returncode != 0:
            raise RuntimeError(f"update-desktop-database failed: {done.stderr}")

    def window_of(self, title=PROGRAM_TITLE, timeout=60):
        """A viewable window with that title, whoever started its program (D-Bus activation)."""
        def find():
            for wid in self.x11.search("--all", "--name", f"^{title}$"):
                window = Window(self.x11, wid)
                if window.is_viewable():
                    return window
            return None
        return wait_until(find, timeout, f"a viewable window titled {title!r}")

    def active_window(self):
        done = self.x11.run("xdotool", "getactivewindow", check=False)
        return int(done.stdout) if done.returncode == 0 and done.stdout.strip() else None

    def install_desktop_entry(self, file_name, text):
        path = self.data_home / "applications" / file_name
        path.write_text(textwrap.dedent(text))
        return path

    def install_dbus_service(self, bus_name, exec_line):
        """A session-bus activation file; the bus picks up new files by itself."""
        path = self.data_home / "dbus-1" / "services" / f"{bus_name}.service"
        path.write_text(f"[D-BUS Service]\nName={bus_name}\nExec={exec_line}\n")
        return path

    def run(self, *argv, timeout=30, env=None):
        """Runs a command in the desktop's session (with the variables of env added) and
        returns the CompletedProcess."""
        return subprocess.run(argv, env=dict(self.env, **(env or {})), capture_output=True,
                              text=True, timeout=timeout, stdin=subprocess.DEVNULL)

    def program_bus_owner(self):
        """The process that owns the program's name on the session bus, or None."""
        done = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", config.APP_ID)
        if done.returncode != 0:
            return None
        return int(done.stdout.strip().strip("(),").split()[-1])

    def has_bus_connection(self, pid):
        """Whether the process has a connection to the session bus."""
        done = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.ListNames")
        for name in done.stdout.replace("(", "").replace(")", "").replace("[", "") \
                .replace("]", "").replace("'", "").split(","):
            name = name.strip()
            if not name.startswith(":"):
                continue
            owner = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                             "--object-path", "/org/freedesktop/DBus", "--method",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
            if owner.returncode == 0 and owner.stdout.strip().strip("(),").split()[-1] == str(pid):
                return True
        return False

    def open_uri(self, uri):
        """Opens an address as a desktop does when a link is clicked elsewhere (gio open)."""
        return self.run("gio", "open", uri)

    def browser_urls(self):
        """Addresses that reached the default browser, in order."""
        if not self.browser_log.exists():
            return []
        return self.browser_log.read_text().splitlines()

    def browser_environment(self):
        """Names of the variables in the environment the default browser last started with."""
        if not self.browser_env.exists():
            return set()
        return {line.split("=", 1)[0] for line in self.browser_env.read_text().splitlines()
                if "=" in line}

    def wait_browser_url(self, url, timeout=45):
        return wait_until(lambda: url in self.browser_urls(), timeout,
                          f"the default browser to receive {url}")

    def screenshot(self, path):
        path = pathlib.Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        return self.x11.screenshot(path)
