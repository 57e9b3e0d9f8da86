// The web build's figures, measured in one run beside the desktop build (make bench-web):
//   - the download: every file of the site, gzipped (goal: at most 1 MB in all);
//   - page ready: navigation to the first drawn frame (window.ttReadyAt), first and second visit
//     (goal: at most 1 s);
//   - level index 11 played by the bot in headless chromium at 390 x 844, device pixel ratio 1:
//     frames per second and the game's own work per frame (logic and draw submission) in the two
//     seconds around its heaviest frame (the most mesh instances drawn), beside the desktop
//     build's frame figures from towertide_bench (goal: 60 frames per second); the frames are
//     those the game ran, at most one per animation frame of the browser (60 a second here);
//     then the same level with instanced draws (?instances=instanced), as on graphics hardware,
//     where the page chose batched draws for a software rasteriser;
//   - the sound in the page during that level: the milliseconds the mixer's blocks take on the
//     page's thread, per second of sound and per game frame, and the block and latencies the
//     browser grants; a tap's sound from the touch to the block that carries it;
//   - the same level headless under node against the native binary (goal: at most 2x).
// Prints one table; nothing here is a test, nothing fails on a figure.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { cpus } from "node:os";
import { join, relative, resolve } from "node:path";
import { gzipSync } from "node:zlib";

import { consoleOf, launchBrowser, NATIVE, NODE_GAME, PHONE, run, SITE, waitReady } from "../tests/web/helpers.mjs";
import { startServer } from "../web/tools/serve.mjs";

