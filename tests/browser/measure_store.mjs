// What the web store costs and whether two windows on one storage keep one record, in
// headless Chromium with the phone context of the tests:
//   - the time from loading the program's script to the store's mirror read, against the
//     time the program is ready (the store must not hold up the start), for stores of
//     several sizes;
//   - a write's way into the database, and to another window that sees it;
//   - two windows adding to the same counters as fast as they can, through the game's store
//     and, for comparison, through localStorage under a Web Lock: the counts each one lost.
//
//   node tests/browser/measure_store.mjs --site build/web/site [--runs 5] [--seconds 3]
import { launch, PHONE } from './browser.mjs';
import { serve } from './server.mjs';

const argv = process.argv.slice(2);
const arg = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = arg('--site', 'build/web/site');
const runs = Number(arg('--runs', '5'));
const seconds = Number(arg('--seconds', '3'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];
const ms = (x) => `${x.toFixed(1)} ms`;

const server = await serve(site);
const browser = await launch();

// The program loaded (not started: no tap) in `page`; resolves once it is ready.
async function load(page, query = '') {
  await page.goto(`${server.url}/index.html${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && window.Module.calledRun, null, { timeout: 60000 });
}

async function openWindow(context, page) {
  const [other] = await Promise.all([context.waitForEvent('page'),
    page.evaluate(({ width, height }) => {
      window.open('about:blank', '_blank', `popup,noopener,width=${width},height=${height}`);
    }, PHONE.viewport)]);
  return other;
}

try {
  // ---- The mirror read before main ----
  for (const size of [0, 300, 3000, 30000]) {
    const store = [];
    const program = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      if (size) {
        // A database of `size` values made by the store itself, then a fresh page on it.
        await load(page);
        await page.evaluate((n) => {
          for (let k = 0; k < n; ++k) window.Module.mirvaneStore.write(0, `0_record_${k}`, k);
          return new Promise((resolve) => {
            const wait = () => (window.Module.mirvaneStore.pending() ? setTimeout(wait, 10) : resolve());
            wait();
          });
        }, size);
      }
      const started = Date.now();
      await page.goto(`${server.url}/index.html`, { waitUntil: 'commit' });
      await page.waitForFunction(() => window.Module && window.Module.calledRun, null, { timeout: 60000, polling: 5 });
      program.push(Date.now() - started);
      store.push(await page.evaluate(() => window.Module.mirvaneStore.readyAfter()));
      await context.close();
    }
    console.log(`a store of ${size} values: read in ${ms(median(store))} (median of ${runs}; ` +
      `${store.map((x) => x.toFixed(0)).join(', ')}), the program ready after ${median(program)} ms`);
  }

  // ---- A write's way ----
  {
    const context = await browser.newContext(PHONE);
    const a = await context.newPage();
    await load(a);
    const b = await openWindow(context, a);
    await load(b);
    // B hears the store's own news; both clocks are the wall clock in milliseconds.
    await b.evaluate(() => {
      window.heard = [];
      new BroadcastChannel('mirvane-store').onmessage = () => {
        window.heard.push(performance.timeOrigin + performance.now());
      };
    });
    const committed = [];
    const seen = [];
    for (let i = 0; i < 100; ++i) {
      const [at, done] = await a.evaluate(() => new Promise((resolve) => {
        const s = window.Module.mirvaneStore;
        const at = performance.timeOrigin + performance.now();
        s.write(1, 'bench_counter', 1);
        const wait = () => {
          if (s.pending()) setTimeout(wait, 0);
          else resolve([at, performance.timeOrigin + performance.now()]);
        };
        wait();
      }));
      committed.push(done - at);
      const heard = await b.evaluate((n) => window.heard[n], i);
      if (heard !== undefined) seen.push(heard - at);
    }
    console.log(`a write: in the database after ${ms(median(committed))} (p95 ${ms(p95(committed))}), ` +
      `news in the other window after ${ms(median(seen))} (p95 ${ms(p95(seen))}), ${seen.length} of 100 heard`);
    await context.close();
  }

  // ---- Two windows adding at once ----
  const keys = 5;
  const race = async (label, setup, adder, read) => {
    const context = await browser.newContext(PHONE);
    const a = await context.newPage();
    await setup(a);
    const b = await openWindow(context, a);
    await setup(b);
    const counts = await Promise.all([a, b].map((p) => p.evaluate(adder, { keys, ms: seconds * 1000 })));
    const total = counts.reduce((x, y) => x + y, 0);
    await new Promise((r) => setTimeout(r, 500));
    const stored = await read(a);
    console.log(`${label}: ${total} adds in ${seconds} s (${counts.join(' + ')}), ` +
      `the storage holds ${stored}: ${total - stored} lost`);
    await context.close();
  };
  // The game's store: 20 adds in each frame, as a busy frame of play makes.
  await race('IndexedDB through the game\'s store', (p) => load(p), ({ keys, ms }) => new Promise((resolve) => {
    const s = window.Module.mirvaneStore;
    const end = performance.now() + ms;
    let n = 0;
    const frame = () => {
      for (let i = 0; i < 20; ++i, ++n) s.write(1, `bench_${n % keys}`, 1);
      if (performance.now() < end) requestAnimationFrame(frame);
      else {
        const wait = () => (s.pending() ? setTimeout(wait, 10) : resolve(n));
        wait();
      }
    };
    requestAnimationFrame(frame);
  }), async (p) => {
    const values = await p.evaluate((k) => Array.from({ length: k }, (_, i) => window.Module.mirvaneStore.get(`bench_${i}`)), keys);
    return values.reduce((x, y) => x + (y || 0), 0);
  });
  // localStorage, each read-add-write under one Web Lock across the windows.
  await race('localStorage under a Web Lock', (p) => p.goto(`${server.url}/manifest.webmanifest`), async ({ keys, ms }) => {
    const end = performance.now() + ms;
    let n = 0;
    while (performance.now() < end) {
      const key = `bench_${n % keys}`;
      await navigator.locks.request('bench', async () => {
        localStorage.setItem(key, String(Number(localStorage.getItem(key) || 0) + 1));
      });
      ++n;
    }
    return n;
  }, (p) => p.evaluate((k) => Array.from({ length: k }, (_, i) => Number(localStorage.getItem(`bench_${i}`) || 0))
    .reduce((x, y) => x + y, 0), keys));
} finally {
  await browser.close();
  await server.close();
}
