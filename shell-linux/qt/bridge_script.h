#pragma once

namespace veq::qt {

// The scheme of the bridge's calls; the launcher's policy lets its pages connect there alone.
inline constexpr const char* BRIDGE_SCHEME = "veqipc";

// Installed in every main-frame document before any script of the page runs, so the page
// cannot have replaced the builtins it uses; the object is frozen and cannot be redefined.
// Each call is a request (a long one, a series of them) of the document itself to the bridge's
// scheme, so the engine names its origin to the program; the document's random token names it for
// the events it subscribes to, which the program hands to the dispatcher named after that token.
inline constexpr const char* BRIDGE_SCRIPT = R"JS((function () {
  'use strict';
  const apply = Reflect.apply;
  const Request = XMLHttpRequest;
  const open = Request.prototype.open;
  const send = Request.prototype.send;
  const listen = EventTarget.prototype.addEventListener;
  const status = Object.getOwnPropertyDescriptor(Request.prototype, 'status').get;
  const text = Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get;
  const random = Crypto.prototype.getRandomValues;
  const slice = String.prototype.slice;
  const replace = String.prototype.replace;
  const charAt = String.prototype.charAt;
  const lastIndexOf = String.prototype.lastIndexOf;
  const toHex = Number.prototype.toString;
  const encode = encodeURIComponent;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const PromiseCtor = Promise;
  const StringCtor = String;
  const define = Object.defineProperty;
  const freeze = Object.freeze;
  const bytes = apply(random, crypto, [new Uint8Array(16)]);
  let token = '';
  for (let i = 0; i < bytes.length; ++i) token += apply(slice, '0' + apply(toHex, bytes[i], [16]), [-2]);
  // A lone surrogate has no UTF-8 form; it goes as U+FFFD.
  const wellFormed = (s) => apply(replace, s,
      [/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD']);
  const listeners = new Map();
  const post = (address, settle) => {
    const request = new Request();
    apply(open, request, ['POST', address]);
    apply(listen, request, ['loadend', () => {
      settle(apply(status, request, []) === 200 ? apply(text, request, []) : '');
    }]);
    apply(send, request, []);
  };
  // The engine hands the program no request body, and ends a renderer that asks for an address
  // over 2 MiB long; so a longer call goes as pieces of its query, each in an address of its
  // own, one after the other, never splitting an escape; the program joins them.
  const PIECE = 1048576;
  let calls = 0;
  const invoke = (command, args) => new PromiseCtor((resolve, reject) => {
    const query = 'd=' + token + '&c=' + encode(wellFormed(StringCtor(command))) + '&a=' +
        encode(wellFormed(stringify(args === undefined ? {} : args)));
    const settle = (answer) => {
      const kind = apply(charAt, answer, [0]);
      const payload = apply(slice, answer, [1]);
      if (kind === '1') resolve(payload === '' ? null : parse(payload));
      else reject(kind === '0' ? payload : 'the application did not answer');
    };
    if (query.length <= PIECE) {
      post('veqipc://bridge/?' + query, settle);
      return;
    }
    const call = 'veqipc://bridge/' + token + '/' + (++calls) + '/';
    let at = 0;
    const next = () => {
      let end = at + PIECE;
      if (end >= query.length) {
        end = query.length;
      } else {
        const escape = apply(lastIndexOf, query, ['%', end - 1]);
        if (escape >= end - 2) end = escape;
      }
      const piece = apply(slice, query, [at, end]);
      at = end;
      if (at === query.length) post(call + 'last?' + piece, settle);
      else post(call + 'part?' + piece, (answer) => answer === '1' ? next() : settle(answer));
    };
    next();
  });
  const bridge = freeze({
    invoke,
    listen(event, callback) {
      const name = StringCtor(event);
      if (typeof callback !== 'function') return PromiseCtor.reject('callback must be a function');
      return invoke('event:listen', {event: name}).then((id) => {
        if (!listeners.has(name)) listeners.set(name, []);
        listeners.get(name).push(callback);
        return id;
      });
    },
  });
  define(window, 'veqBridge', {value: bridge, writable: false, configurable: false});
  define(window, 'veqBridgeEvent_' + token, {value: (event, payload) => {
    for (const callback of listeners.get(event) || []) {
      try { callback({event, payload}); } catch (error) { setTimeout(() => { throw error; }); }
    }
  }, writable: false, configurable: false, enumerable: false});
})();)JS";

}  // namespace veq::qt
