#pragma once

namespace veq::qt {

// The host of the bridge's scheme that takes the capture script's reports.
inline constexpr const char* CAPTURE_REPORT_HOST = "capture";

// Installed in every main-frame document before any script of the page runs. This engine tells
// the program when a page is granted a device but not when the page lets it go, so the script
// tells it what the document holds: each time one of its calls for the camera or the microphone
// starts or ends and each time one of the tracks they gave (or a copy of one) is stopped or
// ends, it reports whether any of them still holds a camera or a microphone (a call still
// waiting counts for both). Each report names the document by the time it began
// (performance.timeOrigin, later for each new document) and numbers the document's reports in
// order, so the program takes the newest document's newest word. The program trusts a report
// only for a device it has granted to the page's origin: a report can let go of capture and
// never start it; a page that steps around the script (its tracks from another frame's API)
// only keeps the screen on longer.
inline constexpr const char* CAPTURE_SCRIPT = R"JS((function () {
  'use strict';
  if (typeof MediaDevices !== 'function' || typeof MediaStreamTrack !== 'function') return;
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const describe = Object.getOwnPropertyDescriptor;
  const Request = XMLHttpRequest;
  const open = Request.prototype.open;
  const send = Request.prototype.send;
  const listen = EventTarget.prototype.addEventListener;
  const then = Promise.prototype.then;
  const push = Array.prototype.push;
  const splice = Array.prototype.splice;
  const devices = MediaDevices.prototype;
  const trackPrototype = MediaStreamTrack.prototype;
  const streamPrototype = MediaStream.prototype;
  const askForMedia = devices.getUserMedia;
  const stopTrack = trackPrototype.stop;
  const cloneTrack = trackPrototype.clone;
  const cloneStream = streamPrototype.clone;
  const getTracks = streamPrototype.getTracks;
  const kindOf = describe(trackPrototype, 'kind').get;
  const stateOf = describe(trackPrototype, 'readyState').get;
  const documentTime = performance.timeOrigin;
  const tracks = [];
  let waiting = 0;
  let sequence = 0;
  const tell = () => {
    let camera = waiting > 0;
    let microphone = waiting > 0;
    for (let i = tracks.length - 1; i >= 0; --i) {
      if (apply(stateOf, tracks[i], []) !== 'live') {
        apply(splice, tracks, [i, 1]);
      } else if (apply(kindOf, tracks[i], []) === 'video') {
        camera = true;
      } else {
        microphone = true;
      }
    }
    const request = new Request();
    apply(open, request, ['POST', 'veqipc://capture/?t=' + documentTime + '&s=' + (++sequence) +
        '&c=' + (camera ? 1 : 0) + '&m=' + (microphone ? 1 : 0)]);
    apply(send, request, []);
  };
  const watched = (track) => {
    for (let i = 0; i < tracks.length; ++i) if (tracks[i] === track) return true;
    return false;
  };
  const watch = (track) => {
    if (watched(track)) return;
    apply(push, tracks, [track]);
    apply(listen, track, ['ended', tell]);
  };
  const replace = (prototype, name, method) => {
    const old = describe(prototype, name);
    define(prototype, name, {value: method, writable: old.writable,
                             enumerable: old.enumerable, configurable: old.configurable});
  };
  replace(devices, 'getUserMedia', function getUserMedia(constraints) {
    ++waiting;
    tell();
    let pending;
    try {
      pending = apply(askForMedia, this, [constraints]);
    } catch (error) {
      --waiting;
      tell();
      throw error;
    }
    apply(then, pending, [(stream) => {
      const given = apply(getTracks, stream, []);
      for (let i = 0; i < given.length; ++i) watch(given[i]);
      --waiting;
      tell();
    }, () => {
      --waiting;
      tell();
    }]);
    return pending;
  });
  replace(trackPrototype, 'stop', function stop() {
    const result = apply(stopTrack, this, []);
    tell();
    return result;
  });
  replace(trackPrototype, 'clone', function clone() {
    const copy = apply(cloneTrack, this, []);
    if (watched(this)) watch(copy);
    return copy;
  });
  replace(streamPrototype, 'clone', function clone() {
    const copy = apply(cloneStream, this, []);
    const from = apply(getTracks, this, []);
    const to = apply(getTracks, copy, []);
    for (let i = 0; i < from.length && i < to.length; ++i) if (watched(from[i])) watch(to[i]);
    return copy;
  });
  tell();
})();)JS";

}  // namespace veq::qt
