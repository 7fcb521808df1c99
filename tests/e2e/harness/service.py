"""The stand-in meeting service.

One handler behind three listeners on 127.0.0.1: HTTPS on 443 (the service's
origin, with a certificate per host name chosen by SNI), plain HTTP on 80 and
HTTPS on another port, the last two for addresses that look like the service
but are not its origin. Every request and every page report goes into one
ordered log that tests read and wait on.
"""
import dataclasses
import http.server
import json
import re
import socket
import socketserver
import ssl
import struct
import threading
import time
import urllib.parse

from . import config, pages
from .signalling import Signalling
from .waiting import TimeoutExpired, wait_until


@dataclasses.dataclass
class Entry:
    seq: int
    kind: str          # "request" or "report"
    scheme: str
    port: int
    method: str
    host: str          # the Host header without its port
    path: str
    query: str
    data: dict         # the report's JSON for reports, {} for requests
    at: float
    headers: dict = dataclasses.field(default_factory=dict)  # a request's, names in lower case

    @property
    def cookies(self):
        """The cookies a request carried, by name."""
        pairs = (part.strip().split("=", 1) for part in self.headers.get("cookie", "").split(";"))
        return {pair[0]: pair[1] for pair in pairs if len(pair) == 2}

    @property
    def params(self):
        return urllib.parse.parse_qs(self.query, keep_blank_values=True)

    @property
    def origin(self):
        default = {"https": 443, "http": 80}[self.scheme]
        port = "" if self.port == default else f":{self.port}"
        return f"{self.scheme}://{self.host}{port}"

    @property
    def url(self):
        return f"{self.origin}{self.path}" + (f"?{self.query}" if self.query else "")

    def __str__(self):
        if self.kind == "error":
            return f"#{self.seq} error   port {self.port}: {self.data.get('error')}"
        if self.kind == "connection":
            return f"#{self.seq} connect port {self.port}: {self.host}"
        if self.kind == "report":
            return f"#{self.seq} report  {self.origin} {json.dumps(self.data, ensure_ascii=False)}"
        return f"#{self.seq} {self.method:6} {self.url}"


def _matches(entry, kind, **want):
    if entry.kind != kind:
        return False
    for key, value in want.items():
        if value is None:
            continue
        actual = entry.data.get(key) if kind == "report" and key not in ("host", "scheme", "port") \
            else getattr(entry, key)
        if callable(value):
            if not value(actual):
                return False
        elif actual != value:
            return False
    return True


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VeqMeetStandIn/1"

    def log_message(self, *args):
        pass  # the service's own log replaces the console noise

    def _split(self):
        url = urllib.parse.urlsplit(self.path)
        host = self.headers.get("Host") or ""
        if not host.startswith("[") and ":" in host:
            host = host.rsplit(":", 1)[0]
        return host.lower(), url.path, url.query

    def _send(self, status, body=b"", content_type="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        if not any(name.lower() == "content-type" for name, _ in headers):
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _send_file(self, content_type, data):
        """A whole file, or the one byte range asked for (media players seek with them)."""
        m = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range") or "")
        if not m:
            self._send(200, data, content_type, (("Accept-Ranges", "bytes"),))
            return
        first = int(m.group(1))
        last = min(int(m.group(2)) if m.group(2) else len(data) - 1, len(data) - 1)
        if first > last:
            self._send(416, b"", content_type, (("Content-Range", f"bytes */{len(data)}"),))
            return
        self._send(206, data[first:last + 1], content_type,
                   (("Accept-Ranges", "bytes"), ("Content-Range", f"bytes {first}-{last}/{len(data)}")))

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        host, path, query = self._split()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if path == "/__report":
            try:
                data = json.loads(body.decode("utf-8"))
            except ValueError:
                data = {"unparsed": body.decode("utf-8", "replace")}
            self.server.service._record("report", self.server, "POST", host, path, query, data,
                                        self.headers)
            self._send(204)
            return
        self.server.service._record("request", self.server, "POST", host, path, query, {},
                                    self.headers)
        if self._signal("POST", path, query, body):
            return
        self._send(405, b"")

    def _signal(self, method, path, query, body=b""):
        """Answers a request of a call's signalling; False when it is none."""
        answer = self.server.service.calls.answer(method, path, urllib.parse.parse_qs(query), body)
        if answer is None:
            return False
        status, data = answer
        self._send(status, json.dumps(data).encode("utf-8"), "application/json")
        return True

    def do_GET(self):
        host, path, query = self._split()
        self.server.service._record("request", self.server, self.command, host, path, query, {},
                                    self.headers)
        service = self.server.service
        if self._signal(self.command, path, query):
            return
        if path in service.files:
            self._send_file(*service.files[path])
            return
        status, body, extra = service._respond(path, urllib.parse.parse_qs(query))
        extra = tuple(extra) + tuple(service.response_headers.get(path, ()))
        first = service.head_scripts.get(path)
        if first and isinstance(body, str):
            body = body.replace("<head>", f"<head><script>\n{first}\n</script>", 1)
        script = service.page_scripts.get(path)
        if script and isinstance(body, str):
            body = body.replace("</body>", f"<script>\n{script}\n</script>\n</body>")
        if isinstance(body, str):
            body = body.encode("utf-8")
        self._send(status, body, headers=extra)


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, service, port, scheme, tls_context=None):
        self.service, self.scheme = service, scheme
        super().__init__(("127.0.0.1", port), _Handler)
        if tls_context is not None:
            # The handshake happens in the request's own thread, so a client that stalls
            # or rejects the certificate never holds up the listener.
            self.socket = tls_context.wrap_socket(self.socket, server_side=True,
                                                  do_handshake_on_connect=False)

    # Open connections are kept, so that the service can close them as a real one closes idle
    # connections after its own timeout.
    def get_request(self):
        request, address = super().get_request()
        with self.service._lock:
            self.service._open.add(request)
        return request, address

    def process_request(self, request, client_address):
        fault = self.service.connection_fault if self.server_port == 443 else None
        if fault == "stall":
            # Accepted and then left alone: no handshake, no answer, until the test ends.
            with self.service._lock:
                self.service._open.discard(request)
                self.service._stalled.append(request)
                self.service._lock.notify_all()
            return
        if fault == "reset":
            # Closed at once with a reset in place of an orderly end.
            request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            with self.service._lock:
                self.service._open.discard(request)
                self.service._lock.notify_all()
            request.close()
            return
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.service._lock:
            self.service._open.discard(request)
            self.service._lock.notify_all()
        super().shutdown_request(request)

    def handle_error(self, request, client_address):
        import sys
        self.service._record("error", self, "-", "", "", "", {"error": repr(sys.exc_info()[1])})


