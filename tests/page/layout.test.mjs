import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchBrowser, openLauncher, screenshotDir, startServer } from "./fixture.mjs";

let browser, server;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

function layout(page) {
  return page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    return {
      columns: getComputedStyle(document.body).gridTemplateColumns.split(" ").length,
      clockShown: getComputedStyle(document.querySelector(".clock")).display !== "none",
      brandShown: box(".brand").height > 0,
      aside: box("aside"),
      main: box("main"),
      section: box("section"),
    };
  });
}

describe("launcher layout", () => {
  it("has two columns with the clock above 740 px", async () => {
    const { context, page } = await openLauncher(browser, server.origin, { width: 741 });
    const wide = await layout(page);
    assert.equal(wide.columns, 2);
    assert.ok(wide.clockShown && wide.brandShown);
    assert.ok(Math.abs(wide.aside.width - 741 * 0.44) < 1, `photo panel ${wide.aside.width}px`);
    assert.equal(wide.aside.height, 620);
    assert.ok(wide.main.left >= wide.aside.right);
    await context.close();
  });

  it("has one column with a banner and no clock at 740 px", async () => {
    const { context, page } = await openLauncher(browser, server.origin, { width: 740 });
    const narrow = await layout(page);
    assert.equal(narrow.columns, 1);
    assert.ok(!narrow.clockShown && narrow.brandShown);
    assert.equal(narrow.aside.width, 740);
    assert.ok(narrow.main.top >= narrow.aside.bottom);
    await context.close();
  });

  it("keeps the form column at most 380 px wide and centred", async () => {
    const { context, page } = await openLauncher(browser, server.origin, { width: 1400, height: 900 });
    const { main, section } = await layout(page);
    assert.equal(section.width, 380);
    assert.ok(Math.abs(section.left - main.left - (main.right - section.right)) < 1);
    await context.close();
  });

  for (const [width, name] of [[940, "launcher-940x620.png"], [600, "launcher-600x620.png"]]) {
    it(`is photographed at ${width}x620`, async () => {
      const { context, page } = await openLauncher(browser, server.origin, {
        width,
        clock: new Date("2026-03-05T09:05:00+05:00"),
      });
      await page.evaluate(() => document.fonts.ready);
      const file = path.join(screenshotDir, name);
      const picture = await page.screenshot({ path: file });
      assert.ok(picture.length > 10000, `${file} holds a real picture`);
      await context.close();
    });
  }
});

describe("launcher clock", () => {
  it("shows two-digit 24-hour hours and minutes without seconds", async () => {
    for (const [instant, expected] of [
      ["2026-03-05T21:07:45+05:00", "21:07"],
      ["2026-03-05T09:05:59+05:00", "09:05"],
      ["2026-03-05T00:00:01+05:00", "00:00"],
    ]) {
      const { context, page } = await openLauncher(browser, server.origin, { clock: new Date(instant) });
      assert.equal(await page.textContent("time"), expected);
      const date = await page.textContent("#date");
      assert.match(date, /\b5\b/, `date line "${date}" names the day`);
      await context.close();
    }
  });

  it("moves on within ten seconds of the minute changing", async () => {
    const { context, page } = await openLauncher(browser, server.origin, {
      clock: new Date("2026-03-05T21:07:55+05:00"),
    });
    assert.equal(await page.textContent("time"), "21:07");
    await page.clock.runFor(15_000);
    assert.equal(await page.textContent("time"), "21:08");
    await context.close();
  });
});
