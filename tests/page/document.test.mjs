import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { announced, bridgeCalls, launchBrowser, openLauncher, startServer } from "./fixture.mjs";

const EMPTY_PROMPT = "Uchrashuv kodi yoki havolasini kiriting.";

let browser, server;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

describe("launcher document", () => {
  it("shows every text exactly, with U+2018 in o‘", async () => {
    const { context, page } = await openLauncher(browser, server.origin);
    const texts = await page.evaluate(() => {
      const text = (selector) => document.querySelector(selector).textContent;
      const browserButton = document.getElementById("browser");
      const submit = document.querySelector('button[type="submit"]');
      return {
        lang: document.documentElement.lang,
        title: document.title,
        brand: text(".brand"),
        heading: text("h1"),
        intro: text("section > p"),
        label: text("label"),
        submit: submit.firstChild.textContent,
        submitArrow: submit.querySelector("span").textContent,
        divider: text(".divider"),
        account: text("#account"),
        browser: browserButton.firstChild.textContent,
        browserArrow: browserButton.querySelector("span").textContent,
        status: text('[role="status"]'),
      };
    });
    assert.deepEqual(texts, {
      lang: "uz",
      title: "VEQ Meet",
      brand: "VEQ Meet",
      heading: "Xush kelibsiz!",
      intro: "Uchrashuvga qo\u2018shiling yoki hisobingizga kiring.",
      label: "Uchrashuv kodi yoki havolasi",
      submit: "Uchrashuvga qo\u2018shilish ",
      submitArrow: "\u2192",
      divider: "yoki",
      account: "Hisobga kirish",
      browser: "Google yoki SSO bilan brauzerda kirish ",
      browserArrow: "\u2197",
      status: "",
    });
    const visible = await page.evaluate(() => document.body.innerText);
    assert.doesNotMatch(visible, /['\u02BB\u2019]/);
    await context.close();
  });

  it("has the field, the controls and the images as the script and readers need them", async () => {
    const { context, page } = await openLauncher(browser, server.origin);
    const facts = await page.evaluate(() => {
      const room = document.getElementById("room");
      const mark = document.querySelector(".brand img");
      const status = document.querySelector('[role="status"]');
      return {
        field: [room.type, room.placeholder, room.autocomplete, room.getAttribute("spellcheck"),
          room.maxLength, room.required, room.labels[0]?.htmlFor],
        buttons: [...document.querySelectorAll("button")].map((b) => [b.id, b.className, b.type, !!b.form]),
        arrowsHidden: [...document.querySelectorAll("button span")].map((s) => s.getAttribute("aria-hidden")),
        mark: [mark.alt, mark.width, mark.height, mark.naturalWidth, mark.naturalHeight],
        status: [status.tagName, status.id, status.getAttribute("aria-live")],
        clockParts: [document.querySelector(".clock time") !== null, document.querySelector(".clock #date") !== null],
        // No inline code or style anywhere in the document.
        inline: document.querySelectorAll("script:not([src]), style, [style]").length,
        handlers: [...document.querySelectorAll("*")].some((e) => [...e.attributes].some((a) => a.name.startsWith("on"))),
      };
    });
    assert.deepEqual(facts, {
      field: ["text", "123-456-789", "off", "false", 2048, true, "room"],
      buttons: [["", "", "submit", true], ["account", "secondary", "submit", false], ["browser", "link", "submit", false]],
      arrowsHidden: ["true", "true"],
      mark: ["", 44, 44, 96, 96],
      status: ["P", "status", "polite"],
      clockParts: [true, true],
      inline: 0,
      handlers: false,
    });
    // The photo is the panel's cover background, behind the gradient.
    const photoLoaded = await page.evaluate(() =>
      performance.getEntriesByType("resource").some((entry) => entry.name.endsWith("/facade.webp")),
    );
    assert.ok(photoLoaded);
    await context.close();
  });

  it("is served with the program's policy, which runs main.js and refuses inline script", async () => {
    const { context, page, response } = await openLauncher(browser, server.origin);
    const policy = response.headers()["content-security-policy"];
    assert.equal(policy, server.manifest["/index.html"].csp);
    assert.match(policy, /(^|; )script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='(;|$)/);

    const outcome = await page.evaluate(async () => {
      const violation = new Promise((resolve) =>
        document.addEventListener("securitypolicyviolation", (event) => resolve(event.effectiveDirective), { once: true }),
      );
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.append(script);
      return { directive: await violation, ran: window.__inlineRan === true };
    });
    assert.deepEqual(outcome, { directive: "script-src-elem", ran: false });
    await context.close();
  });

  it("stops an empty field at the browser's own required check, whose prompt is Uzbek and spoken", async () => {
    const { context, page } = await openLauncher(browser, server.origin);
    const validity = () =>
      page.evaluate(() => {
        const room = document.getElementById("room");
        return [room.validity.valueMissing, room.validity.valid, room.validationMessage];
      });
    await page.press("#room", "Enter");
    assert.deepEqual(await bridgeCalls(page), []);
    assert.deepEqual(await validity(), [true, false, EMPTY_PROMPT]);
    assert.deepEqual(await announced(page), [EMPTY_PROMPT]);
    // Blanks pass the check (the command answers them); emptied again, the prompt is back.
    await page.fill("#room", "  ");
    assert.deepEqual(await validity(), [false, true, ""]);
    await page.fill("#room", "");
    assert.deepEqual(await validity(), [true, false, EMPTY_PROMPT]);
    await context.close();
  });
});