class MeetService:
    def __init__(self, world):
        self._world = world
        self._lock = threading.Condition()
        self._log = []
        self._servers = []
        self._threads = []
        self._open = set()
        # Extra script for the page at a path, run after the page's own: lets a test
        # give one page a behaviour (reload, move on) without a page per scenario.
        self.page_scripts = {}
        # Path -> script that runs first of all, before the page's own probe in <head>.
        self.head_scripts = {}
        # Files served as they are at a path: (content type, bytes).
        self.files = {}
        # Path -> (name, value) pairs of headers added to that page's answer (Set-Cookie).
        self.response_headers = {}
        # What the service's origin (port 443) does to each new connection: None (serve it),
        # "reset" (close it with a reset at once) or "stall" (accept it and never answer).
        self.connection_fault = None
        self._stalled = []
        # Whether the service's name gets a certificate signed by an authority nobody trusts.
        self.untrusted_certificate = False
        # Rooms that carry a call (`calls.open(code)`), and the signalling that pairs their
        # participants.
        self.calls = Signalling()

    # -- life --------------------------------------------------------------------------

    def _tls_context(self):
        contexts = {}
        for host, (cert, key) in self._world.credentials.items():
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cert, key)
            contexts[host] = ctx
        default = contexts[config.MEET_HOST]

        untrusted = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        untrusted.load_cert_chain(*self._world.untrusted_credentials)

        def pick(sock, server_name, _ctx):
            # Every handshake is logged by the name asked for, so a host that must get nothing
            # shows even a request the handler would refuse unread (a line too long to read).
            self._record_connection(sock.getsockname()[1], server_name or "")
            sock.context = contexts.get(server_name, default)
            if self.untrusted_certificate and server_name == config.MEET_HOST:
                sock.context = untrusted
        default.sni_callback = pick
        return default

    def start(self):
        self._tls = self._tls_context()
        for server in (_Server(self, 443, "https", self._tls), _Server(self, 80, "http"),
                       _Server(self, config.ALT_TLS_PORT, "https", self._tls)):
            self._serve(server)
        return self

    def _serve(self, server):
        t = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                             daemon=True, name=f"service-{server.server_port}")
        t.start()
        self._servers.append(server)
        self._threads.append(t)

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers = []
        self.close_stalled()

    def close_stalled(self):
        """Closes the connections that a stall left unanswered."""
        with self._lock:
            stalled, self._stalled = self._stalled, []
        for request in stalled:
            request.close()

    def refuse_connections(self):
        """Stops listening on the service's origin, so that connecting there is refused, and
        closes the connections that are open; `serve_again` undoes it."""
        listener = next(s for s in self._servers if s.server_port == 443)
        listener.shutdown()
        listener.server_close()
        self._servers.remove(listener)
        self.close_connections()

    def serve_again(self):
        if not any(s.server_port == 443 for s in self._servers):
            self._serve(_Server(self, 443, "https", self._tls))

    def close_connections(self, timeout=30):
        """Closes every open client connection, as a service does with idle ones, and waits
        until their handlers have ended."""
        with self._lock:
            open_now = list(self._open)
        for request in open_now:
            try:
                request.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # already gone
        wait_until(lambda: not self._open, timeout, "the service's connections to close",
                   condition=self._lock)

    # -- content -----------------------------------------------------------------------

    def _respond(self, path, params):
        """Returns (status, body, extra headers) for a GET of path."""
        if path == "/favicon.ico":
            return 404, b"", ()
        if path == "/redirect":
            return 302, b"", (("Location", params.get("to", ["/"])[0]),)
        if path.startswith("/files/") and len(path) > len("/files/"):
            # A file to save, under the name the last part of the path gives (taken as sent).
            # With ?bare=1, only a type no page can be shown as, and no name.
            name = urllib.parse.unquote(path[len("/files/"):])
            headers = (("Content-Type", "application/octet-stream"),)
            if not params.get("bare"):
                headers += (("Content-Disposition",
                             f"attachment; filename*=UTF-8''{urllib.parse.quote(name)}"),)
            return 200, pages.attachment(name), headers
        if path.startswith("/meeting/") and len(path) > len("/meeting/"):
            code = urllib.parse.unquote(path[len("/meeting/"):])
            if self.calls.is_call(code):
                return 200, pages.call_room(code), ()
            return 200, pages.meeting(code), ()
        if path == pages.CALL_FRAME_PATH:
            return 200, pages.asks_for_microphone(), ()
        named = {
            "/dashboard": lambda: pages._simple("dashboard", "Dashboard", "The account page."),
            "/desktop/connect": lambda: pages._simple("connect", "Connect", "Sign-in start."),
            "/desktop/finish": lambda: pages._simple("finish", "Finish", "Sign-in done."),
            "/desktop/authorize": lambda: pages._simple("authorize", "Authorize", "Authorize."),
            "/frames": pages.frames,
            "/frame": lambda: pages._simple("frame", "Frame", "An embedded page."),
            "/popups": pages.popups,
            "/bridge": pages.bridge,
            "/links": lambda: pages.links(params.get("to", [])),
        }
        if path in named:
            return 200, named[path](), ()
        return 200, pages.generic(path), ()

    # -- the log -----------------------------------------------------------------------

    def _record(self, kind, server, method, host, path, query, data, headers=None):
        with self._lock:
            entry = Entry(len(self._log) + 1, kind, server.scheme, server.server_port, method,
                          host, path, query, data, time.monotonic(),
                          {name.lower(): value for name, value in (headers or {}).items()})
            self._log.append(entry)
            self._lock.notify_all()

    def _record_connection(self, port, host):
        with self._lock:
            entry = Entry(len(self._log) + 1, "connection", "https", port, "-", host, "", "",
                          {}, time.monotonic())
            self._log.append(entry)
            self._lock.notify_all()

    def mark(self):
        """A point in the log; pass it as `after` to look only at what came later."""
        with self._lock:
            return len(self._log)

    def entries(self):
        with self._lock:
            return list(self._log)

    def requests(self, after=0, **want):
        """Requests matching every given field (a value, or a predicate on the field)."""
        return [e for e in self.entries()[after:] if _matches(e, "request", **want)]

    def connections(self, after=0, **want):
        """TLS handshakes matching every given field (host: the name the client asked for)."""
        return [e for e in self.entries()[after:] if _matches(e, "connection", **want)]

    def reports(self, after=0, **want):
        """Page reports whose JSON has every given member (host/scheme/port: of the origin)."""
        return [e for e in self.entries()[after:] if _matches(e, "report", **want)]

    def _wait(self, find, what, timeout):
        try:
            return wait_until(lambda: (find() or [None])[0], timeout=timeout, what=what,
                              condition=self._lock)
        except TimeoutExpired as e:
            raise TimeoutExpired(f"{e}\n--- service log ---\n{self.format_log()}") from None

    def wait_request(self, after=0, timeout=60, **want):
        return self._wait(lambda: self.requests(after, **want), f"a request with {want}", timeout)

    def wait_report(self, after=0, timeout=60, **want):
        return self._wait(lambda: self.reports(after, **want), f"a page report with {want}", timeout)

    def format_log(self):
        entries = self.entries()
        return "\n".join(str(e) for e in entries) if entries else "(no requests)"
