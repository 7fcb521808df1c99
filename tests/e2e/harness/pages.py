"""The stand-in service's pages.

Every page reports what it sees from an inline script at the top of <head>, so a
report shows the globals as they are before any other script of the page runs.
Reports go to /__report on the page's own origin; the pages set no CSP.
"""
import html
import json

from . import config

# Runs first on every page. JSON.stringify drops undefined, so absence is reported as null.
_PROBE = """<script>
(function () {
  var page = %(page)s;
  function send(data) {
    var body = JSON.stringify(Object.assign({page: page, href: location.href}, data));
    try {
      fetch('/__report', {method: 'POST', body: body, keepalive: true,
                          headers: {'Content-Type': 'application/json'}});
    } catch (e) {
      navigator.sendBeacon('/__report', body);
    }
  }
  window.veqReport = send;
  var marker = null;
  try { marker = window.veqDesktop === undefined ? null : JSON.stringify(window.veqDesktop); }
  catch (e) { marker = 'unserialisable: ' + e; }
  send({event: 'load', origin: location.origin, frame: window.top !== window,
        tag: new URLSearchParams(location.search).get('tag'),
        veqDesktopType: typeof window.veqDesktop, veqDesktop: marker,
        bridgeType: typeof window.veqBridge});
})();
</script>"""


# Every page's background, #f4f7ec: seeing it means a page of the service is on show.
SERVICE_BACKGROUND = (0xf4, 0xf7, 0xec)


def _document(page, title, body, script=""):
    probe = _PROBE % {"page": json.dumps(page)}
    tail = f"<script>\n{script}\n</script>" if script else ""
    return (f"<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n{probe}\n"
            f"<title>{html.escape(title)}</title>\n"
            "<style>body{font:16px sans-serif;margin:0;padding:24px;background:#f4f7ec}"
            "h1{color:#1c5d2a}.big{display:block;position:fixed;top:0;bottom:0;width:50%;"
            "font-size:28px;padding:40px}</style>\n"
            f"</head><body>\n{body}\n{tail}\n</body></html>\n")


def _simple(page, title, text):
    return _document(page, title, f"<h1>{html.escape(title)}</h1><p>{html.escape(text)}</p>")


def meeting(code):
    return _simple("meeting", f"Meeting {code}", "A stand-in meeting room.")


def frames():
    """A service page that embeds pages of several origins, one iframe each."""
    sources = {
        "same": f"https://{config.MEET_HOST}/frame?tag=same",
        "port": f"https://{config.MEET_HOST}:{config.ALT_TLS_PORT}/frame?tag=port",
        "http": f"http://{config.MEET_HOST}/frame?tag=http",
        "foreign": f"https://{config.FOREIGN_HOST}/frame?tag=foreign",
    }
    body = "<h1>Frames</h1>" + "".join(
        f'<iframe id="{tag}" src="{html.escape(src)}" width="400" height="120"></iframe>'
        for tag, src in sources.items())
    # The load event waits for every frame, so when this report is sent each frame that was
    # going to load has already been requested from the service.
    script = "window.addEventListener('load', function () { veqReport({event: 'frames-done'}); });"
    return _document("frames", "Frames", body, script)


def popups():
    """Two halves of the page: left a target=_blank link, right a window.open button.

    Halves of the viewport so a test can click them without knowing the layout.
    """
    target = f"https://{config.MEET_HOST}/meeting/popup-target?tag=blank"
    opened = f"https://{config.MEET_HOST}/meeting/popup-opened?tag=open"
    body = (f'<a class="big" style="left:0;background:#dde8ff" id="blank" target="_blank" '
            f'href="{html.escape(target)}">target=_blank link</a>'
            '<button class="big" style="left:50%;background:#ffe3d6;border:0" id="open">'
            'window.open</button>')
    script = f"""
document.getElementById('open').addEventListener('click', function () {{
  var w = null, error = null;
  try {{ w = window.open({json.dumps(opened)}, '_blank'); }} catch (e) {{ error = String(e); }}
  veqReport({{event: 'window.open', gotWindow: w !== null && w !== undefined, error: error}});
}});
document.getElementById('blank').addEventListener('click', function () {{
  veqReport({{event: 'blank-click'}});
}});
var w = null, error = null;
try {{ w = window.open({json.dumps(opened + '-auto')}); }} catch (e) {{ error = String(e); }}
veqReport({{event: 'window.open-on-load', gotWindow: w !== null && w !== undefined, error: error}});
"""
    return _document("popups", "Popups", body, script)


