"""What a session left on disk: the files that hold a text, and the files another user can read."""
import os
import pwd
import stat
import subprocess

from . import config

# Everything a session could write to: its home and XDG folders, its runtime folder and the
# programs' output live under /tmp, beside the private /dev/shm.
SESSION_TOPS = ("/tmp", "/dev/shm")

# Run as another user: prints each file under the folder that it can open for reading.
_READ_AS_OTHER = """
import os, sys
for folder, _, files in os.walk(sys.argv[1]):
    for name in files:
        path = os.path.join(folder, name)
        try:
            with open(path, "rb"):
                print(path)
        except OSError:
            pass
"""


def files_holding(texts, tops=SESSION_TOPS):
    """The regular files under tops that hold any of the texts, as UTF-8 or as the UTF-16 that
    the engine's storage databases keep strings in; not the checkout (which may be under /tmp)
    nor the tests' own evidence."""
    forms = [form for text in texts for form in (text.encode(), text.encode("utf-16-le"))]
    skipped = {str(config.REPO), str(config.ARTIFACTS)}
    found = []
    for top in tops:
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = [d for d in subfolders if os.path.join(folder, d) not in skipped]
            for name in files:
                path = os.path.join(folder, name)
                try:
                    if not stat.S_ISREG(os.lstat(path).st_mode):  # sockets, pipes, links
                        continue
                    with open(path, "rb") as file:
                        data = file.read()
                except OSError:  # gone meanwhile
                    continue
                if any(form in data for form in forms):
                    found.append(path)
    return found


def readable_by_others(folder, user="nobody"):
    """The files under folder that another user can read, as that user finds them."""
    other = pwd.getpwnam(user)
    done = subprocess.run(["setpriv", f"--reuid={other.pw_uid}", f"--regid={other.pw_gid}",
                           "--clear-groups", "/usr/bin/python3", "-c", _READ_AS_OTHER, str(folder)],
                          capture_output=True, text=True, timeout=60, check=True)
    return done.stdout.splitlines()
