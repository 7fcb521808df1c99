"""A veqmeet: link handed to the running copy on the session bus, to the room's request, for
each build."""
import socket
import ssl
import time

from measuring import bench_desktop, engine_environment, log, stop_program
from scenario import Figure, Goal, Paragraph, Row, Scenario, Section, Table, median
from settings import ENGINE_NAMES

BUS_NAME, BUS_PATH = "uz.veq.MeetDesktop", "/uz/veq/MeetDesktop"
ROOM_LINK, ROOM_PATH = "veqmeet://meeting/abc-defg-hij", "/meeting/abc-defg-hij"


def _service_floor(host, tls):
    """What any client pays the stand-in service for a room request on a fresh connection:
    TCP connect, TLS handshake and the request to the first byte of the answer, in ms, from a
    client whose trust store is already loaded (curl's own start, reading the whole store,
    would be counted otherwise)."""
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", 443), timeout=30) as raw:
        with tls.wrap_socket(raw, server_hostname=host) as conn:
            conn.sendall(f"GET /bench/floor HTTP/1.1\r\nHost: {host}\r\n"
                         "Connection: close\r\n\r\n".encode())
            if not conn.recv(1):
                raise RuntimeError("the stand-in service closed the connection unanswered")
    return (time.perf_counter() - start) * 1000


def run(settings, results):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    from harness import config, roads, session_bus

    labels = {engine: ENGINE_NAMES[engine] for engine in settings.builds}
    latencies, replies, floors = ({label: [] for label in labels.values()} for _ in range(3))
    tls = ssl.create_default_context()  # the system store, with the run's own authority in it
    with bench_desktop("bench-link") as desktop:
        desktop.install_program_integration()
        for engine in settings.builds:
            desktop.trust_test_authority(desktop.home, engine)
        bus = session_bus.connect(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        try:
            for i, engine in ((i, e) for i in range(settings.runs + (0 if settings.smoke else 1))
                              for e in settings.builds):
                label = labels[engine]
                program = desktop.start_program(
                    name=f"link-{engine}-{i}", executable=settings.program_of(engine),
                    env=dict(desktop.env, **engine_environment(engine)))
                try:
                    roads.wait_launcher(program.wait_window())
                    time.sleep(1)
                    mark = desktop.service.mark()
                    start = time.monotonic()  # the service stamps its log with the same clock
                    bus.call_sync(BUS_NAME, BUS_PATH, "org.freedesktop.Application", "Open",
                                  GLib.Variant("(asa{sv})", ([ROOM_LINK], {})), None,
                                  Gio.DBusCallFlags.NONE, 10000, None)
                    replied = time.monotonic()
                    request = desktop.service.wait_request(after=mark, path=ROOM_PATH, timeout=30)
                    if i == 0 and not settings.smoke:
                        continue
                    latencies[label].append((request.at - start) * 1000)
                    replies[label].append((replied - start) * 1000)
                    floors[label].append(_service_floor(config.MEET_HOST, tls))
                    log(f"link {label} {i}: {latencies[label][-1]:.1f} ms (Open replied after "
                        f"{replies[label][-1]:.1f} ms; a fresh TLS request "
                        f"{floors[label][-1]:.1f} ms)")
                finally:
                    stop_program(program)
        finally:
            bus.close_sync(None)
    results["link_ms"] = latencies
    results["link_reply_ms"] = replies
    results["link_service_floor_ms"] = floors


def _blocks(settings, results):
    rows = []
    for label, latencies in results["link_ms"].items():
        floors = results["link_service_floor_ms"][label]
        rows += [Row(f"{label}: link to request", latencies, "ms"),
                 Row(f"{label}: (the Open call's reply)", results["link_reply_ms"][label], "ms"),
                 Row(f"{label}: stand-in service floor, fresh TLS connection to first byte",
                     floors, "ms"),
                 Row(f"{label}: link minus that floor, pair by pair",
                     [a - b for a, b in zip(latencies, floors)], "ms")]
    return [Paragraph("org.freedesktop.Application.Open on the session bus to the room's "
                      "request at the stand-in service (one clock, one process)."), Table(rows)]


SCENARIO = Scenario(
    name="link",
    measures="a room link opened on the session bus (org.freedesktop.Application.Open) to the "
             "room's request at the stand-in service, for each build",
    figures=(Figure("link_ms", "ms", "the Open call to the room's request at the service"),
             Figure("link_reply_ms", "ms", "the Open call to its reply"),
             Figure("link_service_floor_ms", "ms",
                    "a fresh TLS connection to the service's first byte")),
    sections=(Section("Link latency", _blocks),),
    goals=tuple(Goal(f"link: {label}, median ms (under 50)",
                     lambda r, label=label: median(r["link_ms"].get(label, [])), 50,
                     when=lambda r, label=label: label in r["link_ms"])
                for label in ENGINE_NAMES.values()),
    run=run,
)
