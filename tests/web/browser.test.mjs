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
// The menu's settings button, and the Settings popup's buttons (the popup over the menu).
const SETTINGS_BUTTON = [54, 130];
const SOUND_TOGGLE = [195, 308];
const MUSIC_TOGGLE = [195, 373];
const VOLUME_UP = [305, 503]; // at 100% it changes nothing but sounds the tap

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

// A screen takes taps only once it has faded in (0.7 s): a tap on the menu as soon as the first
// frame is drawn would be lost, as a person's would.
async function tapWhenUp(page, where) {
  await page.waitForTimeout(1000);
  await page.touchscreen.tap(...where);
}

async function screenshot(page, name) {
  const png = await page.screenshot({ path: join(SHOTS, name) });
  return readPng(png);
}

describe("the page on a phone", () => {
  test("draws the menu, starts on a tap, sends soldiers by a touch drag, pauses on blur", async () => {
    const { context, page, log } = await openPhone("?log=1&seed=1");
    // The page reads its context's own renderer, not the name the browser shows every page: on
    // the software rasteriser the tests run on it draws instances in batches, as instanced draws
    // there hold a busy level well under 60 frames per second.
    const renderer = await page.evaluate(() => Module.ttPage.renderer);
    assert.match(renderer.name, /SwiftShader/);
    assert.equal(renderer.instances, "batched");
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
    await tapWhenUp(page, START_TAP);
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
    await tapWhenUp(page, START_TAP);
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
    await tapWhenUp(page, START_TAP);
    await log.wait("Open Gameplay", { from });
    await context.close();
  });
});

// ---- the sound ----------------------------------------------------------------------------------
// A phone's browser keeps a page's audio suspended until the first gesture; headless chromium
// under the driver counts every page as touched already, so each context is suspended here as it
// is made, and only the page's own resume on a tap can start it.
function suspendAudioUntilResumed() {
  const Native = window.AudioContext;
  window.AudioContext = function (...args) {
    const context = new Native(...args);
    context.suspend();
    return context;
  };
  window.AudioContext.prototype = Native.prototype;
}

// What reaches the browser's audio, heard two ways: the output's own count of blocks with sound
// in them (window.ttAudio), and an AnalyserNode on the output node, read more often than its
// 2048 samples take to play. heard() is what came since the last reset().
async function listen(page) {
  await page.evaluate(() => {
    const audio = window.ttAudio;
    const analyser = audio.context.createAnalyser();
    analyser.fftSize = 2048;
    audio.node.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    window.ttHeard = { peak: 0, from: audio.loudBlocks };
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      for (const x of samples) window.ttHeard.peak = Math.max(window.ttHeard.peak, Math.abs(x));
    }, 10);
  });
  return {
    reset: () => page.evaluate(() => Object.assign(window.ttHeard, { peak: 0, from: window.ttAudio.loudBlocks })),
    heard: () => page.evaluate(() => ({ peak: window.ttHeard.peak, loudBlocks: window.ttAudio.loudBlocks - window.ttHeard.from })),
    // Resolves once a block with sound in it has been handed out and heard since the reset.
    sounds: () => page.waitForFunction(() => window.ttAudio.loudBlocks > window.ttHeard.from && window.ttHeard.peak > 1e-3,
      null, { timeout: 3000 }),
  };
}

const SILENT = 1e-4; // -80 dBFS: what the output itself counts as a block without sound

async function assertSilentFor(page, ear, ms, what) {
  await ear.reset();
  await page.waitForTimeout(ms);
  const { peak, loudBlocks } = await ear.heard();
  assert.equal(loudBlocks, 0, `${what}: ${loudBlocks} blocks with sound`);
  assert.ok(peak < SILENT, `${what}: a peak of ${peak}`);
}

// Taps a Settings button and waits out its tap sound and any switch's ramp.
async function tapAndSettle(page, where) {
  await page.touchscreen.tap(...where);
  await page.waitForTimeout(700);
}

