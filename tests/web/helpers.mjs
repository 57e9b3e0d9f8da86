// What the web tests share: paths, running a command, the browser and its phone-sized context,
// touch drags through the browser's own input pipeline, and a PNG reader for blank-canvas checks.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const WEB_BUILD = resolve(ROOT, process.env.WEB_BUILD || "build-web");
export const NATIVE = resolve(ROOT, process.env.BUILD || "build", "towertide");
export const NODE_GAME = join(WEB_BUILD, "node", "towertide");
export const SITE = join(WEB_BUILD, "site");

// Runs a command to its end: { code, stdout, stderr }.
export function run(command, args, options = {}) {
  return new Promise((ok, fail) => {
    const child = spawn(command, args, { cwd: ROOT, ...options });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    child.on("error", fail);
    child.on("close", (code) => ok({ code, stdout, stderr }));
  });
}

export function lastJson(stdout) {
  const lines = stdout.trim().split("\n");
  return JSON.parse(lines[lines.length - 1]);
}

// The browser: Debian's chromium (or CHROMIUM), never one downloaded by the driver. This machine
// has no network, so chromium's own background traffic is switched off; WebGL2 comes from its
// software renderer where there is no GPU.
export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"]) if (p && existsSync(p)) return p;
  throw new Error("no chromium: run scripts/install-deps.sh web-test (or set CHROMIUM)");
}

export async function launchBrowser(extraArgs = []) {
  const { chromium } = await import(join(WEB_BUILD, "npm/node_modules/playwright-core/index.mjs"));
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", ...extraArgs],
  });
}

// A phone: 390 x 844 CSS pixels, touch, a mobile browser.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// Collects console lines of a page. wait(text) resolves once a line from index `from` on
// contains `text`; mark() is the index the next line will get.
export function consoleOf(page) {
  const lines = [];
  const waiters = [];
  const take = (text) => {
    lines.push(text);
    for (let i = waiters.length - 1; i >= 0; --i) if (text.includes(waiters[i].text)) waiters.splice(i, 1)[0].ok();
  };
  page.on("console", (m) => take(m.text()));
  page.on("pageerror", (e) => take("pageerror: " + e.message));
  return {
    lines,
    mark: () => lines.length,
    has: (text, from = 0) => lines.slice(from).some((l) => l.includes(text)),
    wait(text, { from = 0, timeout = 20000 } = {}) {
      if (lines.slice(from).some((l) => l.includes(text))) return Promise.resolve();
      return new Promise((ok, fail) => {
        const timer = setTimeout(() => fail(new Error(`no console line with "${text}" in ${timeout} ms; last lines:\n` +
          lines.slice(-15).join("\n"))), timeout);
        waiters.push({ text, ok: () => { clearTimeout(timer); ok(); } });
      });
    },
  };
}

export async function waitReady(page, timeout = 30000) {
  await page.waitForFunction(() => window.ttReady === true || window.ttFatal, null, { timeout });
  const fatal = await page.evaluate(() => window.ttFatal);
  if (fatal) throw new Error("the page stopped: " + fatal);
}

// A finger pressed at `from`, moved in steps to `to` and lifted: real touch events from the
// browser's input pipeline (the driver's touchscreen only taps).
export async function touchDrag(page, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p[0], y: p[1], id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove",
      touchPoints: point([from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]) });
    await page.waitForTimeout(16);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// Width, height and RGBA rows of an 8-bit RGB or RGBA PNG (what the browser's screenshots are).
export function readPng(buffer) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString("latin1", pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error("unexpected PNG kind");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") data.push(body);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) pixels[(y * width + x) * 4 + k] = line[x * channels + k];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels };
}

// How many distinct colours (in steps of 16 per channel) cover at least 0.2% of the picture.
export function colourCount(png) {
  const counts = new Map();
  for (let i = 0; i < png.pixels.length; i += 4) {
    const key = (png.pixels[i] >> 4) << 8 | (png.pixels[i + 1] >> 4) << 4 | (png.pixels[i + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const floor = (png.width * png.height) * 0.002;
  return [...counts.values()].filter((n) => n >= floor).length;
}
