"""What a call's page says of its media (harness/pages.py's call room, `veqCall.stats()`),
read through an inspector, one reading a second from each end at once."""
import time

from .waiting import wait_until


def read(page):
    return page.evaluate("window.veqCall && veqCall.stats ? veqCall.stats() : null", timeout=30)


def _flowing(stats):
    return bool(stats and stats.get("video") and stats.get("audio")
                and stats["video"].get("framesDecoded") and stats["audio"].get("packetsReceived"))


def _read_when_ready(page):
    # A page found in the inspector's list while its document is still being made has no
    # context for scripts yet.
    try:
        return read(page)
    except RuntimeError as e:
        if "execution context" in str(e):
            return None
        raise


def wait_flowing(*pages, timeout=60):
    """Waits until every page decodes its peer's video and receives its audio."""
    wait_until(lambda: all(_flowing(_read_when_ready(p)) for p in pages), timeout,
               "video frames decoded and audio packets received at both ends", interval=0.5)


def readings(pages, seconds):
    """{name: [stats, ...]} for pages given as {name: inspector}: a reading of each at the
    start and after each of `seconds` seconds."""
    out = {name: [] for name in pages}
    start = time.monotonic()
    for second in range(seconds + 1):
        time.sleep(max(0.0, start + second - time.monotonic()))
        for name, page in pages.items():
            out[name].append(read(page))
    return out


def received(stats):
    """(frames decoded, audio packets received, freezes) of one reading."""
    video, audio = stats.get("video") or {}, stats.get("audio") or {}
    return (video.get("framesDecoded") or 0, audio.get("packetsReceived") or 0,
            video.get("freezeCount") or 0)


def _size(stats):
    video = stats.get("video") or {}
    return f"{video.get('width')}x{video.get('height')}"


def table(series):
    """One line per reading: frames decoded, audio packets received, freezes, picture size."""
    return "\n".join(f"{i:2d} s: frames decoded {f:5d}, audio packets {a:5d}, freezes {z}, "
                      f"{_size(s)}" for i, s in enumerate(series) for f, a, z in [received(s)])
