// The page in a real browser (Debian's chromium, driven by playwright-core) at a phone's size,
// served from 127.0.0.1 by the site's own static server, which the tests start and stop.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { startServer } from "../../web/tools/serve.mjs";
import { colourCount, consoleOf, launchBrowser, PHONE, readPng, SITE, touchDrag, waitReady, WEB_BUILD } from "./helpers.mjs";

const SHOTS = join(WEB_BUILD, "test-web");
mkdirSync(SHOTS, { recursive: true });

// Where the tutorial's towers stand on a 390 x 844 screen once play has begun (the camera has
// settled): the castle's tower above the gate, the one tower up the path to its left.
const CASTLE_TOWER = [195, 540];
const TUTORIAL_TOWER = [162, 435];
const START_TAP = [195, 600]; // anywhere on the menu starts; clear of the corner buttons

let server;
let browser;
before(async () => {
  server = await startServer({ root: SITE, port: 0 });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPhone(query = "", setup) {
  const context = await browser.newContext(PHONE);
  if (setup) await setup(context);
  const page = await context.newPage();
  const log = consoleOf(page);
  await page.goto(server.url + query);
  await waitReady(page);
  return { context, page, log };
}

async function screenshot(page, name) {
  const png = await page.screenshot({ path: join(SHOTS, name) });
  return readPng(png);
}

describe("the page on a phone", () => {
  test("draws the menu, starts on a tap, sends soldiers by a touch drag, pauses on blur", async () => {
    const { context, page, log } = await openPhone("?log=1&seed=1");
    await page.waitForTimeout(1200); // the menu fades in
    const menu = await screenshot(page, "menu.png");
    assert.equal(menu.width, 390);
    assert.ok(colourCount(menu) >= 6, `the canvas looks blank: ${colourCount(menu)} colours`);

    await page.touchscreen.tap(...START_TAP);
    await log.wait("Open Gameplay");
    await log.wait("Tutorial hand shows the drag");
    await page.waitForTimeout(1500); // the camera's blend to the play view

    await touchDrag(page, CASTLE_TOWER, TUTORIAL_TOWER);
    await log.wait("SendUnitsToTower FROM: CastleTower");
    await page.waitForTimeout(800);
    const play = await screenshot(page, "play.png");
    assert.ok(colourCount(play) >= 6);

    const before = log.mark();
    await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
    await log.wait("Open Pause", { from: before });
    await page.waitForTimeout(800); // the popup fades in
    await screenshot(page, "pause.png");
    await context.close();
  });

  test("keeps progress: a tutorial won by the bot is not offered again after a reload", async () => {
    const { context, page, log } = await openPhone("?bot=greedy&levels=1&seed=1&log=1");
    await log.wait("GameoverWin shows Training", { timeout: 120000 });
    await page.waitForFunction(() => window.ttEnded === true, null, { timeout: 30000 });
    // The quit-time save has been copied to IndexedDB.
    await page.waitForFunction(() => window.ttStorage.copies > 0 && !window.ttStorage.busy && !window.ttStorage.again);

    const from = log.mark();
    await page.goto(server.url + "?log=1");
    await waitReady(page);
    await page.touchscreen.tap(...START_TAP);
    await log.wait("Gameplay shows Level 1", { from });
    assert.ok(!log.has("Gameplay shows Training", from), "the tutorial came back after the reload");
    await context.close();
  });

  test("with storage refused, play goes on with one warning on screen", async () => {
    const { context, page, log } = await openPhone("?log=1", (c) =>
      c.addInitScript(() => Object.defineProperty(window, "indexedDB", { get: () => undefined })));
    const warning = page.locator("#warning");
    assert.ok(await warning.isVisible());
    assert.match(await warning.textContent(), /progress will not be kept/);
    await page.touchscreen.tap(...START_TAP);
    await log.wait("Open Gameplay");
    await context.close();
  });

  test("the manifest makes it installable: standalone or fullscreen, portrait, both icons", async () => {
    const manifest = await (await fetch(server.url + "manifest.webmanifest")).json();
    assert.ok(["standalone", "fullscreen"].includes(manifest.display), manifest.display);
    assert.equal(manifest.orientation, "portrait");
    assert.equal(manifest.name, "Tower Tide");
    assert.match(manifest.theme_color, /^#[0-9A-Fa-f]{6}$/);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      assert.ok(icon, `no ${size} px icon`);
      const response = await fetch(server.url + icon.src);
      assert.equal(response.status, 200, icon.src);
      const png = readPng(Buffer.from(await response.arrayBuffer()));
      assert.deepEqual([png.width, png.height], [size, size], icon.src);
      assert.ok(colourCount(png) >= 6, `${icon.src} looks blank`);
    }
    assert.match(readFileSync(join(SITE, "index.html"), "utf8"), /rel="manifest" href="manifest.webmanifest"/);
  });

  test("after one visit it starts and plays with the server gone", async () => {
    const own = await startServer({ root: SITE, port: 0 });
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const log = consoleOf(page);
    await page.goto(own.url + "?log=1");
    await waitReady(page);
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = (await caches.keys()).filter((k) => k.startsWith("towertide-"));
      const cache = await caches.open(names[0]);
      return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
    });
    assert.equal(cached.names.length, 1, cached.names.join());
    for (const file of ["/index.html", "/towertide.wasm", "/towertide.data", "/towertide.js", "/page.js"])
      assert.ok(cached.files.includes(file), `${file} is not cached: ${cached.files.join()}`);

    await own.close();
    await assert.rejects(fetch(own.url), "the server still answers");
    const from = log.mark();
    await page.reload();
    await waitReady(page);
    await page.touchscreen.tap(...START_TAP);
    await log.wait("Open Gameplay", { from });
    await context.close();
  });
});

test("a browser without WebGL2 gets a message in the page", async () => {
  const bare = await launchBrowser(["--disable-webgl", "--disable-3d-apis"]);
  try {
    const page = await (await bare.newContext(PHONE)).newPage();
    await page.goto(server.url);
    const message = page.locator("#message");
    await message.waitFor({ state: "visible" });
    assert.match(await message.textContent(), /WebGL2/);
    assert.equal(await page.evaluate(() => window.ttReady), undefined);
  } finally {
    await bare.close();
  }
});
