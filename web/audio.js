// The page's side of the game's sound (platform/audio/device_output_web.cpp), linked into the
// game's module (emcc --js-library). One WebAudio context, asked for at the mixer's 48 kHz, and a
// ScriptProcessorNode whose callback, on the page's thread, has the game render each block into
// two channel buffers in the wasm memory and copies them out (the README's web section says why
// this node and not an audio worklet).
//
// The context starts suspended until the first tap (browsers start no sound before a gesture):
// the page (web/page.js) resumes every context it sees made on a tap. A hidden page suspends the
// context, so nothing is played or rendered there; visible again, it resumes once the page has
// had a gesture. window.ttAudio tells the page's tests and benchmarks what the output is doing.
mergeInto(LibraryManager.library, {
  $ttWebAudio: {
    context: null, // the page's one AudioContext, from open to close
    node: null, // its ScriptProcessorNode
    frames: 0, // frames of every block
    onVisibility: null, // the visibilitychange listener, from start to close
  },

  TtWebAudioOpen__deps: ["$ttWebAudio"],
  TtWebAudioOpen: function (wantRate, ratePtr, reasonPtr, reasonSize) {
    const a = ttWebAudio;
    const refuse = (text) => {
      stringToUTF8(text, reasonPtr, reasonSize);
      return 0;
    };
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return refuse("this browser offers no WebAudio");
    let context = null;
    try {
      context = new Context({ latencyHint: "interactive", sampleRate: wantRate });
    } catch (e) {
      // An older browser knows no options, or not this rate: its own rate, resampled to.
      try {
        context = new Context();
      } catch (e2) {
        return refuse("the browser refused an audio context (" + e2 + ")");
      }
    }
    if (typeof context.createScriptProcessor !== "function") {
      if (context.close) context.close().catch(() => {});
      return refuse("this browser's WebAudio has no ScriptProcessorNode");
    }
    // A block of at least 20 ms and of at least two of the device's own buffers: the page's thread
    // has a whole block's time to answer between two frames before the sound breaks up.
    const rate = context.sampleRate;
    const device = context.baseLatency > 0 ? context.baseLatency * rate : 0;
    let frames = 256;
    while (frames < 16384 && frames < Math.max(0.02 * rate, 2 * device)) frames *= 2;
    let node;
    try {
      node = context.createScriptProcessor(frames, 0, 2);
    } catch (e) {
      if (context.close) context.close().catch(() => {});
      return refuse("the browser refused an audio node (" + e + ")");
    }
    a.context = context;
    a.node = node;
    a.frames = frames;
    HEAP32[ratePtr >> 2] = rate;
    return frames;
  },

  TtWebAudioStart__deps: ["$ttWebAudio"],
  TtWebAudioStart: function (fill, user, left, right) {
    const a = ttWebAudio;
    const context = a.context;
    const frames = a.frames;
    const render = wasmTable.get(fill);
    // For the page's tests and benchmarks: blocks handed out, those with sound in them (a peak
    // above -80 dBFS), the loudest sample, the milliseconds spent rendering them, and when the
    // last block with sound after a silent one was handed out (performance.now()).
    const stats = {
      context, node: a.node, rate: context.sampleRate, frames,
      blocks: 0, loudBlocks: 0, peak: 0, renderMs: 0, soundStartedAt: 0, failed: false,
      get state() { return context.state; },
    };
    let wasLoud = false;
    window.ttAudio = stats;
    let views = null; // the two channels in the wasm memory; made again when the memory grows
    a.node.onaudioprocess = (event) => {
      const out = event.outputBuffer;
      const silence = () => {
        for (let c = 0; c < out.numberOfChannels; ++c) out.getChannelData(c).fill(0);
      };
      if (stats.failed || ABORT) return silence();
      const t0 = performance.now();
      let peak;
      try {
        peak = render(user);
      } catch (e) {
        stats.failed = true; // the game plays on without sound
        console.error("[error] the sound stopped: " + e);
        return silence();
      }
      if (!views || views[0].buffer !== HEAPF32.buffer) {
        views = [new Float32Array(HEAPF32.buffer, left, frames), new Float32Array(HEAPF32.buffer, right, frames)];
      }
      out.getChannelData(0).set(views[0]);
      out.getChannelData(1).set(views[1]);
      const t1 = performance.now();
      stats.renderMs += t1 - t0;
      stats.blocks += 1;
      const loud = peak > 1e-4;
      if (loud) stats.loudBlocks += 1;
      if (loud && !wasLoud) stats.soundStartedAt = t1;
      wasLoud = loud;
      if (peak > stats.peak) stats.peak = peak;
    };
    a.onVisibility = () => {
      if (document.hidden) {
        if (context.state === "running") context.suspend().catch(() => {});
      } else if (!navigator.userActivation || navigator.userActivation.hasBeenActive) {
        context.resume().catch(() => {});
      }
    };
    document.addEventListener("visibilitychange", a.onVisibility);
    a.node.connect(context.destination);
  },

  TtWebAudioRunning__deps: ["$ttWebAudio"],
  TtWebAudioRunning: function () {
    return ttWebAudio.context && ttWebAudio.context.state === "running" ? 1 : 0;
  },

  TtWebAudioClose__deps: ["$ttWebAudio"],
  TtWebAudioClose: function () {
    const a = ttWebAudio;
    if (!a.context) return;
    if (a.onVisibility) document.removeEventListener("visibilitychange", a.onVisibility);
    a.node.onaudioprocess = null;
    a.node.disconnect();
    if (a.context.close) a.context.close().catch(() => {});
    a.context = a.node = a.onVisibility = null;
    delete window.ttAudio;
  },
});
