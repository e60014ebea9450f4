// What the web build costs a player, in headless Chromium with the phone context of the tests:
// the site's download, the time from the start tap to the first frame, and the frame times
// while the pilot plays in real time, beside the floor: a page of one WebGL 2 triangle
// (floor.html) on a canvas made like the game's, served by the same server.
//
//   node tests/browser/measure.mjs --site build/web/site [--runs 5] [--frames 1200]
//        [--levels 3] [--seed 1] [--floor-preserve 1] [--compare OTHER_SITE] [--trace [FILE]]
//
// --compare times a second build of the game (another worktree's build/web/site, say) in the
// same runs, interleaved with the first: before and after a change, under the same load.
// --trace plays the game once more under a Chrome trace (and keeps it in FILE, for the
// browser's Performance panel) and says why its long frames ran long (frametrace.mjs).
//
// Each run opens, in fresh contexts of one browser, the floor, the game (?autoplay=LEVELS&
// realtime=1) and the game waiting for its start tap; the order of floor and game alternates
// from run to run. Frame times are the gaps between requestAnimationFrame timestamps, taken
// the same way on both pages once their first frames are drawn: the percentiles of each run,
// then the median over the runs, and the game's over the floor's. "Over 1.5 vsyncs" counts the
// frames that missed the next vsync. "CPU" is the processor time the page's renderer and the
// GPU process (where SwiftShader draws) took per frame while it was timed: what a page asks of
// the machine, to compare between the pages of one run (SwiftShader's idle threads spin for a
// while, so it grows when the machine has cores to spare). The tap time runs from the tap's
// event to the end of the browser callback that draws the game's first frame.
import fs from 'node:fs';
import path from 'node:path';
import { launch, PHONE } from './browser.mjs';
import { analyseTrace, FRAME_MARK, printAnalysis, TRACE_CATEGORIES } from './frametrace.mjs';
import { serve } from './server.mjs';

const argv = process.argv.slice(2);
const arg = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = arg('--site', 'build/web/site');
const compare = arg('--compare', null);
const runs = Number(arg('--runs', '5'));
const frames = Number(arg('--frames', '1200'));
const levels = Number(arg('--levels', '3'));
const seed = Number(arg('--seed', '1'));
const floorPreserve = arg('--floor-preserve', '1');
const traced = argv.includes('--trace');
const traceFile = traced && !/^--/.test(arg('--trace', '--')) ? arg('--trace') : null;
// Frames left out after the first one, on both pages: the page settling after its load.
const settle = 30;
const floorPage = path.join(path.dirname(new URL(import.meta.url).pathname), 'floor.html');

for (const dir of compare ? [site, compare] : [site]) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`measure.mjs: ${dir} is no built site (it has no index.html)`);
    process.exit(2);
  }
  const bytes = fs.readdirSync(dir, { recursive: true })
    .map((f) => path.join(dir, f))
    .filter((f) => fs.statSync(f).isFile())
    .reduce((sum, f) => sum + fs.statSync(f).size, 0);
  console.log(`site ${dir}: ${(bytes / 1e6).toFixed(2)} MB in all`);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : 0.5 * (s[m - 1] + s[m]);
};
// Nearest rank: the smallest gap that at least p of the gaps do not exceed.
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];

// In the page: the gaps between `n` animation frames after `skip` more, in milliseconds; with
// `mark`, each timed frame also leaves a performance mark for a trace to find.
function frameGaps([n, skip, mark]) {
  return new Promise((resolve) => {
    const gaps = [];
    let last = 0;
    let left = skip;
    const step = (now) => {
      if (left > 0) --left;
      else if (last) gaps.push(now - last);
      if (left === 0) {
        last = now;
        if (mark) performance.mark(mark);
      }
      if (gaps.length < n) requestAnimationFrame(step);
      else resolve(gaps);
    };
    requestAnimationFrame(step);
  });
}

function summary(gaps) {
  const s = [...gaps].sort((a, b) => a - b);
  return {
    p50: percentile(s, 0.5),
    p95: percentile(s, 0.95),
    p99: percentile(s, 0.99),
    long: s.filter((g) => g > 1.5 * (1000 / 60)).length / s.length,
  };
}

