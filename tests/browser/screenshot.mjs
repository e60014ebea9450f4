// The README's picture of the game on a phone: the pilot plays a level of the built site in
// headless Chromium, and a screenshot is taken a few seconds in.
//
//   node screenshot.mjs --site build/web/site --out docs/web_phone.png
import path from 'node:path';
import { launch, PHONE } from './browser.mjs';
import { serve } from './server.mjs';

const argv = process.argv.slice(2);
const arg = (name, def) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : def);
const site = arg('--site', 'build/web/site');
const out = path.resolve(arg('--out', 'docs/web_phone.png'));
const seconds = Number(arg('--after', '8'));

const server = await serve(site);
const browser = await launch();
try {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1.5 });
  const page = await context.newPage();
  await page.goto(`${server.url}/index.html?autoplay=1&seed=3&realtime=1`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && window.Module._mirvane_test_state &&
    window.Module._mirvane_test_state() === 100, null, { timeout: 60000, polling: 100 });
  await page.waitForTimeout(seconds * 1000);
  await page.screenshot({ path: out });
  console.log(`screenshot: ${out}`);
} finally {
  await browser.close();
  await server.close();
}