const REPEATS = Number(process.env.REPEATS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x < 1 ? x.toFixed(3) : x.toFixed(1)} ms`;
const rows = [];
const row = (what, figure, goal = "") => {
  rows.push([what, figure, goal]);
  console.error(`${what}: ${figure}`);
};

function filesOf(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesOf(path) : [path];
  });
}

function downloadSize() {
  let raw = 0;
  let packed = 0;
  const parts = [];
  for (const file of filesOf(SITE)) {
    const bytes = readFileSync(file);
    const gz = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    parts.push(`${relative(SITE, file)} ${(gz / 1024).toFixed(0)} KiB`);
  }
  row("download, every file of the site gzipped -9", `${(packed / 1e6).toFixed(3)} MB (${(raw / 1e6).toFixed(2)} MB unpacked): ${parts.join(", ")}`, "at most 1 MB");
}

async function pageReady(browser, url) {
  const first = [];
  const second = [];
  for (let i = 0; i < REPEATS; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(url);
    await waitReady(page);
    first.push(await page.evaluate(() => window.ttReadyAt));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitReady(page);
    second.push(await page.evaluate(() => window.ttReadyAt));
    await context.close();
  }
  row(`page ready, first visit (median of ${REPEATS}; slowest)`, `${ms(median(first))}; ${ms(Math.max(...first))}`, "at most 1000 ms");
  row(`page ready, next visit from the offline copy (median of ${REPEATS}; slowest)`, `${ms(median(second))}; ${ms(Math.max(...second))}`, "at most 1000 ms");
}

async function playLevel(browser, url, extra = "") {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const log = consoleOf(page);
  await page.goto(url + "?bot=greedy&level=11&levels=1&seed=1&stats=1&dpr=1&log=1" + extra);
  await waitReady(page);
  await page.waitForFunction(() => window.ttEnded === true, null, { timeout: 300000, polling: 1000 });
  const frames = await page.evaluate(() => Module.ttPage.frameStats);
  const renderer = await page.evaluate(() => Module.ttPage.renderer);
  const canvas = await page.evaluate(() => { const c = document.getElementById("canvas"); return [c.width, c.height]; });
  const audio = await page.evaluate(() => {
    const a = window.ttAudio;
    return a && { state: a.state, rate: a.rate, frames: a.frames, blocks: a.blocks, loudBlocks: a.loudBlocks,
      renderMs: a.renderMs, baseLatency: a.context.baseLatency, outputLatency: a.context.outputLatency };
  });
  await context.close();
  if (!log.has("level_end") && !log.has("GameoverWin") && !log.has("GameoverLose")) console.error("warning: no level end seen");
  let peak = 0;
  for (let i = 1; i < frames.length; ++i) if (frames[i][2] > frames[peak][2]) peak = i;
  const at = frames[peak][0];
  const around = frames.filter((f) => Math.abs(f[0] - at) <= 1000);
  const all = frames.slice(30); // after the first half second
  return { frames, canvas, audio, renderer, peak: frames[peak], around,
    fps: ((around.length - 1) * 1000) / (around[around.length - 1][0] - around[0][0]),
    allFps: ((all.length - 1) * 1000) / (all[all.length - 1][0] - all[0][0]), allFrames: all.length };
}

async function levelPeak(browser, url) {
  const run = await playLevel(browser, url);
  const [, , instances, triangles, draws] = run.peak;
  const drawing = run.renderer ? `${run.renderer.name}, instances ${run.renderer.instances}` : "renderer not reported";
  row(`level index 11 in chromium at ${run.canvas.join(" x ")} px, DPR 1 (${drawing}): frames per second in the 2 s around its heaviest frame (${instances} mesh instances, ${triangles} triangles, ${draws} draw calls)`,
    `${run.fps.toFixed(1)} fps (whole level: ${run.allFps.toFixed(1)} fps over ${run.allFrames} frames)`, "60 fps");
  const work = run.around.map((f) => f[1]);
  row("  the game's own work per frame there (logic and WebGL2 draw submission): mean; 95th percentile; worst",
    `${ms(work.reduce((a, b) => a + b, 0) / work.length)}; ${ms([...work].sort((a, b) => a - b)[Math.floor(work.length * 0.95)])}; ${ms(Math.max(...work))}`);
  soundCost(run.audio, run.frames);
  if (run.renderer && run.renderer.instances === "batched") {
    const inst = await playLevel(browser, url, "&instances=instanced");
    row(`  the same level with instanced draws (?instances=instanced), as graphics hardware gets them: the 2 s around its heaviest frame (${inst.peak[2]} instances, ${inst.peak[4]} draw calls)`,
      `${inst.fps.toFixed(1)} fps (whole level: ${inst.allFps.toFixed(1)} fps)`);
  }
}

// The sound of that level: every block the browser asked for, rendered on the page's thread
// between frames (timed in the block's callback; the browser's clock has 0.1 ms steps here, so
// the figure is a mean over thousands of blocks).
function soundCost(audio, frames) {
  if (!audio || !audio.blocks) {
    row("  the sound in the page", `not measured (${audio ? "no block asked for: " + audio.state : "no audio output"})`);
    return;
  }
  const seconds = (audio.blocks * audio.frames) / audio.rate;
  const levelMs = frames[frames.length - 1][0] - frames[0][0];
  row(`  the sound there: ${audio.blocks} blocks of ${audio.frames} frames at ${audio.rate} Hz (${seconds.toFixed(1)} s, ${audio.loudBlocks} with sound), the mixer on the page's thread: per second of sound; per game frame; per block`,
    `${ms((audio.renderMs / seconds))} (${(audio.renderMs / seconds / 10).toFixed(2)} % of the thread); ${ms(audio.renderMs / ((frames.length * seconds * 1000) / levelMs))}; ${ms(audio.renderMs / audio.blocks)}`);
  row("  the browser's latency besides the block (baseLatency; outputLatency)",
    `${ms(audio.baseLatency * 1000)}; ${audio.outputLatency === undefined ? "not given" : ms(audio.outputLatency * 1000)}`);
}

