// What the web build's download costs a player: the site's files (raw, and the gzip and
// brotli copies a server sends), and what a first visit takes on the wire up to "Tap to start"
// and how long that takes on slow links, in headless Chromium with the phone context of the
// tests. Frame times and the start tap are measure.mjs's.
//
//   node tests/browser/measure_download.mjs --site build/web/site
import fs from 'node:fs';
import path from 'node:path';
import { launch, PHONE } from './browser.mjs';
import { serve } from './server.mjs';

const argv = process.argv.slice(2);
const arg = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = arg('--site', 'build/web/site');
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

const server = await serve(site);
const browser = await launch();
try {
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