describe("the page's sound", () => {
  test("starts on the first tap; a tapped button is heard, and with SOUND off no effect is", async () => {
    const { context, page, log } = await openPhone("?log=1&seed=1", (c) => c.addInitScript(suspendAudioUntilResumed));
    const before = await page.evaluate(() => ({ state: window.ttAudio.state, blocks: window.ttAudio.blocks }));
    await page.waitForTimeout(500);
    assert.equal(before.state, "suspended");
    assert.equal(await page.evaluate(() => window.ttAudio.blocks), before.blocks, "a suspended context asked for sound");

    await tapWhenUp(page, SETTINGS_BUTTON);
    await log.wait("Open Settings");
    await page.waitForFunction(() => window.ttAudio.state === "running", null, { timeout: 5000 });
    const ear = await listen(page);
    await ear.sounds(); // the menu's music, and the tap
    await page.waitForTimeout(1000); // the popup fades in before it takes taps

    await tapAndSettle(page, MUSIC_TOGGLE);
    await assertSilentFor(page, ear, 600, "the menu with MUSIC off");
    await ear.reset();
    await page.touchscreen.tap(...VOLUME_UP);
    await ear.sounds();
    const tap = await ear.heard();
    assert.ok(tap.peak > 0.01 && tap.peak < 1, `the button's tap peaks at ${tap.peak}`);
    await page.waitForTimeout(700);

    await tapAndSettle(page, SOUND_TOGGLE);
    await ear.reset();
    await tapAndSettle(page, VOLUME_UP);
    await tapAndSettle(page, VOLUME_UP);
    const off = await ear.heard();
    assert.equal(off.loudBlocks, 0, `with SOUND off, ${off.loudBlocks} blocks with sound`);
    assert.ok(off.peak < SILENT, `with SOUND off, a peak of ${off.peak}`);

    await tapAndSettle(page, SOUND_TOGGLE); // on again: the tap is heard again, so the output was never dead
    await ear.reset();
    await page.touchscreen.tap(...VOLUME_UP);
    await ear.sounds();
    assert.ok(!log.has("pageerror"), log.lines.filter((l) => l.startsWith("pageerror")).join("\n"));
    await context.close();
  });

  test("is muted while the page is blurred and stops while it is hidden; both come back", async () => {
    const { context, page, log } = await openPhone("?log=1&seed=1");
    await tapWhenUp(page, START_TAP);
    await log.wait("Open Gameplay");
    await page.waitForFunction(() => window.ttAudio.state === "running", null, { timeout: 5000 });
    const ear = await listen(page);
    await ear.sounds(); // the play piece

    const from = log.mark();
    await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
    await log.wait("Open Pause", { from });
    await page.waitForTimeout(300); // the mute's ramp
    await assertSilentFor(page, ear, 600, "the paused game");
    assert.equal(await page.evaluate(() => window.ttAudio.state), "running", "a blur alone keeps the context");

    const setHidden = (hidden) => page.evaluate((h) => {
      if (h) {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      } else {
        delete document.hidden;
        delete document.visibilityState;
      }
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await page.waitForFunction(() => window.ttAudio.state === "suspended", null, { timeout: 5000 });
    const blocks = await page.evaluate(() => window.ttAudio.blocks);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.ttAudio.blocks), blocks, "a hidden page asked for sound");

    await setHidden(false);
    await page.waitForFunction(() => window.ttAudio.state === "running", null, { timeout: 5000 });
    await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
    await ear.reset();
    await ear.sounds(); // unmuted: the music of the pause is heard again
    await context.close();
  });

  test("without audio, or with audio refused, the game plays on silently after one warning", async () => {
    const cases = [
      ["a browser without WebAudio", () => { delete window.AudioContext; delete window.webkitAudioContext; }],
      ["a browser that refuses a context", () => {
        window.AudioContext = function () { throw new DOMException("no more audio for this page", "NotAllowedError"); };
      }],
    ];
    for (const [what, setup] of cases) {
      const { context, page, log } = await openPhone("?log=1&seed=1", (c) => c.addInitScript(setup));
      await tapWhenUp(page, START_TAP);
      await log.wait("Open Gameplay");
      await page.waitForTimeout(500);
      const warnings = log.lines.filter((l) => l.includes("No sound"));
      assert.equal(warnings.length, 1, `${what}: ${warnings.join(" | ")}`);
      assert.match(warnings[0], /^\[warning\] No sound: .+; the game plays on silently$/, what);
      assert.ok(!log.has("pageerror"), `${what}: ${log.lines.filter((l) => l.startsWith("pageerror")).join("\n")}`);
      assert.equal(await page.evaluate(() => window.ttAudio), undefined, what);
      await context.close();
    }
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
