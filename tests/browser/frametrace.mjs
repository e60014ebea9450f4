// Why frames run long, from a Chrome trace of the game (measure.mjs --trace): each frame that
// missed its vsync is put down to the page's main thread (its animation-frame callback ran
// long), to the GPU process (a SwapBuffers there, which waits for SwiftShader to draw the
// page's WebGL and the compositor's frame, outlasted a vsync) or to neither; beside that the
// main thread's and the GPU process's busy time per frame, the garbage collections, and the
// functions the sampling profiler found in the long callbacks (the wasm's names only in a
// build linked with --profiling-funcs).
export const TRACE_CATEGORIES = [
  'devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8',
  'disabled-by-default-v8.gc', 'disabled-by-default-v8.cpu_profiler', 'gpu', 'viz', 'toplevel',
];
export const FRAME_MARK = 'mirvane-frame';

const VSYNC = 1000 / 60;
// Wrappers every sample of a frame passes through: they say nothing about its cost.
const WRAPPERS = new Set(['(root)', '(program)', '(idle)', '(garbage collector)', 'Browser_mainLoop_runner',
  'runIter', 'callUserCallback', 'browserIterationFunc', 'js-to-wasm:i:', 'wasm-to-js', '(anonymous namespace)::FrameCallback(void*)']);

function threadNames(events) {
  const names = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  }
  return names;
}

// The sampling profiler's samples on one thread: [time in µs, stack as function names].
function samplesOf(events, pid, tid) {
  const starts = new Map();
  for (const e of events) {
    if (e.name === 'Profile' && e.pid === pid && e.tid === tid) starts.set(e.id, e.args.data.startTime);
  }
  const nodes = new Map();
  const clock = new Map(starts);
  const out = [];
  const chunks = events.filter((e) => e.name === 'ProfileChunk' && e.pid === pid && starts.has(e.id))
    .sort((a, b) => a.ts - b.ts);
  for (const e of chunks) {
    const { cpuProfile = {}, timeDeltas = [] } = e.args.data;
    for (const n of cpuProfile.nodes || []) nodes.set(`${e.id}:${n.id}`, n);
    (cpuProfile.samples || []).forEach((id, i) => {
      clock.set(e.id, clock.get(e.id) + (timeDeltas[i] || 0));
      out.push([clock.get(e.id), `${e.id}:${id}`]);
    });
  }
  const stack = (key) => {
    const names = [];
    const id = key.split(':')[0];
    for (let n = nodes.get(key); n; n = n.parent !== undefined ? nodes.get(`${id}:${n.parent}`) : null) {
      names.push(n.callFrame.functionName || '(anonymous)');
    }
    return names;
  };
  return out.sort((a, b) => a[0] - b[0]).map(([t, key]) => [t, stack(key)]);
}

export function analyseTrace(events) {
  const names = threadNames(events);
  const marks = events.filter((e) => e.name === FRAME_MARK && e.cat === 'blink.user_timing')
    .sort((a, b) => a.ts - b.ts);
  if (marks.length < 2) return null;
  const { pid, tid } = marks[0];
  const complete = events.filter((e) => e.ph === 'X' && e.dur !== undefined);
  const onMain = (e) => e.pid === pid && e.tid === tid;
  const callbacks = complete.filter((e) => onMain(e) && e.name === 'FireAnimationFrame');
  const swaps = complete.filter((e) => e.name === 'SkiaOutputSurfaceImplOnGpu::SwapBuffers');
  const first = marks[0].ts, last = marks[marks.length - 1].ts;
  const within = (e) => e.ts >= first && e.ts < last;
  const busy = (pred) => complete.filter((e) => pred(e) && within(e) && e.name === 'ThreadControllerImpl::RunTask')
    .reduce((t, e) => t + e.dur, 0) / 1000;
  const frames = marks.length - 1;

  const causes = { 'main thread': 0, 'GPU process': 0, neither: 0 };
  const longCallbacks = [];
  for (let i = 0; i < frames; ++i) {
    const a = marks[i].ts, b = marks[i + 1].ts;
    if (b - a < 1500 * VSYNC) continue;
    const callback = callbacks.filter((e) => e.ts >= a - 1000 && e.ts < b)
      .reduce((m, e) => (e.dur > (m ? m.dur : 0) ? e : m), null);
    const swap = swaps.filter((e) => e.ts + e.dur >= a - 1000 * VSYNC && e.ts < b)
      .reduce((m, e) => Math.max(m, e.dur), 0);
    if (callback && callback.dur > 750 * VSYNC) {
      ++causes['main thread'];
      longCallbacks.push(callback);
    } else if (swap > 1000 * VSYNC) {
      ++causes['GPU process'];
    } else {
      ++causes.neither;
    }
  }

  // Inclusive sampled time of each function within the long callbacks.
  const hot = new Map();
  const samples = samplesOf(events, pid, tid);
  for (const c of longCallbacks) {
    const inWindow = samples.filter(([t]) => t >= c.ts && t < c.ts + c.dur);
    inWindow.forEach(([t, stack], k) => {
      const next = k + 1 < inWindow.length ? inWindow[k + 1][0] : c.ts + c.dur;
      for (const f of new Set(stack)) {
        if (!WRAPPERS.has(f)) hot.set(f, (hot.get(f) || 0) + (next - t) / 1000);
      }
    });
  }

  const gcs = complete.filter((e) => onMain(e) && within(e) && /^(MinorGC|MajorGC|V8\.GCFinalizeMC|V8\.GCScavenger)$/.test(e.name));
  const gpuMain = [...names].find(([, n]) => n === 'CrGpuMain');
  return {
    frames,
    long: frames ? Object.values(causes).reduce((s, n) => s + n, 0) : 0,
    causes,
    mainPerFrame: busy(onMain) / frames,
    gpuPerFrame: gpuMain ? busy((e) => `${e.pid}:${e.tid}` === gpuMain[0]) / frames : NaN,
    swapP95: (() => {
      const d = swaps.filter(within).map((e) => e.dur / 1000).sort((x, y) => x - y);
      return d.length ? d[Math.min(d.length - 1, Math.ceil(0.95 * d.length) - 1)] : NaN;
    })(),
    gc: { count: gcs.length, ms: gcs.reduce((t, e) => t + e.dur, 0) / 1000 },
    hot: [...hot].sort((x, y) => y[1] - x[1]).slice(0, 12),
  };
}

export function printAnalysis(a, print = console.log) {
  if (!a) {
    print('trace: no frames marked');
    return;
  }
  print(`trace: ${a.frames} frames, ${a.long} over 1.5 vsyncs: ` +
    Object.entries(a.causes).map(([k, n]) => `${n} ${k}`).join(', '));
  print(`  busy per frame: page main thread ${a.mainPerFrame.toFixed(1)} ms, GPU process main ` +
    `thread ${a.gpuPerFrame.toFixed(1)} ms (SwapBuffers p95 ${a.swapP95.toFixed(1)} ms); ` +
    `garbage collections: ${a.gc.count}, ${a.gc.ms.toFixed(1)} ms`);
  if (a.hot.length) {
    print('  in the long callbacks (sampled, inclusive):');
    for (const [f, ms] of a.hot) print(`    ${ms.toFixed(1).padStart(7)} ms  ${f.length > 110 ? f.slice(0, 107) + '...' : f}`);
  }
}
