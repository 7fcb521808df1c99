"""The harness itself: a broken namespace, service or default browser would make every
scenario fail for the wrong reason, so these say which part of the harness is at fault."""
import socket
import ssl
import unittest
import urllib.request

from harness import DesktopTestCase, config

# The engine under test without the program: WebKitGTK's own demo browser, or the least Qt
# WebEngine program (the benchmarks' floor, built beside the program).
BARE_ENGINE = {"webkit": "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
               "qt": str(config.PROGRAM.parent / "bench" / "veq-bench-qt-floor")}[config.ENGINE]


class IsolationTest(DesktopTestCase):
    def test_only_loopback_and_a_link_to_itself_exist(self):
        links = self.desktop.run("ip", "-o", "link", "show").stdout.splitlines()
        self.assertEqual([line.split(":")[1].strip() for line in links],
                         ["lo", "veq1@veq0", "veq0@veq1"])
        # The one default route leads back into loopback.
        self.assertEqual(self.desktop.run("ip", "route", "show", "default").stdout.split(),
                         ["default", "dev", "lo", "scope", "link"])

    def test_names_outside_the_hosts_file_do_not_resolve(self):
        with self.assertRaises(socket.gaierror):
            socket.getaddrinfo("example.com", 443)

    def test_service_names_resolve_to_loopback_with_addrconfig(self):
        for host in (config.MEET_HOST, config.FOREIGN_HOST):
            with self.subTest(host=host):
                found = socket.getaddrinfo(host, 443, socket.AF_UNSPEC, socket.SOCK_STREAM, 0,
                                           socket.AI_ADDRCONFIG)
                self.assertIn("127.0.0.1", {f[4][0] for f in found})


class ServiceTest(DesktopTestCase):
    # (address, scheme, port, host) the service must log for it
    CASES = [
        (f"https://{config.MEET_HOST}/dashboard?a=1", "https", 443, config.MEET_HOST),
        (f"https://{config.FOREIGN_HOST}/anything", "https", 443, config.FOREIGN_HOST),
        (f"https://{config.MEET_HOST}:{config.ALT_TLS_PORT}/meeting/x", "https",
         config.ALT_TLS_PORT, config.MEET_HOST),
        (f"http://{config.MEET_HOST}/desktop/connect", "http", 80, config.MEET_HOST),
    ]

    def test_each_address_answers_with_a_verified_certificate_and_is_logged(self):
        # The default context verifies against the system bundle, which must now hold the test CA.
        context = ssl.create_default_context()
        for url, scheme, port, host in self.CASES:
            with self.subTest(url=url):
                mark = self.service.mark()
                with urllib.request.urlopen(url, context=context, timeout=10) as response:
                    self.assertEqual(response.status, 200)
                    self.assertIn(b"veqReport", response.read())
                path, _, query = url.split("/", 3)[3].partition("?")
                entry = self.service.wait_request(after=mark, path="/" + path, timeout=5)
                self.assertEqual((entry.scheme, entry.port, entry.host, entry.query),
                                 (scheme, port, host, query))

    def test_certificate_names_the_requested_host(self):
        context = ssl.create_default_context()
        for host in (config.MEET_HOST, config.FOREIGN_HOST):
            with self.subTest(host=host), socket.create_connection((host, 443), timeout=10) as raw, \
                    context.wrap_socket(raw, server_hostname=host) as tls:
                names = [v for k, v in tls.getpeercert()["subjectAltName"] if k == "DNS"]
                self.assertEqual(names, [host])

    def test_redirect_sends_the_client_on(self):
        target = f"https://{config.MEET_HOST}:{config.ALT_TLS_PORT}/landed"
        with urllib.request.urlopen(f"https://{config.MEET_HOST}/redirect?to={target}",
                                    timeout=10) as response:
            self.assertEqual(response.url, target)


class DefaultBrowserTest(DesktopTestCase):
    def test_gio_hands_web_addresses_to_the_recorder(self):
        for url in ("https://example.org/a?b=c#d", "http://example.org/"):
            with self.subTest(url=url):
                done = self.desktop.open_uri(url)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.desktop.wait_browser_url(url)


class WebEngineTest(DesktopTestCase):
    """The web engine the program embeds, without the program."""

    def test_engine_trusts_the_service_and_runs_page_scripts(self):
        browser = self.desktop.start_program([f"https://{config.MEET_HOST}/frames"],
                                             executable=BARE_ENGINE)
        top = self.service.wait_report(page="frames", timeout=60)
        self.assertEqual((top.data["origin"], top.data["frame"]),
                         (f"https://{config.MEET_HOST}", False))
        for tag in ("same", "port", "foreign"):
            with self.subTest(frame=tag):
                report = self.service.wait_report(page="frame", tag=tag)
                self.assertTrue(report.data["frame"])
        browser.wait_window(title={"webkit": "Frames", "qt": "floor"}[config.ENGINE])
        self.screenshot("bare-engine")


if __name__ == "__main__":
    unittest.main()
