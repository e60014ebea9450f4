// What the web build costs a player: the site's files (raw, and the gzip and brotli copies a
// server sends), what a first visit takes on the wire up to "Tap to start" and how long that
// takes on slow links, the time from opening the page to its first frame, and the frame times
// while the pilot plays in real time, in headless Chromium with the phone context of the
// tests.
//
//   node tests/browser/measure.mjs --site build/web/site [--runs 5] [--frames 600]
import fs from 'node:fs';
import path from 'node:path';
import { launch, PHONE } from './browser.mjs';
import { serve } from './server.mjs';

const argv = process.argv.slice(2);
const arg = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = arg('--site', 'build/web/site');
const runs = Number(arg('--runs', '5'));
const frames = Number(arg('--frames', '600'));
// The browser's own presets for fast 4G and fast 3G links.
const LINKS = [
  { name: '9 Mbit/s, 165 ms', down: 9e6, up: 1.5e6, latency: 165 },
  { name: '1.6 Mbit/s, 563 ms', down: 1.6e6, up: 0.75e6, latency: 562.5 },
];

const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : 0);
const files = fs.readdirSync(site, { recursive: true })
  .filter((f) => fs.statSync(path.join(site, f)).isFile() && !/\.(gz|br)$/.test(f))
  .sort();
const kB = (n) => (n ? (n / 1000).toFixed(1) : '-').padStart(9);
console.log(`${'file'.padEnd(34)}      raw      gzip    brotli  (kB)`);
let all = [0, 0, 0];
for (const f of files) {
  const p = path.join(site, f);
  const row = [size(p), size(p + '.gz'), size(p + '.br')];
  all = all.map((n, i) => n + (row[i] || row[0]));
  console.log(`${f.padEnd(34)}${row.map(kB).join(' ')}`);
}
console.log(`${'all'.padEnd(34)}${all.map(kB).join(' ')}`);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const server = await serve(site);
const browser = await launch();
try {
  const firstFrames = [];
  for (let i = 0; i < runs; ++i) {
    // A fresh context each time: nothing cached, as on a first visit.
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(`${server.url}/index.html?autoplay=1&seed=1&realtime=1`,
      { waitUntil: 'domcontentloaded' });
    firstFrames.push(await page.evaluate(() => new Promise((resolve) => {
      const poll = () => {
        const m = window.Module;
        if (m && m.calledRun && m._mirvane_test_frames() > 0) resolve(performance.now());
        else setTimeout(poll, 2);
      };
      poll();
    })));
    if (i === runs - 1) {
      // The pilot plays at one step per drawn frame: the intervals between frames.
      const t = await page.evaluate((n) => new Promise((resolve) => {
        const gaps = [];
        let last = 0;
        const step = (now) => {
          if (last) gaps.push(now - last);
          last = now;
          if (gaps.length < n) requestAnimationFrame(step);
          else resolve(gaps);
        };
        requestAnimationFrame(step);
      }), frames);
      t.sort((a, b) => a - b);
      console.log(`frames while the pilot plays: median ${median(t).toFixed(1)} ms, ` +
        `p99 ${t[Math.floor(t.length * 0.99)].toFixed(1)} ms over ${t.length}`);
    }
    await context.close();
  }
  console.log(`first frame after opening the page: median ${median(firstFrames).toFixed(0)} ms ` +
    `(${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);

  // A first visit on a slow link, counted at the server: every byte to "Tap to start".
  for (const link of LINKS) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: link.latency, downloadThroughput: link.down / 8, uploadThroughput: link.up / 8,
    });
    const before = server.bytes();
    const opened = Date.now();
    await page.goto(`${server.url}/index.html`, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#start:not(.hidden)', { timeout: 300000 });
    const took = (Date.now() - opened) / 1000;
    console.log(`first visit at ${link.name}: "Tap to start" after ${took.toFixed(1)} s, ` +
      `${((server.bytes() - before) / 1000).toFixed(1)} kB on the wire`);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
