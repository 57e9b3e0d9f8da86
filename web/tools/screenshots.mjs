// The README's pictures of the page in a phone's browser: the menu, and the tutorial just after
// a real touch drag sent soldiers. Debian's chromium as the browser tests drive it (390 x 844,
// touch, mobile), on the site `make web` built, served from 127.0.0.1 for the length of the run.
//
//   node web/tools/screenshots.mjs [--out docs]
import { join, resolve } from "node:path";

import { consoleOf, launchBrowser, PHONE, ROOT, SITE, touchDrag, waitReady } from "../../tests/web/helpers.mjs";
import { startServer } from "./serve.mjs";

const outIndex = process.argv.indexOf("--out");
const out = resolve(ROOT, outIndex > 0 ? process.argv[outIndex + 1] : "docs");

const server = await startServer({ root: SITE, port: 0 });
const browser = await launchBrowser();
try {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const log = consoleOf(page);
  // Every log line, so the drag below can wait for its send; no offline copy to keep.
  await page.goto(`${server.url}?seed=1&log=1&sw=0`);
  await waitReady(page);
  await page.waitForTimeout(1500);  // the menu's fade-in
  await page.screenshot({ path: join(out, "web-menu.png") });

  await page.touchscreen.tap(195, 600);
  await log.wait("Open Gameplay");
  await log.wait("Tutorial hand shows the drag");
  await page.waitForTimeout(1500);  // the camera's blend to the play view
  // The tutorial's drag, from the castle's tower to the tower ahead of it (CSS pixels).
  await touchDrag(page, [195, 540], [162, 435]);
  await log.wait("SendUnitsToTower FROM: CastleTower");
  await page.waitForTimeout(300);  // the soldiers on their way
  await page.screenshot({ path: join(out, "web-play.png") });
  console.log(`wrote ${join(out, "web-menu.png")} and ${join(out, "web-play.png")}`);
} finally {
  await browser.close();
  await server.close();
}