def bridge():
    """Tries the shell's command from a service page and reports how it ended."""
    script = """
function outcome(kind, value) {
  veqReport({event: 'bridge', outcome: kind,
             value: typeof value === 'string' ? value : (value === undefined ? null : String(value)),
             valueType: typeof value});
}
try {
  if (typeof veqBridge === 'undefined') {
    outcome('no-bridge');
  } else {
    Promise.resolve(veqBridge.invoke('open_meet', {action: 'join', value: 'abc-defg-hij'}))
      .then(function (v) { outcome('resolved', v); }, function (e) { outcome('rejected', e); });
  }
} catch (e) {
  outcome('threw', String(e));
}
"""
    return _document("bridge", "Bridge", "<h1>Bridge</h1>", script)


def links(targets):
    """A list of big links, one per line, each tagged with its index."""
    items = "".join(f'<li><a id="l{i}" href="{html.escape(t)}">{html.escape(t)}</a></li>'
                    for i, t in enumerate(targets))
    return _document("links", "Links", f"<h1>Links</h1><ol style=\"font-size:22px\">{items}</ol>")


def generic(path):
    return _simple("generic", f"Page {path}", "A stand-in service page.")


def attachment(name):
    """The bytes of the file /files/<name>: a text line, then every byte value, many times."""
    return f"VEQ file {name}\n".encode("utf-8") + bytes(range(256)) * 256


