import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import {
  announced,
  bridgeCalls,
  buttonsDisabled,
  fulfil,
  launchBrowser,
  openLauncher,
  reject,
  startServer,
  statusText,
} from "./fixture.mjs";

const OFFLINE = "Internetga ulanib, qayta urinib ko\u2018ring.";
const NO_REASON = "Ilovani qayta ochib ko\u2018ring.";
const ALL_ENABLED = [false, false, false];
const ALL_DISABLED = [true, true, true];

let browser, server;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

async function withLauncher(options, body) {
  const { context, page } = await openLauncher(browser, server.origin, options);
  try {
    await body(page, context);
  } finally {
    await context.close();
  }
}

function call(action, value) {
  return { command: "open_meet", args: { action, value }, members: ["action", "value"] };
}

describe("launcher actions", () => {
  it("joins with the trimmed field, disabling the buttons until the call ends", async () => {
    await withLauncher({}, async (page) => {
      await page.fill("#room", "  https://meet.example/abc-defg-hij \t");
      await page.press("#room", "Enter");
      assert.deepEqual(await bridgeCalls(page), [call("join", "https://meet.example/abc-defg-hij")]);
      assert.deepEqual(await buttonsDisabled(page), ALL_DISABLED);
      // Enter again while sending starts nothing: the default button is disabled.
      await page.press("#room", "Enter");
      assert.equal((await bridgeCalls(page)).length, 1);
      await fulfil(page, 0);
      await page.waitForFunction(() => !document.querySelector("button").disabled);
      assert.deepEqual(await buttonsDisabled(page), ALL_ENABLED);
      assert.equal(await statusText(page), "");
    });
  });

  it("sends a field of blanks as an empty join value", async () => {
    await withLauncher({}, async (page) => {
      await page.fill("#room", "   ");
      await page.click('button[type="submit"]');
      assert.deepEqual(await bridgeCalls(page), [call("join", "")]);
    });
  });

  it("sends account with an empty value whatever the field holds, once for a double click", async () => {
    await withLauncher({}, async (page) => {
      await page.fill("#room", "123-456-789");
      await page.dblclick("#account");
      assert.deepEqual(await bridgeCalls(page), [call("account", "")]);
    });
  });

  it("sends browser with the trimmed field, empty or not", async () => {
    await withLauncher({}, async (page) => {
      await page.click("#browser");
      await fulfil(page, 0);
      await page.waitForFunction(() => !document.getElementById("browser").disabled);
      await page.fill("#room", " 123-456-789 ");
      await page.click("#browser");
      assert.deepEqual(await bridgeCalls(page), [call("browser", ""), call("browser", "123-456-789")]);
    });
  });

  it("relabels the browser button as the field fills and empties, keeping its arrow", async () => {
    await withLauncher({}, async (page) => {
      const label = () =>
        page.evaluate(() => {
          const button = document.getElementById("browser");
          return [button.childNodes.length, button.firstChild.nodeType, button.firstChild.textContent, button.lastChild.outerHTML];
        });
      const arrow = '<span aria-hidden="true">\u2197</span>';
      await page.type("#room", " ");
      assert.deepEqual(await label(), [2, 3, "Google yoki SSO bilan brauzerda kirish ", arrow]);
      await page.type("#room", "1");
      assert.deepEqual(await label(), [2, 3, "Uchrashuvni brauzerda ochish ", arrow]);
      await page.press("#room", "Backspace");
      assert.deepEqual(await label(), [2, 3, "Google yoki SSO bilan brauzerda kirish ", arrow]);
    });
  });

  it("shows a text rejection as it is, and any other failure as the generic text", async () => {
    const failures = [
      ["Uchrashuv kodi noto\u2018g\u2018ri.", "Uchrashuv kodi noto\u2018g\u2018ri."],
      [{ message: "not shown" }, NO_REASON],
      [42, NO_REASON],
      [null, NO_REASON],
      ["", ""],
    ];
    await withLauncher({}, async (page) => {
      for (const [index, [reason, shown]] of failures.entries()) {
        await page.click("#account");
        assert.deepEqual(await buttonsDisabled(page), ALL_DISABLED);
        await reject(page, index, reason);
        await page.waitForFunction(() => !document.querySelector("button").disabled);
        assert.equal(await statusText(page), shown, `rejected with ${JSON.stringify(reason)}`);
        assert.deepEqual(await buttonsDisabled(page), ALL_ENABLED);
      }
    });
  });

  it("clears a failure text when the field is edited or a new call starts", async () => {
    await withLauncher({}, async (page) => {
      await page.click("#account");
      await reject(page, 0, "Xato");
      await page.waitForFunction(() => document.querySelector('[role="status"]').textContent === "Xato");
      await page.type("#room", "1");
      assert.equal(await statusText(page), "");

      await page.click("#account");
      await reject(page, 1, "Xato");
      await page.waitForFunction(() => document.querySelector('[role="status"]').textContent === "Xato");
      await page.click("#account");
      assert.equal(await statusText(page), "");
    });
  });

  it("treats a missing bridge as a failure without a text", async () => {
    await withLauncher({ bridge: false }, async (page) => {
      await page.click("#account");
      await page.waitForFunction(() => document.querySelector('[role="status"]').textContent !== "");
      assert.equal(await statusText(page), NO_REASON);
      assert.deepEqual(await buttonsDisabled(page), ALL_ENABLED);
    });
  });

  it("only shows the offline text when offline, never disabling a button", async () => {
    await withLauncher({}, async (page, context) => {
      await context.setOffline(true);
      await page.evaluate(() => {
        window.__disabledChanges = 0;
        new MutationObserver((records) => (window.__disabledChanges += records.length)).observe(document.body, {
          subtree: true,
          attributeFilter: ["disabled"],
        });
      });
      const emptyHeight = await page.evaluate(() => document.querySelector('[role="status"]').offsetHeight);
      await page.fill("#room", "123-456-789");
      for (const press of [() => page.press("#room", "Enter"), () => page.click("#account"), () => page.click("#browser")]) {
        await page.fill("#room", "123-456-789");
        await press();
        assert.equal(await statusText(page), OFFLINE);
      }
      assert.deepEqual(await bridgeCalls(page), []);
      assert.equal(await page.evaluate(() => window.__disabledChanges), 0);
      assert.deepEqual(await buttonsDisabled(page), ALL_ENABLED);
      // One line of message takes the room kept for it: nothing below moves.
      assert.equal(await page.evaluate(() => document.querySelector('[role="status"]').offsetHeight), emptyHeight);
    });
  });
});

