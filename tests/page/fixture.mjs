// Shared by the page tests: a local server that answers with the program's own responses, the
// browser, and a stand-in for the script bridge that records calls and settles them on demand.
import fs from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import { chromium } from "playwright-core";

const responsesDir = process.env.VEQ_LAUNCHER_RESPONSES;
export const screenshotDir = process.env.VEQ_PAGE_SCREENSHOTS;

// Serves the five files with the content type and policy header that the program sends.
export async function startServer() {
  const manifest = JSON.parse(await fs.readFile(path.join(responsesDir, "responses.json"), "utf8"));
  const server = http.createServer(async (request, response) => {
    const pathname = new URL(request.url, "http://localhost").pathname;
    const key = pathname === "/" ? "/index.html" : pathname;
    const entry = manifest[key];
    if (!entry) {
      response.writeHead(404).end();
      return;
    }
    const headers = { "Content-Type": entry.type };
    if (entry.csp !== null) headers["Content-Security-Policy"] = entry.csp;
    response.writeHead(200, headers).end(await fs.readFile(path.join(responsesDir, key.slice(1))));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, manifest, origin: `http://127.0.0.1:${server.address().port}` };
}

// Playwright gives every launch a fresh temporary profile of its own.
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.VEQ_CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// Runs in the page before its own script: the bridge's invoke, pending until the test settles it.
function standInBridge() {
  const calls = [];
  window.__bridgeCalls = calls;
  window.veqBridge = {
    invoke(command, args) {
      return new Promise((resolve, reject) => calls.push({ command, args, resolve, reject }));
    },
  };
}

export async function openLauncher(browser, origin, options = {}) {
  const { width = 940, height = 620, bridge = true, clock } = options;
  const context = await browser.newContext({
    viewport: { width, height },
    timezoneId: "Asia/Tashkent",
    locale: "uz-UZ",
  });
  // The machine may be busy with builds; waiting longer costs nothing when all goes well.
  context.setDefaultTimeout(90_000);
  context.setDefaultNavigationTimeout(90_000);
  const page = await context.newPage();
  if (clock) await page.clock.install({ time: clock });
  if (bridge) await page.addInitScript(standInBridge);
  const response = await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.querySelector("time").textContent !== "");
  return { context, page, response };
}

// The actions sent so far (every call but the spoken messages'): command name, the argument
// object and its member names in order.
export function bridgeCalls(page) {
  return page.evaluate(() =>
    window.__bridgeCalls
      .filter(({ command }) => command !== "announce")
      .map(({ command, args }) => ({ command, args, members: Object.keys(args) })),
  );
}

// The texts the page asked the native side to speak, in order.
export function announced(page) {
  return page.evaluate(() =>
    window.__bridgeCalls.filter(({ command }) => command === "announce").map(({ args }) => args.text),
  );
}

// Settles the action call with that index among those bridgeCalls gives.
export function fulfil(page, index) {
  return page.evaluate(
    (i) => window.__bridgeCalls.filter(({ command }) => command !== "announce")[i].resolve(null),
    index,
  );
}

export function reject(page, index, reason) {
  return page.evaluate(
    ([i, value]) => window.__bridgeCalls.filter(({ command }) => command !== "announce")[i].reject(value),
    [index, reason],
  );
}

export function buttonsDisabled(page) {
  return page.$$eval("button", (buttons) => buttons.map((button) => button.disabled));
}

export function statusText(page) {
  return page.textContent('[role="status"]');
}
