// What the web build costs a player: the site's download, the time from opening the page to
// its first frame, and the frame times while the pilot plays in real time, in headless
// Chromium with the phone context of the tests.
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

const bytes = fs.readdirSync(site, { recursive: true })
  .map((f) => path.join(site, f))
  .filter((f) => fs.statSync(f).isFile())
  .reduce((sum, f) => sum + fs.statSync(f).size, 0);
console.log(`site: ${(bytes / 1e6).toFixed(2)} MB in all`);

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
} finally {
  await browser.close();
  await server.close();
}