// What the field says to a screen reader: its invalid mark and the id of what describes it.
function fieldMarks(page) {
  return page.evaluate(() => {
    const room = document.getElementById("room");
    return [room.getAttribute("aria-invalid"), room.getAttribute("aria-describedby")];
  });
}

describe("spoken messages", () => {
  const REFUSED = "Uchrashuv kodi yoki Meet havolasini tekshiring.";
  const showsText = (page, text) =>
    page.waitForFunction((t) => document.querySelector('[role="status"]').textContent === t, text);

  it("speaks a refused code and ties it to the field until the person types", async () => {
    await withLauncher({}, async (page) => {
      await page.fill("#room", "ab");
      await page.press("#room", "Enter");
      await reject(page, 0, REFUSED);
      await showsText(page, REFUSED);
      assert.deepEqual(await announced(page), [REFUSED]);
      assert.deepEqual(await fieldMarks(page), ["true", "status"]);
      assert.equal(await page.evaluate(() => document.getElementById("status").getAttribute("role")), "status");

      await page.type("#room", "c");
      assert.deepEqual(await fieldMarks(page), [null, null]);
      assert.equal(await statusText(page), "");
      // A new refusal is spoken again; a new request clears the marks as it clears the line.
      await page.press("#room", "Enter");
      await reject(page, 1, REFUSED);
      await showsText(page, REFUSED);
      assert.deepEqual(await announced(page), [REFUSED, REFUSED]);
      await page.press("#room", "Enter");
      assert.deepEqual(await fieldMarks(page), [null, null]);
    });
  });

  it("speaks the messages that are not about the field without marking it", async () => {
    await withLauncher({}, async (page, context) => {
      await page.click("#account");
      await reject(page, 0, { not: "a text" });
      await showsText(page, NO_REASON);
      assert.deepEqual(await fieldMarks(page), [null, null]);

      await context.setOffline(true);
      await page.fill("#room", "123-456-789");
      await page.press("#room", "Enter");
      await page.press("#room", "Enter");
      assert.deepEqual(await fieldMarks(page), [null, null]);
      assert.deepEqual(await announced(page), [NO_REASON, OFFLINE, OFFLINE]);
    });
  });

  it("leaves an empty text unspoken", async () => {
    await withLauncher({}, async (page) => {
      await page.click("#account");
      await reject(page, 0, "");
      await page.waitForFunction(() => !document.querySelector("button").disabled);
      assert.deepEqual(await announced(page), []);
      assert.deepEqual(await fieldMarks(page), [null, null]);
    });
  });

  it("brings the message into view when the page is taller than the window", async () => {
    await withLauncher({ width: 460, height: 300 }, async (page) => {
      await page.fill("#room", "ab");
      await page.press("#room", "Enter");
      await reject(page, 0, REFUSED);
      await showsText(page, REFUSED);
      const place = await page.evaluate(() => {
        const box = document.getElementById("status").getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, height: innerHeight };
      });
      // Scrolling goes by whole pixels; the line's box need not.
      assert.ok(place.top >= 0 && place.bottom <= place.height + 1, JSON.stringify(place));
    });
  });
});