# A room that carries a call (harness/signalling.py pairs its participants): the camera and the
# microphone at 640x480 and 30 frames/s, sent to the other participant, whose picture is shown.
# Its state for the harness's readings is window.veqCall: stats() gives what getStats says of
# the media both ways, addForeignFrames() puts frames of other origins in the room that ask
# for the microphone. Its "leave" button sends the window back to where it came from.
_CALL = """
(async function () {
  var room = %(room)s, call = window.veqCall = {};
  if (typeof RTCPeerConnection !== 'function') {
    veqReport({event: 'call', state: 'no-webrtc'});
    return;
  }
  document.getElementById('leave').addEventListener('click', function () { history.back(); });
  var stream;
  try {
    stream = await navigator.mediaDevices.getUserMedia(
        {audio: true, video: {width: 640, height: 480, frameRate: 30}});
  } catch (e) {
    veqReport({event: 'call', state: 'no-media', error: e.name});
    return;
  }
  document.getElementById('self').srcObject = stream;
  var base = '/signal/' + encodeURIComponent(room);
  var me = await (await fetch(base + '/join', {method: 'POST', body: '{}'})).json();
  var pc = new RTCPeerConnection();
  stream.getTracks().forEach(function (t) { pc.addTrack(t, stream); });
  // One message after another: the service must hand them on in the order they were made.
  var sending = Promise.resolve();
  function send(message) {
    sending = sending.then(function () {
      return fetch(base + '/send?peer=' + me.peer, {method: 'POST', body: JSON.stringify(message)});
    });
  }
  pc.ontrack = function (e) { document.getElementById('peer').srcObject = e.streams[0]; };
  pc.onicecandidate = function (e) { if (e.candidate) send({type: 'candidate', candidate: e.candidate.toJSON()}); };
  pc.onconnectionstatechange = function () {
    veqReport({event: 'call', state: pc.connectionState, peer: me.peer});
  };
  (async function receive() {
    for (;;) {
      var messages = await (await fetch(base + '/poll?peer=' + me.peer)).json();
      for (var m of messages) {
        if (m.type === 'offer') {
          await pc.setRemoteDescription(m);
          var answer = await pc.createAnswer();
          await pc.setLocalDescription(answer);
          send({type: 'answer', sdp: answer.sdp});
        } else if (m.type === 'answer') {
          await pc.setRemoteDescription(m);
        } else if (m.type === 'candidate') {
          await pc.addIceCandidate(m.candidate);
        }
      }
    }
  })();
  if (me.offer) {
    var offer = await pc.createOffer();
    await pc.setLocalDescription(offer);
    send({type: 'offer', sdp: offer.sdp});
  }
  call.stats = async function () {
    var out = {connection: pc.connectionState,
               tracks: stream.getTracks().map(function (t) { return t.kind + ':' + t.readyState; })};
    (await pc.getStats()).forEach(function (s) {
      if (s.type === 'inbound-rtp' && s.kind === 'video') {
        out.video = {framesDecoded: s.framesDecoded, freezeCount: s.freezeCount,
                     packetsReceived: s.packetsReceived, width: s.frameWidth,
                     height: s.frameHeight, fps: s.framesPerSecond};
      } else if (s.type === 'inbound-rtp' && s.kind === 'audio') {
        out.audio = {packetsReceived: s.packetsReceived};
      } else if (s.type === 'outbound-rtp' && s.kind === 'video') {
        out.sent = {framesEncoded: s.framesEncoded, width: s.frameWidth, height: s.frameHeight};
      }
    });
    return out;
  };
  // Frames of other origins, allowed the microphone by the page: a site's, and a sandboxed
  // document of its own whose origin is no site's. Each says how its ask ended.
  addEventListener('message', function (e) {
    if (e.data && e.data.frameMicrophone) {
      veqReport({event: 'frame-microphone', frame: e.origin, outcome: e.data.frameMicrophone,
                 error: e.data.error || null});
    }
  });
  call.addForeignFrames = function () {
    [{src: %(frame)s}, {sandbox: 'allow-scripts', srcdoc: %(frame_document)s}].forEach(function (what) {
      var frame = document.createElement('iframe');
      Object.assign(frame, what);
      frame.allow = 'microphone; camera';
      frame.width = 300; frame.height = 60;
      document.body.appendChild(frame);
    });
  };
  veqReport({event: 'call', state: 'joined', peer: me.peer, offers: me.offer});
})();
"""

# A frame of another origin in a call: it asks for the microphone and tells its page how that
# ended.
_ASKS_FOR_MICROPHONE = """
function tell(outcome, error) { parent.postMessage({frameMicrophone: outcome, error: error}, '*'); }
try {
  navigator.mediaDevices.getUserMedia({audio: true}).then(function (stream) {
    stream.getTracks().forEach(function (t) { t.stop(); });
    tell('granted');
  }, function (e) { tell('refused', e.name); });
} catch (e) {
  tell('threw', String(e));
}
"""

CALL_FRAME_PATH = "/call/asks-for-microphone"


def call_room(code):
    frame = f"https://{config.FOREIGN_HOST}{CALL_FRAME_PATH}"
    body = (f"<h1>Meeting {html.escape(code)} "
            '<button id="leave" style="font-size:22px">Leave</button></h1>'
            '<div style="display:flex;gap:12px;align-items:flex-start">'
            '<video id="peer" autoplay playsinline muted width="480" height="360" '
            'style="background:#000"></video>'
            '<video id="self" autoplay playsinline muted width="240" height="180" '
            'style="background:#000"></video></div>')
    frame_document = f"<script>{_ASKS_FOR_MICROPHONE}</script>"
    return _document("call", f"Meeting {code}", body,
                     _CALL % {"room": json.dumps(code), "frame": json.dumps(frame),
                              # (no "</script>" may end the page's own script early)
                              "frame_document": json.dumps(frame_document).replace("</", "<\\/")})


def asks_for_microphone():
    return _document("asks-for-microphone", "Frame", "<p>A frame of another site.</p>",
                     _ASKS_FOR_MICROPHONE)
