// The page around the game: reads the URL options into the game's command line, mounts the
// browser's storage at the data folder, shows loading, warnings and fatal messages, routes the
// engine log to the console, asks for fullscreen on the first tap, maps the browser's back
// button to the game's back key and keeps the service worker's cache current.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const statusBox = document.getElementById("status");
  const warningBox = document.getElementById("warning");
  const messageBox = document.getElementById("message");

  // ---- messages in the page (not only the console) --------------------------------------------
  function fatal(title, text) {
    statusBox.hidden = true;
    messageBox.querySelector("h1").textContent = title;
    messageBox.querySelector("p").textContent = text;
    messageBox.hidden = false;
    window.ttFatal = title + ": " + text;
  }

  let warned = false;
  function warnOnce(text) {
    if (warned) return;
    warned = true;
    warningBox.textContent = text;
    warningBox.hidden = false;
    setTimeout(() => { warningBox.hidden = true; }, 8000);
  }

  function setProgress(done, total) {
    const bar = statusBox.querySelector(".bar div");
    if (total > 0) bar.style.width = Math.round((100 * done) / total) + "%";
  }

  function hasWebGL2() {
    try {
      return !!document.createElement("canvas").getContext("webgl2");
    } catch (e) {
      return false;
    }
  }

  // ---- the URL as the game's command line ------------------------------------------------------
  // ?seed=N ?level=L ?bot[=greedy|idle] ?levels=N mirror the options of the same names; ?log=1 is
  // --verbose (in a window the game shows only warnings and errors unless asked for every line).
  function commandLine() {
    const args = params.get("log") === "1" ? ["--verbose"] : [];
    if (params.has("bot")) {
      args.push("--bot");
      if (params.get("bot")) args.push(params.get("bot"));
    }
    for (const name of ["seed", "level", "levels"]) {
      if (params.has(name)) args.push("--" + name, params.get(name));
    }
    return args;
  }

  // ---- lasting storage (web/pre.js mounts it; the page only warns) -----------------------------
  function storageRefused(error) {
    console.warn("[warning] the browser refused storage: " + error);
    warnOnce("This browser does not keep data for this page: your progress will not be kept.");
  }

  // ---- the engine log ----------------------------------------------------------------------------
  // The game writes warnings and errors to the console, and every line with ?log=1.
  function logLine(line) {
    if (line.startsWith("[error]")) console.error(line);
    else if (line.startsWith("[warning]")) console.warn(line);
    else console.log(line);
    // The command line's own errors ("towertide: --levels needs --bot; usage: ...").
    if (line.startsWith("towertide: ")) fatal("Tower Tide cannot start", line.slice(11).split("; usage")[0]);
  }

  // ---- the first tap, the back button, the cache -------------------------------------------------
  // Every WebAudio context the game makes (older Safari names it webkitAudioContext), resumed on
  // a tap: before a gesture browsers keep it suspended, and a phone may interrupt it (a call).
  const audioContexts = new Set();
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Native = window[name];
    if (!Native) continue;
    window[name] = function (...args) {
      const ctx = new Native(...args);
      audioContexts.add(ctx);
      return ctx;
    };
    window[name].prototype = Native.prototype;
  }
  function resumeAudio() {
    for (const ctx of audioContexts) {
      if (ctx.state !== "running" && ctx.state !== "closed") ctx.resume().catch(() => {});
    }
  }

  function onFirstTap(event) {
    resumeAudio();
    if (event.type !== "touchend" || params.get("fullscreen") === "0") return;
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" }).then(() => {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("portrait").catch(() => {});
      }).catch(() => {});
    }
  }
  for (const type of ["touchend", "mouseup", "keyup"]) {
    document.addEventListener(type, onFirstTap, { once: true, capture: true, passive: true });
  }
  // Audio made later (after the first tap), or stopped since, may wait for a gesture: any tap resumes it.
  for (const type of ["touchend", "mouseup", "keyup"]) document.addEventListener(type, resumeAudio, { passive: true });

  // The back button (a phone's, the browser's) is the game's back key; the page keeps one entry.
  history.replaceState({ towertide: "base" }, "");
  history.pushState({ towertide: "game" }, "");
  window.addEventListener("popstate", () => {
    if (Module._TtWebBack) Module._TtWebBack();
    history.pushState({ towertide: "game" }, "");
  });

  // A new build installs its cache in the background; once this page has all it needs, the new
  // one is let in, so the next visit runs the new build whole and never a mix of the two.
  let registration = null;
  function letNewBuildIn() {
    if (registration && registration.waiting) registration.waiting.postMessage("activate");
  }
  if ("serviceWorker" in navigator && window.isSecureContext && params.get("sw") !== "0") {
    navigator.serviceWorker.register("sw.js").then((reg) => {
      registration = reg;
      reg.addEventListener("updatefound", () => {
        const worker = reg.installing;
        if (worker) worker.addEventListener("statechange", () => { if (window.ttReady) letNewBuildIn(); });
      });
      if (window.ttReady) letNewBuildIn();
    }).catch((e) => console.warn("[warning] no offline copy: " + e));
  }

  // ---- the game ----------------------------------------------------------------------------------
  if (!hasWebGL2()) {
    fatal("WebGL2 is needed", "This browser cannot draw the game: it offers no WebGL2. " +
      "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.");
    return;
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: commandLine(),
    print: (line) => console.log(line),
    printErr: logLine,
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) setProgress(Number(m[1]), Number(m[2]));
    },
    ttPage: {
      logEveryLine: params.get("log") === "1",
      pixelRatioCap: Number(params.get("dpr")) > 0 ? Number(params.get("dpr")) : 2,
      frameStats: params.get("stats") === "1" ? [] : null, // per frame: [time, work ms, instances, triangles, draw calls]
      instances: params.get("instances") || "", // "instanced" or "batched" overrides the renderer's choice
      renderer: null, // { name, instances }: the WebGL2 renderer and how instances are drawn on it
      dataDir: "/data", // the game's --data-dir, kept in IndexedDB
      storageRefused,
      ready() {
        statusBox.hidden = true;
        window.ttReadyAt = performance.now(); // milliseconds after the navigation began
        window.ttReady = true;
        window.dispatchEvent(new Event("ttready"));
        letNewBuildIn();
      },
      ended() {
        window.ttEnded = true;
        window.dispatchEvent(new Event("ttended"));
      },
      fatal(text) {
        fatal("Tower Tide cannot start", text);
      },
    },
    onAbort: (what) => fatal("Tower Tide stopped", String(what)),
  };

  const script = document.createElement("script");
  script.src = "towertide.js";
  script.onerror = () => fatal("Tower Tide cannot load", "The game's files did not arrive; check the connection.");
  document.body.appendChild(script);
})();
