"use strict";

const room = document.getElementById("room");
const statusLine = document.querySelector('[role="status"]');
const buttons = document.querySelectorAll("button");
const clock = document.querySelector("time");
const date = document.getElementById("date");
const browserButton = document.getElementById("browser");

// The engine's own prompt under the empty field, in the page's language.
const EMPTY_PROMPT = "Uchrashuv kodi yoki havolasini kiriting.";

// Made once: building a locale formatter is the costly part of a tick.
const timeFormat = new Intl.DateTimeFormat("uz-UZ", {
  hour: "2-digit",
  minute: "2-digit",
  hour12: false,
});
const dateFormat = new Intl.DateTimeFormat("uz-UZ", {
  weekday: "long",
  day: "numeric",
  month: "long",
});

// Text that has not changed is left alone, so most ticks cost no layout or paint.
function show(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function updateTime() {
  const now = new Date();
  show(clock, timeFormat.format(now));
  show(date, dateFormat.format(now));
}

// The engine leaves a change of the status line unspoken, so the native side is asked to say
// each message through the platform's own means. Nothing is waited for: speech is a courtesy.
function announce(text) {
  try {
    veqBridge.invoke("announce", { text }).catch(() => {});
  } catch {
    // No bridge, no voice: the message still shows.
  }
}

// A message about what the field holds marks the field invalid and describes it, for as long
// as the message stands. Every message is spoken and brought into view.
function showStatus(text, aboutField = false) {
  statusLine.textContent = text;
  if (aboutField && text) {
    room.setAttribute("aria-invalid", "true");
    room.setAttribute("aria-describedby", statusLine.id);
  } else {
    room.removeAttribute("aria-invalid");
    room.removeAttribute("aria-describedby");
  }
  if (!text) return;
  announce(text);
  statusLine.scrollIntoView({ block: "nearest" });
}

// Only an empty field is refused before sending; blanks go to the command, which answers them.
function refreshValidity() {
  room.setCustomValidity(room.value === "" ? EMPTY_PROMPT : "");
}

function refreshRoom() {
  showStatus("");
  refreshValidity();
  browserButton.firstChild.textContent = room.value.trim()
    ? "Uchrashuvni brauzerda ochish "
    : "Google yoki SSO bilan brauzerda kirish ";
}

function setButtonsDisabled(disabled) {
  for (const button of buttons) button.disabled = disabled;
}

async function launch(action, value = "") {
  if (!navigator.onLine) {
    showStatus("Internetga ulanib, qayta urinib ko‘ring.");
    return;
  }
  // Disabled before the call starts, so a second click cannot send a second request.
  setButtonsDisabled(true);
  showStatus("");
  try {
    await veqBridge.invoke("open_meet", { action, value });
  } catch (reason) {
    // A missing bridge lands here too, as a ReferenceError: a failure without a text.
    const text = typeof reason === "string" ? reason : "Ilovani qayta ochib ko‘ring.";
    // "join" and "browser" were refused what the field holds; "account" sends nothing of it.
    showStatus(text, action !== "account");
  } finally {
    setButtonsDisabled(false);
  }
}

updateTime();
setInterval(updateTime, 10000);

refreshValidity();

room.addEventListener("input", refreshRoom);
// The engine shows its prompt under the empty field without a word to a screen reader.
room.addEventListener("invalid", () => announce(room.validationMessage));
document.querySelector("form").addEventListener("submit", (event) => {
  event.preventDefault();
  launch("join", room.value.trim());
});
document.getElementById("account").addEventListener("click", () => launch("account"));
browserButton.addEventListener("click", () => launch("browser", room.value.trim()));