// Processor seconds so far of the renderers and of the GPU process. One page is open at a
// time, so the renderers' sum is that page's.
async function cpuTimes(browserCdp) {
  const { processInfo } = await browserCdp.send('SystemInfo.getProcessInfo');
  const sum = (type) => processInfo.filter((p) => p.type === type).reduce((t, p) => t + p.cpuTime, 0);
  return { page: sum('renderer'), gpu: sum('GPU') };
}

// Times `frames` frames of a page whose first frame `ready` waits for.
async function timeFrames(page, browserCdp, ready) {
  await page.waitForFunction(ready, null, { polling: 'raf', timeout: 60000 });
  const readyAt = Date.now();
  const before = await cpuTimes(browserCdp);
  const gaps = await page.evaluate(frameGaps, [frames, settle]);
  const after = await cpuTimes(browserCdp);
  const n = frames + settle;
  return {
    ...summary(gaps),
    readyAt,
    pageCpu: (1000 * (after.page - before.page)) / n,
    gpuCpu: (1000 * (after.gpu - before.gpu)) / n,
  };
}

async function measureFloor(browser, browserCdp, url) {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.goto(`${url}/floor.html?preserve=${floorPreserve}`, { waitUntil: 'load' });
    return await timeFrames(page, browserCdp, () => window.floorFrames > 0);
  } finally {
    await context.close();
  }
}

// The game once more, its timed frames under a trace.
async function traceGame(browser, url) {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.goto(`${url}/index.html?autoplay=${levels}&seed=${seed}&realtime=1`,
      { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.Module && window.Module.calledRun &&
      window.Module._mirvane_test_frames() > 0, null, { polling: 'raf', timeout: 60000 });
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    await page.evaluate(frameGaps, [frames, settle, FRAME_MARK]);
    const trace = await browser.stopTracing();
    if (traceFile) fs.writeFileSync(traceFile, trace);
    const parsed = JSON.parse(trace.toString());
    return analyseTrace(parsed.traceEvents || parsed);
  } finally {
    await context.close();
  }
}

async function measureGame(browser, browserCdp, url) {
  // A fresh context each time: nothing cached, as on a first visit.
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    const opened = Date.now();
    await page.goto(`${url}/index.html?autoplay=${levels}&seed=${seed}&realtime=1`,
      { waitUntil: 'domcontentloaded' });
    const drawn = () => page.evaluate(() => window.Module._mirvane_test_frames());
    const s = await timeFrames(page, browserCdp, () => window.Module && window.Module.calledRun &&
      window.Module._mirvane_test_frames() > 0);
    const firstFrame = s.readyAt - opened;
    // The pilot must still be playing at the end, or the last gaps timed a page at rest.
    const count = await drawn();
    if (count < frames) throw new Error(`the game drew ${count} frames, fewer than timed: more --levels`);
    return { ...s, firstFrame };
  } finally {
    await context.close();
  }
}

// The tap's time and the end of the callback that draws the first frame, both on the page's
// clock: every animation-frame callback is wrapped until then.
function watchFirstFrame() {
  window.addEventListener('touchstart', (e) => {
    if (window.mvTapAt === undefined) window.mvTapAt = e.timeStamp;
  }, { capture: true });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((now) => {
    callback(now);
    const m = window.Module;
    if (window.mvFirstFrameAt === undefined && m && m._mirvane_test_frames &&
        m._mirvane_test_frames() > 0) {
      window.mvFirstFrameAt = performance.now();
      window.requestAnimationFrame = raf;
    }
  });
}

