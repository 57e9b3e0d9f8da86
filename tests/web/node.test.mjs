// The web build's headless game under node against the desktop build: the same command line,
// the same runs to the same state hash, the same log text, and the engine and game suites.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";

import { lastJson, NATIVE, NODE_GAME, run, WEB_BUILD } from "./helpers.mjs";

const scratch = mkdtempSync(join(tmpdir(), "tt-web-node-"));
after(() => rmSync(scratch, { recursive: true, force: true }));
let runs = 0;
const dataDir = () => join(scratch, `data-${++runs}`);

describe("the headless game under node", () => {
  for (const seed of [1, 2, 3]) {
    test(`seed ${seed}, four bot levels: the native state hash, level results and log`, async () => {
      const args = ["--headless", "--bot", "--levels", "4", "--seed", String(seed)];
      const logs = [join(scratch, `native-${seed}.log`), join(scratch, `node-${seed}.log`)];
      const [native, web] = await Promise.all([
        run(NATIVE, [...args, "--data-dir", dataDir(), "--log", logs[0]]),
        run(NODE_GAME, [...args, "--data-dir", dataDir(), "--log", logs[1]]),
      ]);
      assert.equal(native.code, 0, native.stderr);
      assert.equal(web.code, 0, web.stderr);
      assert.match(lastJson(native.stdout).state_hash, /^[0-9a-f]{16}$/);
      // Every line: the level_end lines carry float texts, the exit line the hash.
      assert.equal(web.stdout, native.stdout);
      // The log holds the float texts the number helper writes ("SpawnNextWavePercentage 0.9446294").
      assert.equal(readFileSync(logs[1], "utf8"), readFileSync(logs[0], "utf8"));
    });
  }

  test("a native recording replays under node to the same hash", async () => {
    const recording = join(scratch, "run.rec");
    const native = await run(NATIVE, ["--headless", "--bot", "--levels", "2", "--seed", "7", "--record", recording,
      "--data-dir", dataDir()]);
    assert.equal(native.code, 0, native.stderr);
    const web = await run(NODE_GAME, ["--headless", "--replay", recording, "--data-dir", dataDir()]);
    assert.equal(web.code, 0, web.stderr);
    assert.equal(lastJson(web.stdout).state_hash, lastJson(native.stdout).state_hash);
    assert.equal(lastJson(web.stdout).frames, lastJson(native.stdout).frames);
  });

  test("takes the same command line: bad input exits 2 with the same message", async () => {
    const cases = [
      { args: ["--bogus"], code: 2 },
      { args: ["--levels", "3"], code: 2 },
      { args: ["--seconds", "1e999"], code: 2 },
      { args: ["--headless", "--seconds", "0.5", "--seed", "4"], code: 0 },
      { args: ["--check-level", "content/levels/Level01.json"], code: 0 },
      { args: ["--check-level", "content/_Configuration/LevelsConfiguration.json"], code: 2 },
    ];
    for (const c of cases) {
      const [native, web] = await Promise.all([
        run(NATIVE, [...c.args, "--data-dir", dataDir()]),
        run(NODE_GAME, [...c.args, "--data-dir", dataDir()]),
      ]);
      assert.equal(native.code, c.code, `${c.args.join(" ")}: ${native.stderr}`);
      assert.equal(web.code, c.code, `${c.args.join(" ")}: ${web.stderr}`);
      assert.equal(web.stdout, native.stdout, c.args.join(" "));
      const firstError = (s) => s.split("\n").find((l) => l.startsWith("towertide:")) || "";
      assert.equal(firstError(web.stderr), firstError(native.stderr), c.args.join(" "));
    }
  });
});

test("the engine and game suites pass under node", async () => {
  const suites = await run("node", ["--no-experimental-fetch", join(WEB_BUILD, "node", "towertide_tests.js")],
    { cwd: scratch });
  const summary = suites.stdout.split("\n").filter((l) => /^\[ *(PASSED|FAILED|SKIPPED|NOTE) *\]/.test(l));
  console.log(summary.join("\n"));
  assert.equal(suites.code, 0, suites.stdout.slice(-4000) + suites.stderr.slice(-2000));
  assert.match(suites.stdout, /\[  PASSED  \] \d+ tests?\./);
});