// A tap on a button of the Settings popup over the menu, with the music off so the tap is the only
// sound: from the finger lifted (the button acts on it) to the browser's callback that hands out the first block
// with the tap in it. That block then plays after the one before it, and the browser's own
// latency after that.
async function tapLatency(browser, url) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const log = consoleOf(page);
  await page.goto(url + "?seed=1&log=1");
  await waitReady(page);
  await page.evaluate(() => document.addEventListener("touchend", () => { window.ttTouchAt = performance.now(); }, { capture: true }));
  await page.waitForTimeout(1000); // the menu takes taps once it has faded in
  await page.touchscreen.tap(54, 130); // the settings button
  await log.wait("Open Settings");
  await page.waitForTimeout(1200);
  await page.touchscreen.tap(195, 373); // MUSIC off
  await page.waitForTimeout(1500);
  const delays = [];
  const cdp = await context.newCDPSession(page);
  for (let i = 0; i < REPEATS * 2; ++i) {
    // VOLUME +, at 100 % only its tap sound; the finger held 80 ms as a person's is (a press and
    // a release in one frame reach the game in two).
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 305, y: 503, id: 1 }] });
    await page.waitForTimeout(80);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForTimeout(700);
    delays.push(await page.evaluate(() => window.ttAudio.soundStartedAt - window.ttTouchAt));
  }
  await cdp.detach();
  const frames = await page.evaluate(() => window.ttAudio.frames / window.ttAudio.rate * 1000);
  await context.close();
  row(`  a tap's sound: the touch to the block carrying it handed to the browser (median of ${delays.length}; slowest), then one block of ${ms(frames)} before it plays`,
    `${ms(median(delays))}; ${ms(Math.max(...delays))}`, "with the block and the browser's latency, about 50 ms");
}

function nativeFrames() {
  const bench = resolve(NATIVE, "..", "towertide_bench");
  try {
    const out = execFileSync(bench, ["--benchmark_filter=BM_SimFramePeak/Level11|BM_PlayPeakFrame",
      "--benchmark_format=json", "--benchmark_min_time=0.5"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    for (const b of JSON.parse(out).benchmarks) {
      const unit = { ns: 1e-6, us: 1e-3, ms: 1 }[b.time_unit];
      const what = b.name.startsWith("BM_SimFramePeak")
        ? "  native, the same peak: one frame of logic (no drawing), towertide_bench BM_SimFramePeak/Level11"
        : "  native, the same peak: logic and drawing on Mesa's software renderer, glFinish included, BM_PlayPeakFrame";
      row(what, ms(b.real_time * unit));
    }
  } catch (e) {
    row("  native frame figures", `not measured (${bench}: ${e.message.split("\n")[0]})`);
  }
}

async function headlessLevel() {
  const args = ["--headless", "--bot", "--level", "11", "--levels", "1", "--seed", "1"];
  const time = async (binary, extra) => {
    const times = [];
    for (let i = 0; i < REPEATS; ++i) {
      const t0 = process.hrtime.bigint();
      const r = await run(binary, [...args, ...extra, "--data-dir", `/tmp/tt-bench-web-${process.pid}-${i}`]);
      if (r.code !== 0) throw new Error(`${binary} failed: ${r.stderr.slice(-500)}`);
      times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    }
    return median(times);
  };
  // The same command stopped after its first frame: the start-up (node compiles the wasm).
  const [native, nativeStart] = [await time(NATIVE, []), await time(NATIVE, ["--frames", "1"])];
  const [node, nodeStart] = [await time(NODE_GAME, []), await time(NODE_GAME, ["--frames", "1"])];
  row(`headless level index 11 (seed 1, greedy bot, 4,670 frames), wall clock, median of ${REPEATS}: node / native, the level alone (the whole command less the same command stopped after one frame)`,
    `${ms(node - nodeStart)} / ${ms(native - nativeStart)} = ${((node - nodeStart) / (native - nativeStart)).toFixed(2)}x`, "at most 2x");
  row("  the whole command, start-up included: node / native",
    `${ms(node)} / ${ms(native)} = ${(node / native).toFixed(2)}x (start-up ${ms(nodeStart)} / ${ms(nativeStart)})`);
}

const server = await startServer({ root: SITE, port: 0 });
const browser = await launchBrowser();
const chromiumVersion = `Chromium ${browser.version()}`;
try {
  downloadSize();
  await pageReady(browser, server.url);
  await levelPeak(browser, server.url);
  await tapLatency(browser, server.url);
  nativeFrames();
  await headlessLevel();
} finally {
  await browser.close();
  await server.close();
}
console.log(`\nweb benchmarks: ${cpus().length} cores (${cpus()[0].model}), node ${process.version}, ${chromiumVersion} headless with SwiftShader WebGL2, site served from 127.0.0.1 with gzip\n`);
console.log("| what | figure | goal |\n|---|---|---|");
for (const [what, figure, goal] of rows) console.log(`| ${what} | ${figure} | ${goal} |`);