async function measureTap(browser, url) {
  const context = await browser.newContext(PHONE);
  try {
    await context.addInitScript(watchFirstFrame);
    const page = await context.newPage();
    await page.goto(`${url}/index.html`, { waitUntil: 'load' });
    await page.waitForSelector('#start:not(.hidden)', { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    const { width, height } = PHONE.viewport;
    const point = { x: width / 2, y: height / 2, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => window.mvFirstFrameAt !== undefined, null, { timeout: 30000 });
    return await page.evaluate(() => window.mvFirstFrameAt - window.mvTapAt);
  } finally {
    await context.close();
  }
}

const f1 = (x) => x.toFixed(1).padStart(6);
const brief = (s) => `${f1(s.p50)}${f1(s.p95)}${f1(s.p99)} (${(100 * s.long).toFixed(1)} % long, ` +
  `CPU ${s.pageCpu.toFixed(1)} + ${s.gpuCpu.toFixed(1)})`;

// One entry per page measured: the floor, the game, and the game to compare with.
const pages = [{ name: 'floor', list: [] }, { name: 'game', list: [], taps: [] }];
if (compare) pages.push({ name: 'compared', list: [], taps: [] });
const servers = [await serve(site, { '/floor.html': floorPage })];
if (compare) servers.push(await serve(compare));
const browser = await launch();
try {
  const browserCdp = await browser.newBrowserCDPSession();
  console.log(`Chromium ${browser.version()}; ${runs} runs of ${frames} frames ` +
    `(floor preserve=${floorPreserve}, game ?autoplay=${levels}&seed=${seed}&realtime=1)`);
  console.log('per run: p50 p95 p99 ms (frames over 1.5 vsyncs, CPU ms per frame page + GPU process)');
  for (let i = 0; i < runs; ++i) {
    // Each run in another order, so that a slow spell of the machine falls on each page in turn.
    const order = pages.map((_, k) => (k + i) % pages.length);
    for (const k of order) {
      const p = pages[k];
      if (p.name === 'floor') p.list.push(await measureFloor(browser, browserCdp, servers[0].url));
      else p.list.push(await measureGame(browser, browserCdp, servers[p.name === 'game' ? 0 : 1].url));
    }
    for (const k of order) {
      const p = pages[k];
      if (p.taps) p.taps.push(await measureTap(browser, servers[p.name === 'game' ? 0 : 1].url));
    }
    console.log(`run ${i + 1}: ${pages.map((p) => `${p.name}${brief(p.list[i])}`).join(' | ')}` +
      ` | tap to first frame ${pages.filter((p) => p.taps).map((p) => `${p.taps[i].toFixed(0)} ms`).join(', ')}`);
  }
  if (traced) {
    console.log(`\ntraced${traceFile ? ` into ${traceFile}` : ''}:`);
    printAnalysis(await traceGame(browser, servers[0].url));
  }
} finally {
  await browser.close();
  for (const s of servers) await s.close();
}

const keys = ['p50', 'p95', 'p99', 'long', 'pageCpu', 'gpuCpu'];
const med = (list) => Object.fromEntries(keys.map((k) => [k, median(list.map((s) => s[k]))]));
const floor = med(pages[0].list);
console.log(`\nmedians of ${runs} runs      p50    p95    p99  long %  CPU page  CPU GPU (ms per frame)`);
for (const p of pages) {
  const m = med(p.list);
  console.log(`${p.name.padEnd(22)}${f1(m.p50)} ${f1(m.p95)} ${f1(m.p99)} ${(100 * m.long).toFixed(2).padStart(6)}` +
    `${m.pageCpu.toFixed(1).padStart(10)}${m.gpuCpu.toFixed(1).padStart(9)}`);
  if (p.name !== 'floor') {
    const r = (k) => `${(m[k] / floor[k]).toFixed(2)}x`.padStart(7);
    console.log(`${`  ${p.name}/floor`.padEnd(22)}${r('p50')}${r('p95')}${r('p99')}`);
  }
}
for (const p of pages.filter((q) => q.taps)) {
  console.log(`${p.name}: tap to first frame median ${median(p.taps).toFixed(0)} ms ` +
    `(${p.taps.map((x) => x.toFixed(0)).join(', ')}); page opened to first frame (autoplay, ` +
    `first visit) median ${median(p.list.map((g) => g.firstFrame)).toFixed(0)} ms`);
}
