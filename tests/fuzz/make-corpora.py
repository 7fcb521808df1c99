#!/usr/bin/python3
"""Writes the fuzzers' seed corpora (corpus/<target>/) from the cases of the unit tests.

Run again when those tables change; file names are the hash of the contents, so seeds are
never written twice.
"""
import hashlib
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
HOST = sys.argv[1] if len(sys.argv) > 1 else "meet.veq.uz"
ORIGIN = "https://" + HOST
URL_VECTORS = HERE.parent / "url" / "data" / "urltestdata.json"
LAUNCHER = "veqapp://localhost/"
ROOM_LINK = ORIGIN + "/meeting/abc-defg-hij"

# Codes and links from the room address tests, accepted and refused.
ROOM_INPUTS = [
    "abc-defg-hij", " \t abc-defg-hij\r\n", "\u00a0abc-defg-hij\u3000",
    "\u2028\u0085abc-defg-hij\u2029\u200a", "ABC-Defg-hij", "123456789", " 123456789 ",
    "12345678", "1234567890", "123-456-789", "abc_defg", "a1-", "a" * 128, ROOM_LINK,
    "  " + ROOM_LINK + "\u00a0", ROOM_LINK + "/", ROOM_LINK + "///", ROOM_LINK + "?join=1",
    ROOM_LINK + "?client=web&join=0&x=1", ROOM_LINK + "#top", ROOM_LINK + "?HOST=elsewhere",
    ORIGIN + "/meeting/123456789", "https://" + HOST + ":443/meeting/abc-defg-hij",
    "HTTPS://" + HOST.upper() + "/meeting/abc-defg-hij",
    "", "   ", "ab", "a" * 129, "-abc", "_abc", "abc def", "abc.def", "abc\u00e9def",
    "\u200babc-defg-hij", ROOM_LINK + "?host=meet.example", ROOM_LINK + "?ho%73t=x",
    ROOM_LINK + "/extra", ORIGIN + "/meeting/", ORIGIN + "/Meeting/abc-defg-hij",
    ORIGIN + "/meeting/abc%2Ddefg", "http://" + HOST + "/meeting/abc-defg-hij",
    "https://" + HOST + ":8443/meeting/abc-defg-hij", "https://user:secret@" + HOST + "/meeting/x",
    "https://meet.example.com/meeting/abc-defg-hij", HOST + "/meeting/abc-defg-hij", "abc:defg",
    "veqmeet://meeting/abc-defg-hij",
]

# Links from the router's tests.
LINKS = [
    "veqmeet://meeting/abc-defg-hij", "veqmeet://meeting/123456789",
    "veqmeet://meeting//abc-defg-hij", "veqmeet://meeting/abc-defg-hij?x=1#top",
    "veqmeet://meeting/" + ROOM_LINK, "veqmeet://meeting/abc-defg-hij/", "veqmeet://meeting",
    "veqmeet://meeting/", "veqmeet://meeting/ab", "veqmeet://signin/abc-defg-hij",
    "veqmeet://signin//123456789", "veqmeet://signin", "veqmeet://signin/a.b", "veqmeet://open",
    "veqmeet://open/anything?x=1#y", "veqmeet://auth/callback?code=1&state=2",
    "veqmeet://auth/callback", "veqmeet://auth/callback?", "veqmeet://auth/callback?a=b`c",
    "veqmeet://auth/callback/?code=1", "veqmeet://auth/Callback?code=1", "veqmeet://auth?code=1",
    "veqmeet://user:pw@meeting/abc-defg-hij", "veqmeet://meeting:1/abc-defg-hij",
    "veqmeet:meeting/abc-defg-hij", "VEQMEET://MEETING/abc-defg-hij", "https://" + HOST + "/x",
]
CURRENT = [LAUNCHER, ORIGIN + "/desktop/connect", ORIGIN + "/meeting/", ORIGIN + "/meeting",
           "https://elsewhere.example/meeting/x", "about:blank"]

# Request addresses from the asset scheme's tests.
ASSET_ADDRESSES = [
    "veqapp://localhost", LAUNCHER, LAUNCHER + "index.html", LAUNCHER + "index",
    LAUNCHER + "?join=1#top", LAUNCHER + "main.css", LAUNCHER + "main.js?x#y",
    LAUNCHER + "main.js#y?x", LAUNCHER + "main.js/", LAUNCHER + "%6Dain.js", LAUNCHER + "mark.png",
    LAUNCHER + "missing", LAUNCHER + "?/main.js", LAUNCHER + "/main.js", LAUNCHER + "MAIN.JS",
    LAUNCHER + "../main.js", LAUNCHER + "../../etc/passwd", LAUNCHER + "%2e%2e/%2E%2E/etc/passwd",
    LAUNCHER + "%2Fetc%2Fpasswd", LAUNCHER + "main.js%00.png", LAUNCHER + "%00",
    LAUNCHER + "%FF%FE", LAUNCHER + "%zz", LAUNCHER + "docs", LAUNCHER + "docs/", LAUNCHER + "help",
    LAUNCHER + "%C3%A9t%C3%A9.txt", LAUNCHER + "%C3%A9t%C3", "main.js", "/main.js", "",
]

# Policies and hash lines from the policy header's tests ("s" marks a style hash).
POLICIES = [
    "default-src 'self'; script-src 'self'", "script-src 'self'\nc\nd", "script-src https:\nc",
    "SCRIPT-SRC 'SELF'\nc", "script-src 'selfish'\nc", "default-src 'self'\nc", "\nc",
    "style-src 'self'; script-src 'self'\nsc", "script-src 'self'\nsc\nc",
    "  img-src data: ;; script-src 'self'  ;\nc", "script-src 'self'; script-src 'none'\nc",
    "default-src 'self'; connect-src veqipc:; img-src 'self' data:; style-src 'self'; "
    "script-src 'self'; object-src 'none'; base-uri 'none'\nabc+/=\nsxyz=",
]

# Argument objects from the bridge's tests; the first byte asks for "action" and "value".
BRIDGE = [
    '{"value":"123 456","action":"join","x":1}', '{"action":"join","value":"o\\u2018z"}',
    '{"action":"join"}', '{"action":"join","value":null}', '{"action":"join","value":12}',
    '{"action":["join"],"value":""}', '{"action":{},"value":""}', '["join",""]', "null", "", "{",
    '"join"', '{"action":"join","value":"a\\u0000b"}', '{"action":"\\ud800","value":""}',
    '{"action":"join","action":"browser","value":""}',
]


def write(target, items):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for item in items:
        data = item if isinstance(item, bytes) else item.encode("utf-8", "surrogatepass")
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def main():
    url_inputs = [case["input"] for case in json.loads(URL_VECTORS.read_text())
                  if isinstance(case, dict)]
    write("url_fuzz", url_inputs + ROOM_INPUTS + LINKS)
    write("room_url_fuzz", ROOM_INPUTS)
    # Byte 0 picks the shown address from the target's table, or (past it) the text after the
    # link's newline.
    write("deep_link_fuzz", [bytes([choice]) + link.encode() for link in LINKS
                             for choice in range(8)]
          + [b"\x08" + (link + "\n" + current).encode() for link in LINKS[:12] for current in CURRENT])
    write("asset_request_fuzz", ASSET_ADDRESSES)
    write("csp_fuzz", POLICIES)
    write("bridge_args_fuzz", [b"\x03" + text.encode() for text in BRIDGE]
          + [b"\x0f" + BRIDGE[0].encode()])


main()
