"use strict";

const room = document.getElementById("room");
const statusLine = document.querySelector('[role="status"]');
const buttons = document.querySelectorAll("button");
const clock = document.querySelector("time");
const date = document.getElementById("date");
const browserButton = document.getElementById("browser");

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

function refreshRoom() {
  statusLine.textContent = "";
  browserButton.firstChild.textContent = room.value.trim()
    ? "Uchrashuvni brauzerda ochish "
    : "Google yoki SSO bilan brauzerda kirish ";
}

function setButtonsDisabled(disabled) {
  for (const button of buttons) button.disabled = disabled;
}

async function launch(action, value = "") {
  if (!navigator.onLine) {
    statusLine.textContent = "Internetga ulanib, qayta urinib ko‘ring.";
    return;
  }
  // Disabled before the call starts, so a second click cannot send a second request.
  setButtonsDisabled(true);
  statusLine.textContent = "";
  try {
    await veqBridge.invoke("open_meet", { action, value });
  } catch (reason) {
    // A missing bridge lands here too, as a ReferenceError: a failure without a text.
    statusLine.textContent = typeof reason === "string" ? reason : "Ilovani qayta ochib ko‘ring.";
  } finally {
    setButtonsDisabled(false);
  }
}

updateTime();
setInterval(updateTime, 10000);

room.addEventListener("input", refreshRoom);
document.querySelector("form").addEventListener("submit", (event) => {
  event.preventDefault();
  launch("join", room.value.trim());
});
document.getElementById("account").addEventListener("click", () => launch("account"));
browserButton.addEventListener("click", () => launch("browser", room.value.trim()));
