// Plays the web build in headless Chromium on a phone-sized touch screen.
//
//   node run.mjs --site build/web/site --native build/default/mirvane [--only NAME,...]
//
// (or MIRVANE_SITE / MIRVANE_NATIVE in the environment). Serves the site on 127.0.0.1, runs
// each check in its own browser context, and ends with "N passed, N failed".
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { launch, PHONE } from './browser.mjs';
import { decodePng } from './png.mjs';
import { serve } from './server.mjs';

const execFileAsync = promisify(execFile);

const argv = process.argv.slice(2);
function option(name, env) {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : process.env[env];
}
const siteDir = option('--site', 'MIRVANE_SITE');
const nativeBin = option('--native', 'MIRVANE_NATIVE');
const only = (option('--only', 'MIRVANE_BROWSER_ONLY') || '').split(',').filter(Boolean);
const browserPath = option('--chromium', 'CHROMIUM');
if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error('run.mjs: --site DIR must name the built site (with index.html)');
  process.exit(2);
}

const webSource = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../web');
const assetsSource = path.resolve(webSource, '../assets');
const SAND = [0xf7, 0xe9, 0xc2];
const STATE_MENUS = 90;
const STATE_PLAYING = 100;
const STATE_PAUSED = 110;
const SCREEN_MAIN = 100;
const SCREEN_FINISH = 150;
const SCREEN_PAUSE = 160;
const SCREEN_SETTINGS = 130;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

function assert(ok, message) {
  if (!ok) throw new Error(message);
}

// ---- One page of the game, with what it printed --------------------------------------------

class Game {
  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.logs = [];      // console.log lines (Module.print)
    this.warnings = [];  // console.warn lines (Module.printErr)
    this.errors = [];    // console errors and uncaught exceptions
    page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error') this.errors.push(text);
      else if (m.type() === 'warning') this.warnings.push(text);
      else if (m.type() === 'log') this.logs.push(text);
    });
    page.on('pageerror', (e) => this.errors.push(String(e && e.stack ? e.stack : e)));
  }

  // A `query` of null opens the page without going anywhere yet.
  static async open(context, base, query = '') {
    const page = await context.newPage();
    const game = new Game(context, page);
    game.cdp = await context.newCDPSession(page);
    if (query !== null) await game.goto(base, query);
    return game;
  }

  async goto(base, query = '') {
    this.base = base;
    await this.page.goto(`${base}/index.html${query ? '?' + query : ''}`, { waitUntil: 'load' });
  }

  // Another window on the same storage, as a second tab of the game or the installed app
  // beside a tab would be; blank until it goes somewhere. A window, not a tab: headless
  // Chromium draws a tab behind a busy front one about once a second.
  async openWindow() {
    const [page] = await Promise.all([this.context.waitForEvent('page'),
      this.page.evaluate(({ width, height }) => {
        window.open('about:blank', '_blank', `popup,noopener,width=${width},height=${height}`);
      }, PHONE.viewport)]);
    const game = new Game(this.context, page);
    game.cdp = await this.context.newCDPSession(page);
    return game;
  }

  async reload() {
    this.logs.length = 0;
    await this.page.reload({ waitUntil: 'load' });
  }

  jsonLines() {
    return this.logs.filter((l) => l.startsWith('{'));
  }

  async hook(name) {
    return this.page.evaluate((n) => {
      // The exports work once the runtime is up.
      const M = window.Module;
      return M && M.calledRun && typeof M[n] === 'function' ? M[n]() : null;
    }, name);
  }

  state() {
    return this.hook('_mirvane_test_state');
  }

  screen() {
    return this.hook('_mirvane_test_screen');
  }

  async waitScreen(want, timeoutMs) {
    return until(`screen ${want}`, async () => (await this.screen()) === want, timeoutMs);
  }

  async waitState(want, timeoutMs) {
    const ok = (s) => (typeof want === 'function' ? want(s) : s === want);
    return until(`game state ${want}`, async () => ok(await this.state()), timeoutMs);
  }

  // The start overlay shows once the program is loaded.
  async waitReady(timeoutMs = 60000) {
    await this.page.waitForSelector('#start:not(.hidden)', { timeout: timeoutMs });
  }

  async touch(type, x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await sleep(60);
    await this.touch('touchEnd', x, y);
  }


  async tapToStart() {
    await this.waitReady();
    const { width, height } = PHONE.viewport;
    await this.tap(width / 2, height / 2);
    await this.waitState((s) => s !== null && s >= STATE_MENUS, 30000);
  }

  // Resolves once the game has stepped a frame since: it has seen what came before. (A frame
  // the page draws need not be one: the game may skip it to keep its frame rate.)
  async gameFrame() {
    const from = await this.hook('_mirvane_test_frames');
    await until('a frame of the game', async () => (await this.hook('_mirvane_test_frames')) > from, 10000, 10);
  }

  // The keyboard's way on from the pause screen: its second button, "continue". Each key in a
  // frame of its own, however slow the frames: two in one would count as one.
  async resume(when) {
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) {
      await this.page.keyboard.press(key);
      await this.gameFrame();
    }
    await this.waitState(STATE_PLAYING, 3000)
      .catch(() => { throw new Error(`${when}: "continue" did not go on with the level`); });
  }

  // The browser's Back and Forward buttons. A Back the page keeps stays in the document, a
  // Forward may bring it back from the back-forward cache: neither waits for a load.
  async back() {
    await this.page.goBack({ waitUntil: 'commit' });
    await this.frame().catch(() => {});
  }

  async forward() {
    await this.page.goForward({ waitUntil: 'commit' });
  }

  // Resolves after the page has drawn a frame: the game has seen what came before.
  frame() {
    return this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }

  // A sideways drag across the lower middle of the screen (or at `yShare` of its height from
  // the top) as a quick finger makes it: down, across, up, each in a frame of its own whatever
  // the frame rate.
  async drag(direction, yShare = 0.62) {
    const { width, height } = PHONE.viewport;
    const y = height * yShare;
    const from = width / 2 - direction * width * 0.2;
    const to = width / 2 + direction * width * 0.2;
    await this.touch('touchStart', from, y);
    await this.frame();
    await this.touch('touchMove', to, y);
    await this.frame();
    await this.touch('touchEnd', to, y);
  }

  // From any menu screen into a level: Escape leads to the main screen, the first stop there
  // is Play; on the play screen the first Down takes the back arrow, and Start comes after the
  // part and the level (the practice and progress buttons follow it).
  async enterLevel() {
    for (let attempt = 0; attempt < 5; ++attempt) {
      await sleep(400);
      if ((await this.state()) === STATE_PLAYING) return;
      await this.pressStart();
      try {
        await this.waitState(STATE_PLAYING, 4000);
        return;
      } catch {
        // The intro or a screen change was still under way: try again from the top.
      }
    }
    throw new Error('could not start a level from the menus');
  }

  // The keys from any menu screen to the main screen's button `stops` down (1 is Play, 3 the
  // settings), and Enter on it.
  async pressMainButton(stops) {
    const k = this.page.keyboard;
    await k.press('Escape');
    await sleep(300);
    for (let stop = 0; stop < stops; ++stop) {
      await k.press('ArrowDown');
      await sleep(150);
    }
    await k.press('Enter');
    await sleep(500);
  }

  // The keys from any menu screen to the play screen's Start, and Enter on it.
  async pressStart() {
    const k = this.page.keyboard;
    await this.pressMainButton(1);
    for (let stop = 0; stop < 4; ++stop) {
      await k.press('ArrowDown');
      await sleep(150);
    }
    await k.press('Enter');
  }

  // Steers a whole level by touch: whenever the next digit gate asks for another lane, a drag
  // goes there. Every lane change comes from a drag; the game judges the level.
  async playLevelByTouch(timeoutMs = 180000) {
    let drags = 0;
    let lane = await this.hook('_mirvane_test_lane');
    // Drags sent and not yet seen as a lane change. Counted, not timed: a page starved of
    // frames (a busy machine, software WebGL) takes a drag in when it draws again, however
    // long that is, and a change with none outstanding is a change no finger made.
    let outstanding = 0;
    let draggedAt = -Infinity;
    const end = Date.now() + timeoutMs;
    while ((await this.state()) === STATE_PLAYING) {
      assert(Date.now() < end, 'the level did not end in time');
      const now = await this.hook('_mirvane_test_lane');
      if (now !== lane) {
        // The level may have ended since the state was read: the finish turns the runner
        // round, which is no lane change of the level's.
        if (outstanding === 0 && (await this.state()) !== STATE_PLAYING) break;
        assert(outstanding > 0, `the runner went from lane ${lane} to ${now} with no drag`);
        --outstanding;
        lane = now;
      }
      const want = await this.hook('_mirvane_test_next_lane');
      // One drag per change; another only if the first was not taken.
      if (want && want !== lane && (outstanding === 0 || Date.now() - draggedAt > 600)) {
        await this.drag(want);
        ++drags;
        ++outstanding;
        draggedAt = Date.now();
      }
      await sleep(30);
    }
    return { drags };
  }

  async screenshot() {
    return decodePng(await this.page.screenshot());
  }

  async waitForSand(timeoutMs) {
    let share = 0;
    try {
      await until('the floor', async () => (share = sandShare(await this.screenshot())) > 0.5, timeoutMs, 500);
    } catch {
      throw new Error(`only ${(share * 100).toFixed(0)} % of the bottom rows are sand`);
    }
  }

  async messages() {
    return this.page.$$eval('#messages .message', (boxes) =>
      boxes.filter((b) => b.offsetWidth > 0 && b.offsetHeight > 0).map((b) => b.innerText.trim()));
  }

  // What the site's database holds, read there and not through the game: key -> value.
  async storage() {
    return this.page.evaluate(async () => {
      // Opening a database that is not there would make an empty one.
      if (!(await indexedDB.databases()).some((d) => d.name === 'mirvane')) return {};
      const db = await new Promise((resolve, reject) => {
        const r = indexedDB.open('mirvane');
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      try {
        if (!db.objectStoreNames.contains('values')) return {};
        return await new Promise((resolve, reject) => {
          const tx = db.transaction('values', 'readonly');
          const keys = tx.objectStore('values').getAllKeys();
          const values = tx.objectStore('values').getAll();
          tx.oncomplete = () => {
            const out = {};
            keys.result.forEach((k, i) => { out[k] = values.result[i]; });
            resolve(out);
          };
          tx.onabort = () => reject(tx.error);
        });
      } finally {
        db.close();
      }
    });
  }

  // Entries put into the database directly, as something else on the site could: [key, value].
  async putStored(entries) {
    await this.page.evaluate(async (list) => {
      const db = await new Promise((resolve, reject) => {
        const r = indexedDB.open('mirvane');
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      try {
        await new Promise((resolve, reject) => {
          const tx = db.transaction('values', 'readwrite');
          for (const [k, v] of list) tx.objectStore('values').put(v, k);
          tx.oncomplete = resolve;
          tx.onabort = () => reject(tx.error);
        });
      } finally {
        db.close();
      }
    }, entries);
  }

  // What the game's store gives for each of `keys` (undefined for none).
  async storeGet(keys) {
    return this.page.evaluate((list) => list.map((k) => {
      const v = window.Module.ccall('mirvane_test_store_get', 'number', ['string'], [k]);
      return Number.isNaN(v) ? undefined : v;
    }), keys);
  }

  // With store=page: what the game asked of the store ({added, raised, set}).
  async tally() {
    return this.page.evaluate(() =>
      JSON.parse(window.Module.ccall('mirvane_test_store_tally', 'string', [], []) || 'null'));
  }

  // Writes not in the database yet.
  pending() {
    return this.page.evaluate(() => window.Module.mirvaneStore.pending());
  }

  pilotDone() {
    return this.logs.some((l) => l.includes('the pilot has played its levels'));
  }
}

// The share of pixels along rows near the bottom whose colour is the sand's.
function sandShare(shot) {
  let sand = 0, all = 0;
  for (const fy of [0.8, 0.88, 0.95]) {
    const y = Math.floor(shot.height * fy);
    for (let x = 0; x < shot.width; x += 4) {
      const [r, g, b] = shot.pixel(x, y);
      ++all;
      if (Math.abs(r - SAND[0]) <= 24 && Math.abs(g - SAND[1]) <= 24 && Math.abs(b - SAND[2]) <= 30) ++sand;
    }
  }
  return sand / all;
}

// `except`: errors a check brings about on purpose (a download it makes fail).
function noErrors(game, except = null) {
  const errors = game.errors.filter((e) => !(except && except.test(e)));
  assert(errors.length === 0, `console errors:\n  ${errors.join('\n  ')}`);
}

// ---- The site as the build makes it ----------------------------------------------------------

// A copy of the built site in a temporary folder, to serve, change or make again.
function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvane-site-'));
  fs.cpSync(siteDir, dir, { recursive: true });
  return dir;
}

// Makes the site in `out` again as the build does (web/make_site.py), from the program in the
// built site and the given page files and assets. Not in this process's own time: the other
// checks' servers go on serving meanwhile.
async function makeSite(out, { web = webSource, assets = assetsSource } = {}) {
  const named = (re) => {
    const found = fs.readdirSync(siteDir).filter((f) => re.test(f));
    assert(found.length === 1, `the site has ${found.length} files like ${re}`);
    return path.join(siteDir, found[0]);
  };
  await execFileAsync('python3', [path.join(webSource, 'make_site.py'), '--web', web, '--assets', assets,
    '--js', named(/^mirvane\.[0-9a-f]{12}\.js$/), '--wasm', named(/^mirvane\.[0-9a-f]{12}\.wasm$/),
    '--out', out]);
}

// The site's table (web/loader.js as built): version, program, core and voice packs.
function siteTable(dir) {
  const text = fs.readFileSync(path.join(dir, 'loader.js'), 'utf8');
  const m = /var SITE = (\{[\s\S]*?\n\});/.exec(text);
  assert(m, `${dir}/loader.js carries no site table`);
  return JSON.parse(m[1]);
}

// The names of the site's own files fetched whole (not answered "not modified").
const HASHED = /^\/(mirvane|core|voices-\d+(?:-[a-z]+)*)\.[0-9a-f]{12}\.[a-z]+$/;
const fetchedWhole = (log) => log.filter((e) => e.status === 200 && HASHED.test(e.name)).map((e) => e.name.slice(1));

async function activeWorker(game) {
  return until('an active service worker', () => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    if (!r || !r.active || r.active.state !== 'activated' || r.installing || r.waiting) return null;
    const keys = (await caches.keys()).filter((k) => k.startsWith('mirvane-'));
    return keys.length === 1 ? keys[0] : null;
  }), 60000);
}

const kb = (n) => `${(n / 1000).toFixed(1)} kB`;

// ---- The checks ------------------------------------------------------------------------------

const checks = [];
// A slow check (whole levels in real time) starts first, so that the others run beside it.
function check(name, fn, { slow = false } = {}) {
  checks.push({ name, fn, slow });
}

check('loads and draws the floor', async ({ newGame }) => {
  const game = await newGame();
  await game.tapToStart();
  // The intro shows first, on black; then the floor comes.
  await game.waitForSand(30000);
  const layout = await game.page.evaluate(() => ({
    scrollW: document.documentElement.scrollWidth,
    scrollH: document.documentElement.scrollHeight,
    canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(),
    touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
  }));
  assert(layout.canvas.width === PHONE.viewport.width && layout.canvas.height === PHONE.viewport.height,
    `canvas is ${layout.canvas.width} x ${layout.canvas.height}`);
  assert(layout.scrollW <= PHONE.viewport.width && layout.scrollH <= PHONE.viewport.height, 'the page scrolls');
  assert(layout.touchAction === 'none', `canvas touch-action is ${layout.touchAction}`);
  // A double tap does not zoom, a long press opens no menu.
  const { width, height } = PHONE.viewport;
  for (let i = 0; i < 2; ++i) {
    await game.tap(width * 0.3, height * 0.8);
    await sleep(80);
  }
  await sleep(400);
  const scale = await game.page.evaluate(() => window.visualViewport.scale);
  assert(scale === 1, `a double tap zoomed the page to ${scale}`);
  const menuBlocked = await game.page.evaluate(() => {
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    return !document.getElementById('canvas').dispatchEvent(e);
  });
  assert(menuBlocked, 'the canvas lets the context menu open');
  noErrors(game);
});

// The native program's JSON lines for `args`, and the page's for the same options in its
// address, which must be the same; gives the lines.
async function sameLinesAsNative(newGame, args, query, count) {
  assert(nativeBin, 'no --native program given');
  const native = execFileSync(nativeBin, ['--headless', '--json', ...args],
    { encoding: 'utf8', timeout: 60000 })
    .split('\n').filter((l) => l.startsWith('{'));
  assert(native.length === count, `the native program printed ${native.length} lines`);
  const game = await newGame(query + '&json=1');
  await until(`${count} JSON lines`, () => game.jsonLines().length >= count, 120000, 250);
  await sleep(500);
  const web = game.jsonLines();
  assert(JSON.stringify(web) === JSON.stringify(native),
    `web printed\n  ${web.join('\n  ')}\nnative printed\n  ${native.join('\n  ')}`);
  noErrors(game);
  return native;
}

check('autoplay prints the same JSON lines as the native program', async ({ newGame }) => {
  await sameLinesAsNative(newGame, ['--autoplay', '3', '--seed', '1'], 'autoplay=3&seed=1', 3);
}, { slow: true });

check('a drill in the address plays as the native program plays --drill', async ({ newGame }) => {
  const lines = await sameLinesAsNative(newGame,
    ['--autoplay', '2', '--seed', '1', '--miss', '0.2', '--drill', '60-79'],
    'autoplay=2&seed=1&miss=0.2&drill=60-79', 2);
  assert(lines.every((l) => JSON.parse(l).drill === '60-79'), `not the drill:\n  ${lines.join('\n  ')}`);
}, { slow: true });

// One context for a player's day: a level by touch, a reload, a reload during a level, and a
// second level that counts on from what was saved. The store keeps the number of perfect
// levels (every frame right): that is what the levels are judged by here.
const PERFECT = '0_stars';

check('levels steered by touch, progress kept over reloads', async ({ newGame }) => {
  const game = await newGame();
  await game.tapToStart();
  await game.enterLevel();
  const first = await game.playLevelByTouch();
  assert(first.drags > 0, 'the level needed no drag');
  await until('one perfect level saved', async () => (await game.storage())[PERFECT] === 1, 5000)
    .catch(() => { throw new Error(`the level was not perfect (${first.drags} drags)`); });
  const saved = await game.storage();

  // Progress survives a reload.
  await game.reload();
  await game.tapToStart();
  await sleep(1000);
  assertKept(saved, await game.storage(), 'after a reload');

  // A reload in the middle of a level loses nothing saved before it. The level saves as it
  // goes (counts that only grow), so a count may be further on than it was just before.
  await game.enterLevel();
  await sleep(3000);
  assert((await game.state()) === STATE_PLAYING, 'the second level is not under way');
  // Paused for the snapshot: a frame judged between it and the reload could lower a value
  // that is no count (a streak broken by the unsteered runner).
  await game.page.keyboard.press('p');
  await game.waitState(STATE_PAUSED, 3000);
  const beforeReload = await game.storage();
  await game.reload();
  await game.tapToStart();
  await sleep(1000);
  assertKept(beforeReload, await game.storage(), 'after a reload during a level', { orMore: true });

  // The count read back goes on.
  await game.enterLevel();
  const second = await game.playLevelByTouch();
  await until('two perfect levels saved', async () => (await game.storage())[PERFECT] === 2, 5000)
    .catch(async () => {
      throw new Error(`perfect levels: ${(await game.storage())[PERFECT]} (${second.drags} drags)`);
    });
  noErrors(game);
}, { slow: true });

// The days played go into the page's database by the date the address gives (today=...):
// each level's numbers heard and wrong on its day, the first day kept once; a reload on a
// later date adds that day beside the first.
check('days played are kept by their date over reloads', async ({ newGame }) => {
  const game = await newGame('autoplay=1&seed=1&json=1&store=page&today=2026-12-20');
  await until('a level on the first day', () => game.jsonLines().length === 1, 60000, 250);
  const first = JSON.parse(game.jsonLines()[0]);
  const counts = (level) => level.size * 100000 + (level.size - level.frames_ok);
  const day = (d) => `0_day_${first.lang}_${d}`;
  await until('the first day in the database', async () => (await game.storage())[day(20261220)] === counts(first), 5000)
    .catch(async () => { throw new Error(`stored ${JSON.stringify(await game.storage())}`); });
  game.logs.length = 0;
  await game.goto(game.base, 'autoplay=1&seed=2&json=1&store=page&today=2026-12-22');
  await until('a level on the second day', () => game.jsonLines().length === 1, 60000, 250);
  const second = JSON.parse(game.jsonLines()[0]);
  await until('both days in the database', async () => {
    const stored = await game.storage();
    return stored[day(20261220)] === counts(first) && stored[day(20261222)] === counts(second) &&
      stored[`0_days_first_${first.lang}`] === 20261220 && stored[day(20261221)] === undefined;
  }, 5000).catch(async () => { throw new Error(`stored ${JSON.stringify(await game.storage())}`); });
  noErrors(game);
});

// A press anywhere steers: a drag that starts in the band of the written number and its
// speaker, across the top of the screen, changes lanes there as anywhere else, both ways; a
// tap in the band changes none.
check('a drag from the top band changes lane', async ({ newGame }) => {
  const game = await newGame();
  await game.tapToStart();
  await game.enterLevel();
  await sleep(1500);  // the overlay's slide in
  const BAND = 0.175;  // the band: 90 % of the width, 10 to 25 % of the height from the top
  for (let turn = 0; turn < 2; ++turn) {
    assert((await game.state()) === STATE_PLAYING, 'the level is not under way');
    const lane = await game.hook('_mirvane_test_lane');
    await game.drag(-lane, BAND);
    await until(`the lane change from ${lane} by a drag in the band`,
      async () => (await game.hook('_mirvane_test_lane')) === -lane, 2000, 30);
    await sleep(300);
  }
  const lane = await game.hook('_mirvane_test_lane');
  const { width, height } = PHONE.viewport;
  await game.tap(width / 2, height * BAND);
  await sleep(500);
  assert((await game.hook('_mirvane_test_lane')) === lane, 'a tap in the band changed lanes');
  assert((await game.state()) === STATE_PLAYING, 'a tap in the band stopped the level');
  noErrors(game);
});

function assertKept(before, after, when, { orMore = false } = {}) {
  for (const [k, v] of Object.entries(before)) {
    const kept = after[k] === v || (orMore && after[k] !== undefined && Number(after[k]) >= Number(v));
    assert(kept, `${when} ${k} is ${after[k]}, was ${v}`);
  }
}

// The first visit plays a level, as a player's does: the game has fetched the voices of the
// language it teaches by then, and they are kept too.
check('plays offline after one visit', async ({ newGame }) => {
  const game = await newGame('autoplay=1&json=1');
  await until('a level played', () => game.jsonLines().length === 1, 60000);
  await until('the voices kept', () => game.page.evaluate(async () => {
    for (const key of await caches.keys()) {
      const names = (await (await caches.open(key)).keys()).map((r) => r.url);
      if (names.some((u) => /\/voices-\d+\./.test(u))) return true;
    }
    return false;
  }), 10000);
  await game.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  // The worker has cached every file once it is active.
  await until('an active service worker', () => game.page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated');
  }), 60000);
  await game.context.setOffline(true);
  game.errors.length = 0;
  game.logs.length = 0;
  await game.page.goto(game.page.url().replace(/\?.*$/, '') + '?autoplay=1&json=1', { waitUntil: 'load' });
  await until('a level played offline', () => game.jsonLines().length === 1, 60000);
  await game.waitForSand(10000);
  noErrors(game);
});

// A new build served to a browser that has the old one: the next visit fetches the new
// version, the one after plays it, and only the new copy stays cached.
check('a new build replaces the cached copy', async ({ newGame }) => {
  const dir = copySite();
  const site = await serve(dir);
  try {
    const game = await newGame('', { base: site.url });
    const activeVersion = () => game.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      if (!r || !r.active || r.active.state !== 'activated') return null;
      const keys = await caches.keys();
      return keys.length === 1 ? keys[0] : keys.join(' ');
    });
    const first = await until('the first version cached', activeVersion, 60000);
    // A rebuild that changes one file.
    const web = path.join(dir, '.web');
    fs.cpSync(webSource, web, { recursive: true });
    const page = path.join(web, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>Mirvane', '<title>Mirvane rebuilt'));
    await makeSite(dir, { web });
    await game.page.reload({ waitUntil: 'load' });
    const second = await until('a second version cached', async () => {
      const v = await activeVersion();
      return v && v !== first && !v.includes(' ') ? v : null;
    }, 60000);
    await game.context.setOffline(true);
    await game.page.reload({ waitUntil: 'load' });
    const title = await game.page.title();
    assert(title === 'Mirvane rebuilt', `the reload after the update shows "${title}"`);
    assert((await activeVersion()) === second, 'the cache changed again');
    await game.waitReady();
    noErrors(game);
  } finally {
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// What a player's browser downloads, counted at the server (the worker's fetches never show
// among the page's own): a first visit up to "Tap to start" and once the worker has kept the
// site, then a return visit after the site was made again from the same files.
check('a first visit is small, a return visit to an unchanged rebuild fetches nothing', async ({ newGame }) => {
  const dir = copySite();
  const site = await serve(dir);
  try {
    const game = await newGame('', { base: site.url });
    await game.waitReady();
    const toStart = site.bytes();
    const version = await activeWorker(game);
    const settled = site.bytes();
    // The worker fetched nothing the page had: each file came whole once.
    const whole = site.log.filter((e) => e.status === 200).map((e) => e.name);
    const twice = whole.filter((n, i) => whole.indexOf(n) !== i);
    assert(twice.length === 0, `fetched twice: ${[...new Set(twice)].join(', ')}`);
    const table = siteTable(dir);
    const core = site.log.find((e) => e.name === `/${table.core.name}`);
    assert(core && core.encoding === 'br', `the core came as ${JSON.stringify(core)}`);
    assert(!whole.some((n) => /voices-/.test(n)), 'a voice pack came before the game asked for one');
    console.log(`      first visit: ${kb(toStart)} to "Tap to start", ${kb(settled)} once the worker has kept the site`);
    assert(toStart < 2.5e6, `the first visit took ${kb(toStart)} to "Tap to start"`);

    await makeSite(dir);
    assert(siteTable(dir).version === table.version, 'the same files made another version');
    site.log.length = 0;
    const before = site.bytes();
    await game.reload();
    await game.waitReady();
    // The browser asks for sw.js again after the page has loaded; the figure counts that too.
    await until('the browser\'s check of sw.js', () => site.log.some((e) => e.name === '/sw.js'), 15000)
      .catch(() => console.log('      (no check of sw.js came)'));
    const back = site.bytes() - before;
    console.log(`      return visit: ${kb(back)} (${site.log.map((e) => `${e.name} ${e.status}`).join(', ')})`);
    assert(fetchedWhole(site.log).length === 0, `fetched again: ${fetchedWhole(site.log).join(', ')}`);
    assert(back < 50e3, `the return visit took ${kb(back)}`);
    assert((await activeWorker(game)) === version, 'the worker changed');
    noErrors(game);
  } finally {
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A new player's first screen is the languages screen: no voices come while they choose.
// Once they leave it, the game asks for the voices of the language taken; they come while
// the menus show, and a level starts with them.
check('the game fetches the voices it teaches, and only those', async ({ newGame, server }) => {
  const game = await newGame();
  await game.waitReady();
  const toStart = server.bytes();
  await game.tapToStart();
  await sleep(3000);
  assert(!server.log.some((e) => /^\/voices-/.test(e.name)), 'voices came before the learner chose');
  await game.page.keyboard.press('Escape');
  const served = await until('the game asking for a voice pack', () => server.log.find((e) => /^\/voices-/.test(e.name)), 20000)
    .catch(() => { throw new Error('the game did not ask for the voices of the language it teaches'); });
  const folder = `Languages/${/voices-(\d+(?:-[a-z]+)*)\./.exec(served.name)[1].replaceAll('-', '/')}`;
  await until(`${folder} ready`, () => game.page.evaluate((f) => window.Module.mirvanePacks.request(f).ready, folder), 30000);
  console.log(`      first visit with the voices of ${folder}: ${kb(server.bytes())} (${kb(toStart)} to "Tap to start")`);
  await game.enterLevel();
  const voices = server.log.filter((e) => /^\/voices-/.test(e.name)).map((e) => e.name);
  assert(voices.length === 1, `voice packs fetched: ${voices.join(', ')}`);
  noErrors(game);
});

// The slow voice is a pack of its own: choosing it on the settings screen fetches the slow
// clips of the language taught, and no other pack but that language's normal voices (which may
// have come before the choice), and a level plays with them.
check('choosing the slow voice fetches its pack, and only that one', async ({ newGame, server }) => {
  const game = await newGame();
  await game.tapToStart();
  // Keys, as enterLevel goes: the main screen, Settings third, the back arrow first on it,
  // then one stop per setting; the voice speed is the seventh.
  const k = game.page.keyboard;
  for (let attempt = 0; (await game.screen()) !== SCREEN_SETTINGS; ++attempt) {
    assert(attempt < 5, 'the settings screen did not open');
    await sleep(400);
    await game.pressMainButton(3);
  }
  for (let stop = 0; stop < 8; ++stop) {
    await k.press('ArrowDown');
    await game.gameFrame();
  }
  await k.press('ArrowRight');
  await until('the slow voice saved', async () => (await game.storeGet(['0_voice_speed']))[0] === 1, 5000);
  const served = await until('the slow voice asked for', () => server.log.find((e) => /^\/voices-\d+-slow\./.test(e.name)), 20000);
  const n = /^\/voices-(\d+)-slow\./.exec(served.name)[1];
  const slow = `Languages/${n}/slow`;
  await until(`${slow} ready`, () => game.page.evaluate((f) => window.Module.mirvanePacks.request(f).ready, slow), 30000);
  await game.enterLevel();
  const voices = [...new Set(server.log.filter((e) => /^\/voices-/.test(e.name))
    .map((e) => e.name.replace(/\.[0-9a-f]{12}\.pack.*$/, '')))];
  const others = voices.filter((v) => v !== `/voices-${n}` && v !== `/voices-${n}-slow`);
  assert(others.length === 0, `voice packs fetched: ${voices.join(', ')}`);
  noErrors(game);
});

// Portuguese as the device says it or the player chose it: the game fetches that variant's
// voices, and only those (Languages/6/br is a pack of its own).
for (const c of [
  { label: 'a Brazilian browser', locale: 'pt-BR', stored: {}, folder: 'Languages/6/br' },
  { label: 'a Portuguese browser', locale: 'pt-PT', stored: {}, folder: 'Languages/6' },
  { label: 'Brazil chosen in a Portuguese browser', locale: 'pt-PT', stored: { '0_pt_variant': '1' }, folder: 'Languages/6/br' },
]) {
  check(`${c.label} learning Portuguese fetches the voices of ${c.folder} only`, async ({ newGame, server }) => {
    const store = { '0_src': '0', '0_dest': '6', ...c.stored };
    const game = await newGame('', { locale: c.locale, storageState: oldStorage(server.url, store) });
    await game.tapToStart();
    await game.enterLevel();
    const folders = server.log.filter((e) => /^\/voices-/.test(e.name))
      .map((e) => `Languages/${/voices-(\d+(?:-[a-z]+)*)\./.exec(e.name)[1].replaceAll('-', '/')}`);
    assert(folders.length === 1 && folders[0] === c.folder, `voice packs fetched: ${folders.join(', ')}`);
    noErrors(game);
  });
}

// A level in Russian writes its numbers in Cyrillic, in letters the site's cut fonts have
// (the suite's WebFonts test holds them to every letter the texts use): ink where it shows.
check('a level in Russian shows its written numbers', async ({ newGame, server }) => {
  const game = await newGame('', { storageState: oldStorage(server.url, { '0_src': '0', '0_dest': '1' }) });
  await game.tapToStart();
  await game.enterLevel();
  const written = () => game.page.evaluate(() => window.Module.ccall('mirvane_test_written_number', 'string', [], []));
  let text = '';
  await until('a written number', async () => (text = await written()) !== '', 20000, 100);
  assert(/^[\u0400-\u04ff ]+$/.test(text), `the written number is "${text}"`);
  const css = await game.page.evaluate(() => [0, 1, 2, 3].map((f) => window.Module._mirvane_test_overlay(3, f)));
  assert(css[2] > 0 && css[3] > 0, `the written number has no box: ${css}`);
  const img = await game.screenshot();
  const rect = css.map((v) => v * img.width / game.page.viewportSize().width);
  const ink = (x, y) => { const [r, g, b] = img.pixel(x, y); return r + g + b; };
  const values = [];
  for (let y = Math.floor(rect[1]); y < Math.min(img.height, rect[1] + rect[3]); ++y)
    for (let x = Math.floor(rect[0]); x < Math.min(img.width, rect[0] + rect[2]); ++x) values.push(ink(x, y));
  values.sort((a, b) => a - b);
  const spread = values[Math.floor(values.length * 0.95)] - values[Math.floor(values.length * 0.05)];
  assert(spread > 150, `the written number "${text}" shows no letters (brightness spread ${spread})`);
  noErrors(game);
});

// A changed asset makes a new version, and a browser that has the old one fetches only the
// pack that holds it: the core for a text file, one language's voices for its clip (which the
// player had fetched).
for (const { label, change, folder, pack } of [
  { label: 'config.ini', change: (a) => fs.appendFileSync(path.join(a, 'config.ini'), '# changed\n'), pack: 'core' },
  {
    label: 'a voice clip', folder: 'Languages/0', pack: 'voices-0',
    change: (a) => fs.copyFileSync(path.join(a, 'Languages/0/6.ogg'), path.join(a, 'Languages/0/5.ogg')),
  },
]) {
  check(`a changed ${label}: a new version that fetches only its pack`, async ({ newGame }) => {
    const dir = copySite();
    const assets = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvane-assets-'));
    const site = await serve(dir);
    try {
      const game = await newGame('', { base: site.url });
      await game.waitReady();
      if (folder) {
        await until(`${folder} fetched`, () => game.page.evaluate((f) => window.Module.mirvanePacks.request(f).ready, folder), 30000);
      }
      const first = await activeWorker(game);
      const before = siteTable(dir);
      fs.cpSync(assetsSource, assets, { recursive: true });
      change(assets);
      await makeSite(dir, { assets });
      const after = siteTable(dir);
      assert(after.version !== before.version, 'the version stayed');
      site.log.length = 0;
      const start = site.bytes();
      await game.reload();
      const second = await until('the new version', async () => {
        const v = await activeWorker(game);
        return v && v !== first ? v : null;
      }, 60000);
      const whole = fetchedWhole(site.log);
      const changed = pack === 'core' ? after.core.name : after.voices[folder].name;
      console.log(`      update: ${kb(site.bytes() - start)}, fetched whole ${whole.join(', ')}`);
      assert(whole.length === 1 && whole[0] === changed, `fetched ${whole.join(', ')}, not only ${changed}`);
      assert(second === `mirvane-${after.version}`, `the cache is ${second}`);
      // The new version starts from the cache.
      site.log.length = 0;
      await game.reload();
      await game.waitReady();
      assert(fetchedWhole(site.log).length === 0, `fetched again: ${fetchedWhole(site.log).join(', ')}`);
      noErrors(game);
    } finally {
      await site.close();
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(assets, { recursive: true, force: true });
    }
  });
}

// A download that fails never starts the game: the page says so in its language, and its
// button tries again, then the game plays. Each file fails once; the second try gets it.
const NETWORK_ERRORS = /Failed to load resource|net::ERR_/;
async function failureNotice(game) {
  return until('the failure message', () => game.page.evaluate(() => {
    const box = document.querySelector('#messages .message.download');
    const button = box && box.querySelector('button');
    return box && button && box.offsetHeight > 0 ? { text: box.firstChild.textContent, button: button.textContent } : null;
  }), 30000);
}
async function pressRetry(game) {
  await game.page.click('#messages .message.download button');
  await sleep(100);
  assert(!(await game.page.$('#messages .message.download')), 'the message stays after its button');
}

for (const { what, file, kind, locale = 'en-US', words, button = /try again/i } of [
  { what: 'the core pack refused', file: /^\/core\./, kind: 'refuse', words: /downloaded completely.*try again/i },
  { what: 'the program cut short', file: /^\/mirvane\..*\.wasm$/, kind: 'cut', locale: 'de-DE', words: /nicht vollständig geladen/, button: /erneut/i },
  { what: 'the core pack stalled', file: /^\/core\./, kind: 'stall', words: /downloaded completely/ },
  { what: 'the core pack garbled', file: /^\/core\./, kind: 'garble', words: /downloaded completely/ },
  // The site was replaced after the page came: the button reloads it.
  { what: 'the program gone from the server', file: /^\/mirvane\..*\.js$/, kind: 'gone', words: /new version/, button: /reload/i },
]) {
  check(`${what}: a message, and its retry plays`, async ({ newGame, server }) => {
    let failures = 0;
    server.fault = (name) => (file.test(name) && failures++ === 0 ? kind : null);
    const game = await newGame('autoplay=1&json=1', { locale });
    const notice = await failureNotice(game);
    assert(words.test(notice.text) && button.test(notice.button), `the message says "${notice.text}" [${notice.button}]`);
    assert(failures === 1, `${failures} requests for the file`);
    assert((await game.state()) === null && game.jsonLines().length === 0, 'the game started');
    assert(await game.page.$eval('#start', (e) => e.classList.contains('hidden')), '"Tap to start" shows');
    await pressRetry(game);
    await until('a level played after the retry', () => game.jsonLines().length === 1, 90000, 250);
    noErrors(game, NETWORK_ERRORS);
  });
}

// The voices of a language come after the game has started: a cut download leaves the pack
// failed and none of its clips on the game's files, until the message's retry fetches it.
check('a voice pack cut short: failed, nothing of it kept, a retry that fetches it', async ({ newGame, server }) => {
  // A first start in English learns the first other language, Russian.
  const folder = 'Languages/1';
  const clip = '/assets/Languages/1/21.ogg';
  let failures = 0;
  server.fault = (name) => (/^\/voices-1\./.test(name) && failures++ === 0 ? 'cut' : null);
  const game = await newGame();
  await game.tapToStart();
  const ask = () => game.page.evaluate((f) => window.Module.mirvanePacks.request(f), folder);
  await until(`${folder} failed`, async () => (await ask()).failed, 30000);
  const state = await ask();
  assert(!state.ready, `a failed pack counts as ready: ${JSON.stringify(state)}`);
  const kept = () => game.page.evaluate((c) => window.Module.FS.analyzePath(c).exists, clip);
  assert(!(await kept()), 'clips of the cut pack are on the game\'s files');
  // The game says it when a level needs the voices; the page says nothing.
  assert(!(await game.page.$('#messages .message.download')), 'the page speaks of the voices');
  // Asking again does not start it again: only a retry does.
  await sleep(300);
  assert(failures === 1 && (await ask()).failed, 'asking again fetched it again');
  await game.page.evaluate((f) => window.Module.mirvanePacks.retry(f), folder);
  await until(`${folder} ready after the retry`, async () => (await ask()).ready, 30000);
  assert(await kept(), 'the clips are not there once the pack is ready');
  assert((await game.state()) >= STATE_MENUS, 'the game stopped');
  noErrors(game, NETWORK_ERRORS);
});

// A level asked for while the voices fail waits for them; the game's own "try again" (the
// waiting screen's, through WebResources::Retry) fetches them and starts the level. The page
// leaves the saying to the game.
check('a level waits while its voices fail, and the game\'s try again fetches them', async ({ newGame, server }) => {
  let refuse = true;
  server.fault = (name) => (refuse && /^\/voices-/.test(name) ? 'refuse' : null);
  const game = await newGame();
  await game.tapToStart();
  // A new player's voices are asked for once the first languages screen is left.
  await sleep(1000);
  await game.page.keyboard.press('Escape');
  await until('the voices refused', () => server.log.some((e) => /^\/voices-/.test(e.name) && e.status === 503), 30000);
  // As enterLevel does it: the intro or a screen change may take the first keys.
  const k = game.page.keyboard;
  for (let attempt = 0; ; ++attempt) {
    refuse = true;
    await sleep(400);
    await game.pressStart();
    await sleep(1500);
    assert((await game.state()) !== STATE_PLAYING, 'a level started without its voices');
    refuse = false;
    // The waiting screen: its text, Cancel, then Try again.
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) {
      await k.press(key);
      await sleep(150);
    }
    try {
      await game.waitState(STATE_PLAYING, 5000);
      break;
    } catch {
      assert(attempt < 4, 'the level did not start after the game\'s try again');
    }
  }
  assert(!(await game.page.$('#messages .message.download')), 'the page spoke of the voices');
  noErrors(game, NETWORK_ERRORS);
});

// Browsers that refuse what the game would like: it tells the player and plays on, or says
// clearly why it cannot start.
const blockedStorage = () => {
  const deny = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
  Object.defineProperty(window, 'localStorage', { get: deny, configurable: true });
  Object.defineProperty(window, 'indexedDB', { get: deny, configurable: true });
};
// A full store, or a private window that reads but never writes; until the page says
// otherwise (window.refuseWrites = false).
const fullStorage = () => {
  window.refuseWrites = true;
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.refuseWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return put.apply(this, args);
  };
};
for (const [label, script] of [['no storage', blockedStorage], ['storage writes fail', fullStorage]]) {
  check(`${label}: says progress is not saved, still plays`, async ({ newGame }) => {
    // The player's own game: the pilot would play on a throwaway store.
    const game = await newGame('', { initScript: script });
    await game.tapToStart();
    await until('the "not saved" message', async () => (await game.messages()).find((m) => /saved/i.test(m)), 10000);
    await game.enterLevel();
    await sleep(1500);
    assert((await game.state()) === STATE_PLAYING, 'the level stopped');
    noErrors(game);
  });
}

// The page's words and the game's interface follow the browser's first language; the page
// says the game's messages (here: no storage) in its own words. Brazil has words of its own.
const LOCALES = [
  { locale: 'fr-FR', start: 'Touchez pour commencer', message: /progression n’est pas enregistrée/, slot: 3 },
  { locale: 'pt-BR', start: 'Toque para começar', message: /progresso não é salvo/, slot: 6 },
  { locale: 'pt-PT', start: 'Toque para começar', message: /progresso não é guardado/, slot: 6 },
  { locale: 'uk-UA', start: 'Торкніться, щоб почати', message: /прогрес не зберігається/, slot: 5 },
  { locale: 'it-IT', start: 'Tap to start', message: /progress is not saved/, slot: 0 },
];
for (const c of LOCALES) {
  check(`a browser in ${c.locale} gets its words`, async ({ newGame }) => {
    const game = await newGame('', { locale: c.locale, initScript: blockedStorage });
    await game.waitReady();
    const start = await game.page.textContent('#start-button');
    assert(start === c.start, `the start overlay says "${start}"`);
    await game.tapToStart();
    const said = await until('the "not saved" message', async () => (await game.messages())[0], 10000);
    assert(c.message.test(said), `the message says "${said}"`);
    await until(`interface language ${c.slot}`,
      async () => (await game.hook('_mirvane_test_interface_language')) === c.slot, 20000);
    noErrors(game);
  });
}

// Writes the browser refused are kept and go in once it takes them again.
check('storage that refuses writes takes them later', async ({ newGame }) => {
  const game = await newGame('', { initScript: fullStorage });
  await game.tapToStart();
  await game.enterLevel();
  await until('the "not saved" message', async () => (await game.messages()).find((m) => /saved/i.test(m)), 10000);
  // The record of a number heard (language 0, the browser's English), kept in memory.
  const records = Array.from({ length: 100 }, (_, n) => `0_record_0_${n}`);
  const heard = async () => (await game.storeGet(records)).filter((v) => v !== undefined).length;
  await until('a judged frame', async () => (await heard()) > 0, 20000);
  assert(Object.keys(await game.storage()).length === 0, 'a refused write reached the database');
  assert((await game.pending()) > 0, 'nothing waits for the database');
  await game.page.evaluate(() => { window.refuseWrites = false; });
  await until('the waiting writes saved', async () => (await game.pending()) === 0, 10000);
  const stored = await game.storage();
  const keys = Object.keys(stored);
  assert(keys.some((k) => records.includes(k)), `the database holds only ${keys.join(', ')}`);
  const seen = await game.storeGet(keys);
  keys.forEach((k, i) => assert(seen[i] === stored[k], `${k}: the game has ${seen[i]}, the database ${stored[k]}`));
  noErrors(game);
});

// Holds a page's program, once loaded, until the test calls window.startHeld(): pages that
// load at different speeds start their pilots together.
const holdStart = () => {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (m) => {
      // The program's script assigns the same object again.
      if (m === module) return;
      module = m;
      const start = m.onRuntimeInitialized;
      m.onRuntimeInitialized = () => { window.startHeld = () => start.call(m); };
    },
  });
};

// Opens `queries` in windows of one context (the first given), starts them together.
async function openTogether(first, queries) {
  const games = [first];
  while (games.length < queries.length) games.push(await first.openWindow());
  await Promise.all(games.map((g, i) => g.goto(first.base, queries[i])));
  await Promise.all(games.map((g) => until('the program loaded', () => g.page.evaluate(() => !!window.startHeld), 60000)));
  await Promise.all(games.map((g) => g.page.evaluate(() => window.startHeld())));
  return games;
}

// Waits until every given page's pilot has played its levels and its store has nothing
// waiting. True when the pilots played at the same time: when the first one ended, each
// of the others had played a level already.
async function pilotsTogether(games) {
  let together = null;
  await until('the pilots to play their levels', async () => {
    const done = games.map((g) => g.pilotDone());
    if (together === null && done.some(Boolean))
      together = games.every((g, i) => done[i] || g.jsonLines().length > 0);
    return done.every(Boolean);
  }, 180000, 50);
  for (const g of games) await until('the writes saved', async () => (await g.pending()) === 0, 10000);
  return together;
}

// Every counter in the database is what it held before (`before`, key -> number) plus what
// each page added; every value that only grows the largest any page raised it to, or what
// was there. Values some page set outright are left out. Gives the keys compared.
function assertSums(stored, tallies, before = {}) {
  const set = new Set(tallies.flatMap((t) => t.set));
  const counters = new Set(tallies.flatMap((t) => Object.keys(t.added)).filter((k) => !set.has(k)));
  const wrong = [];
  for (const k of counters) {
    const want = tallies.reduce((sum, t) => sum + (t.added[k] || 0), before[k] || 0);
    if (stored[k] !== want) wrong.push(`${k}: ${stored[k]}, added up to ${want}`);
  }
  const raised = new Set(tallies.flatMap((t) => Object.keys(t.raised)).filter((k) => !set.has(k)));
  for (const k of raised) {
    const want = Math.max(before[k] ?? -Infinity, ...tallies.map((t) => t.raised[k] ?? -Infinity));
    if (stored[k] !== want) wrong.push(`${k}: ${stored[k]}, raised up to ${want}`);
  }
  assert(!wrong.length, `the database lost or made up counts:\n  ${wrong.join('\n  ')}`);
  return [...counters];
}

// Each page sees the other's writes: its store gives what the database holds, for every key.
async function assertSeen(games, stored) {
  const keys = Object.keys(stored);
  let wrong = [];
  try {
    await until('the pages to see each other\'s writes', async () => {
      wrong = [];
      for (const [n, g] of games.entries()) {
        const seen = await g.storeGet(keys);
        keys.forEach((k, i) => { if (seen[i] !== stored[k]) wrong.push(`page ${n + 1} ${k}: ${seen[i]}, stored ${stored[k]}`); });
      }
      return !wrong.length;
    }, 5000);
  } catch {
    throw new Error(`a page does not see what the other wrote:\n  ${wrong.slice(0, 10).join('\n  ')}`);
  }
}

// Two tabs of one browser, each with the pilot playing levels on the page's own store at the
// same time: no count of either is lost, and each tab sees what the other wrote.
check('two pages on one storage add up exactly', async ({ newGame }) => {
  const [a, b] = await openTogether(await newGame(null, { initScript: holdStart }),
    ['autoplay=8&seed=1&json=1&store=page', 'autoplay=8&seed=2&json=1&store=page']);
  assert(await pilotsTogether([a, b]), 'the two pilots did not play at the same time');
  const stored = await a.storage();
  const tallies = [await a.tally(), await b.tally()];
  const counters = assertSums(stored, tallies);
  const shared = counters.filter((k) => tallies.every((t) => t.added[k]));
  assert(shared.length >= 3, `the pages added to only ${shared.length} counters in common`);
  await assertSeen([a, b], stored);
  noErrors(a);
  noErrors(b);
}, { slow: true });

// The store earlier versions kept in localStorage, as they wrote it.
const OLD_STORE = {
  '0_src': '0', '0_dest': '2', '0_voice': '3', '0_stars': '3', '0_progress_added_2': '60',
  '0_record_2_0': '2000000', '0_record_right_2_0': '54', '0_record_streak_2_0': '20',
};
const oldStorage = (origin, entries) => ({
  cookies: [],
  origins: [{ origin, localStorage: Object.entries(entries).map(([name, value]) => ({ name: 'mirvane.' + name, value })) }],
});

// Two tabs opened at once on a browser that has the old store: it is copied in once, with its
// values, and the pilots' counts are added to it; after a reload it is the database's values
// that the game has, whatever localStorage says by then.
check('an old store in localStorage is taken over once', async ({ newGame, server }) => {
  const a = await newGame(null, { storageState: oldStorage(server.url, OLD_STORE) });
  const b = await a.openWindow();
  await Promise.all([a.goto(server.url, 'autoplay=2&seed=3&json=1&store=page'),
    b.goto(server.url, 'autoplay=2&seed=4&json=1&store=page')]);
  await pilotsTogether([a, b]);
  const took = [...a.logs, ...b.logs].filter((l) => /took over/.test(l));
  assert(took.length === 1 && took[0].includes(`${Object.keys(OLD_STORE).length} values`),
    `the old store was taken over ${took.length} times: ${took.join(' / ')}`);
  const stored = await a.storage();
  const before = Object.fromEntries(Object.entries(OLD_STORE).map(([k, v]) => [k, Number(v)]));
  const tallies = [await a.tally(), await b.tally()];
  const counters = assertSums(stored, tallies, before);
  assert(counters.includes('0_stars') && counters.includes('0_record_2_0'),
    `the pilots added to ${counters.join(', ')}`);
  const touched = new Set(tallies.flatMap((t) => [...Object.keys(t.added), ...Object.keys(t.raised), ...t.set]));
  for (const [k, v] of Object.entries(before))
    if (!touched.has(k)) assert(stored[k] === v, `${k} is ${stored[k]}, was ${v} in the old store`);

  // The old store changes behind the game's back (an old version's tab): no longer read.
  await a.page.evaluate(() => {
    localStorage.setItem('mirvane.0_stars', '999');
    localStorage.setItem('mirvane.0_cues', '0');
  });
  await b.page.close();
  a.logs.length = 0;
  await a.goto(server.url, '');
  await a.tapToStart();
  const keys = [...Object.keys(stored), '0_cues'];
  const seen = await a.storeGet(keys);
  keys.forEach((k, i) => assert(seen[i] === stored[k], `after a reload ${k} is ${seen[i]}, stored ${stored[k]}`));
  assert(!a.logs.some((l) => /took over/.test(l)), 'the old store was taken over again');
  noErrors(a);
});

// Values that are not one key of the game's and one 32-bit integer, wherever they come from,
// are left out with one console line naming the key, and change no other setting. The first
// old value once set the voice to "Quiet" (the reader joined everything into lines).
const BAD_OLD = [
  ['0_size', '0\n0_voice=2'], ['0_control', ' 7'], ['0_video', '1e3'], ['0_fps', '2147483648'],
  ['0_review', '0x10'], ['0_src', ''], ['0_part_2', '1.0'], ['0_level_2', '+3'],
  ['0_vo ice', '2'], ['0_voice\n', '2'], ['0_voice=1', '2'],
];
const GOOD_OLD = { '0_cues': '0', '0_stars': '-2147483648' };
// Put into the database by something else on the site: values of the wrong type, keys that
// are not the game's.
const BAD_STORED = [
  ['0_voice', '2'], ['0_size', 1.5], ['0_control', { v: 7 }], ['0_video', true],
  ['0_fps', 2 ** 31], ['0_review', -(2 ** 31) - 1], ['0_vo ice', 2], [['0', 'voice'], 2], [7, 1],
];
// Another tab's news: a message that is not the store's, and entries of the wrong kind.
const BAD_NEWS = [['0_voice', '2'], ['0_size', 1.5], ['0 size', 1], [7, 7]];

check('stored values that are not one key and one number are left out', async ({ newGame, server }) => {
  const game = await newGame('', { storageState: oldStorage(server.url, { ...Object.fromEntries(BAD_OLD), ...GOOD_OLD }) });
  const quoted = (k) => JSON.stringify(String(k));
  const assertSaid = (what, keys) => {
    for (const k of keys) {
      const lines = game.warnings.filter((w) => w.includes(quoted(k)));
      assert(lines.length === 1, `${what}: ${lines.length} console lines name ${quoted(k)}:\n  ${game.warnings.join('\n  ')}`);
    }
  };
  const assertLeftOut = async (what, keys) => {
    const seen = await game.storeGet(keys);
    keys.forEach((k, i) => assert(seen[i] === undefined, `${what}: ${quoted(k)} reads as ${seen[i]}`));
  };
  const voiceAndSize = ['0_voice', '0_size'];

  await game.tapToStart();
  assertSaid('the old store', BAD_OLD.map(([k]) => k));
  await assertLeftOut('the old store', [...BAD_OLD.map(([k]) => k), ...voiceAndSize]);
  const good = Object.keys(GOOD_OLD);
  assert(JSON.stringify(await game.storeGet(good)) === JSON.stringify(Object.values(GOOD_OLD).map(Number)),
    `the good old values read as ${JSON.stringify(await game.storeGet(good))}`);
  const taken = await game.storage();
  for (const [k] of BAD_OLD) assert(!(k in taken), `${quoted(k)} was copied into the database`);

  await game.putStored([...BAD_STORED, ['0_level_2', 3]]);
  game.warnings.length = 0;
  await game.reload();
  await game.tapToStart();
  assertSaid('the database', BAD_STORED.map(([k]) => k));
  await assertLeftOut('the database', [...BAD_STORED.map(([k]) => String(k)), ...voiceAndSize]);
  const [level, cues] = await game.storeGet(['0_level_2', '0_cues']);
  assert(level === 3 && cues === 0, `the good values read as 0_level_2 ${level}, 0_cues ${cues}`);

  game.warnings.length = 0;
  await game.page.evaluate((values) => {
    const channel = new BroadcastChannel('mirvane-store');
    channel.postMessage('0_voice=2');
    channel.postMessage({ sequence: 2 ** 40, values: [...values, ['0_level_2', 4]] });
    channel.close();
  }, BAD_NEWS);
  await until('the good news', async () => (await game.storeGet(['0_level_2']))[0] === 4, 5000);
  assertSaid('another tab', BAD_NEWS.map(([k]) => k));
  assert(game.warnings.some((w) => /not the store's/.test(w)), 'the stray message was not said');
  await assertLeftOut('another tab', ['0 size', '7', ...voiceAndSize]);
  noErrors(game);
});

check('no WebGL 2: a message instead of a blank canvas', async ({ newGame, server }) => {
  const game = await newGame('', {
    initScript: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    },
  });
  await sleep(500);
  const shown = await game.messages();
  assert(shown.some((m) => /WebGL 2/.test(m)), `messages: ${JSON.stringify(shown)}`);
  const canvasShown = await game.page.$eval('#canvas', (c) => c.offsetWidth > 0);
  assert(!canvasShown, 'the blank canvas still shows');
  assert(!server.requests.some((r) => /\.(wasm|pack)$/.test(r)), 'the game was downloaded anyway');
  noErrors(game);
});

const noAudio = () => {
  const refuse = function () { throw new DOMException('Audio is not allowed.', 'NotAllowedError'); };
  window.AudioContext = refuse;
  window.webkitAudioContext = refuse;
};
const mutedAudio = () => {
  // An audio context that never leaves "suspended", as when the browser blocks sound.
  const Real = window.AudioContext;
  window.AudioContext = window.webkitAudioContext = class extends Real {
    constructor(...a) { super(...a); this.suspend(); }
    resume() { return new Promise(() => {}); }
  };
};
for (const [label, script] of [['no audio context', noAudio], ['audio blocked', mutedAudio]]) {
  check(`${label}: plays silently`, async ({ newGame }) => {
    const game = await newGame('', { initScript: script });
    await game.tapToStart();
    await game.enterLevel();
    await sleep(2000);
    assert((await game.state()) === STATE_PLAYING, 'the level stopped');
    noErrors(game);
  });
}

// Where the overlay's pause sign (0), score (1), speaker (2) and written number (3) show, in
// CSS pixels, and whether a press at the middle reaches the button; the safe area's insets.
async function overlayLayout(game) {
  return game.page.evaluate(() => {
    const M = window.Module;
    const at = (e, f) => M._mirvane_test_overlay(e, f);
    const element = (e) => ({ x: at(e, 0), y: at(e, 1), w: at(e, 2), h: at(e, 3), tappable: at(e, 4) === 1 });
    return {
      pause: element(0), score: element(1), speaker: element(2), written: element(3),
      inset: { top: at(-1, 0), right: at(-1, 1), bottom: at(-1, 2), left: at(-1, 3) },
    };
  });
}

// The pause sign, the score and the speaker show whole inside the page less its insets, and
// the pause sign and the speaker take a press at their middle.
function assertOverlayOnScreen(o, width, height, when) {
  const { inset } = o;
  for (const [name, r] of [['pause', o.pause], ['score', o.score], ['speaker', o.speaker]]) {
    assert(r.w > 0 && r.h > 0, `${when}: the ${name} is not shown`);
    const inside = r.x >= inset.left - 0.5 && r.y >= inset.top - 0.5 &&
      r.x + r.w <= width - inset.right + 0.5 && r.y + r.h <= height - inset.bottom + 0.5;
    assert(inside, `${when}: the ${name} at ${JSON.stringify(r)} leaves the ${width} x ${height} page (insets ${JSON.stringify(inset)})`);
  }
  assert(o.pause.tappable, `${when}: a press on the pause sign misses its button`);
  assert(o.speaker.tappable, `${when}: a press on the speaker misses its button`);
}

// Turning the phone during a level: the overlay follows each turn, a tap on the pause sign
// pauses, and the level goes on to its end. In landscape the page reports a cut-out at the
// left, as a phone with a notch does, and the score keeps out of it.
check('turning the phone mid-level keeps the overlay on screen', async ({ newGame }) => {
  const game = await newGame();
  await game.tapToStart();
  await game.enterLevel();
  await sleep(1500);  // the overlay slides in
  const portrait = PHONE.viewport;
  const landscape = { width: portrait.height, height: portrait.width };
  const notch = 40;  // CSS pixels
  const shapes = [
    { size: landscape, style: `#safe-area { padding: 0 0 0 ${notch}px !important; }` },
    { size: portrait, style: '' },
  ];
  const style = await game.page.addStyleTag({ content: '/* a notch, when the test gives one */' });
  for (const { size, style: css } of shapes) {
    const when = `at ${size.width} x ${size.height}`;
    await style.evaluate((e, text) => { e.textContent = text; }, css);
    await game.page.setViewportSize(size);
    await game.frame();
    await game.frame();
    assert((await game.state()) === STATE_PLAYING, `${when}: the level stopped (state ${await game.state()})`);
    const o = await overlayLayout(game);
    assertOverlayOnScreen(o, size.width, size.height, when);
    if (css) {
      assert(Math.abs(o.inset.left - notch) <= 1, `${when}: the game reads a left inset of ${o.inset.left}`);
      assert(o.score.x >= notch - 0.5, `${when}: the score starts at ${o.score.x}, under the notch`);
    } else {
      assert(o.inset.left === 0, `${when}: an inset of ${o.inset.left} stays after the notch went`);
    }
    // A tap on the pause sign where it stands now pauses; the keyboard's "continue" goes on.
    await game.tap(o.pause.x + o.pause.w / 2, o.pause.y + o.pause.h / 2);
    await game.waitState(STATE_PAUSED, 3000)
      .catch(() => { throw new Error(`${when}: a tap on the pause sign did not pause`); });
    await game.resume(when);
  }
  await game.playLevelByTouch();
  assert((await game.state()) === STATE_MENUS, 'the level did not end in the menus');
  noErrors(game);
}, { slow: true });

// ---- The browser's buttons, focus, the page's messages, its pixels -------------------------

// A player's evening with the browser's buttons. Back during a level pauses it, Back on the
// pause screen keeps it there, and after "continue" the level goes on to a perfect end. Back
// on the finish screen goes to the main screen, Back there leaves the site; Forward comes back
// to the game as it was left, and the record is still there after a reload.
check('Back pauses a level, goes back a screen, leaves from the main screen', async ({ newGame, server }) => {
  // Another site's page before the game's, for Back to leave to. Its server drops the
  // browser's connections when done: a connection the browser opened ahead and never used
  // would keep it waiting.
  const other = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
      .end('<!doctype html><title>Before</title><link rel="icon" href="data:,"><p>Another site</p>');
  });
  await new Promise((r) => other.listen(0, '127.0.0.1', r));
  try {
    await backAndForward(await newGame(), server, `http://127.0.0.1:${other.address().port}/`);
  } finally {
    other.closeAllConnections();
    other.close();
  }
}, { slow: true });

async function backAndForward(game, server, before) {
  await game.page.goto(before);
  await game.goto(server.url);
  const site = game.page.url();
  await game.tapToStart();
  await game.enterLevel();
  await sleep(1500);
  for (const when of ['during the level', 'on the pause screen']) {
    await game.back();
    await game.waitState(STATE_PAUSED, 3000)
      .catch(async () => { throw new Error(`Back ${when}: state ${await game.state()}, at ${game.page.url()}`); });
    assert((await game.screen()) === SCREEN_PAUSE, `Back ${when} shows screen ${await game.screen()}`);
    assert(game.page.url() === site, `Back ${when} went to ${game.page.url()}`);
  }
  await game.resume('after Back');
  const level = await game.playLevelByTouch();
  await until('the level saved as perfect', async () => (await game.storage())[PERFECT] === 1, 5000)
    .catch(() => { throw new Error(`the level after Back was not perfect (${level.drags} drags)`); });

  await game.waitScreen(SCREEN_FINISH, 20000);
  await game.back();
  await game.waitScreen(SCREEN_MAIN, 3000)
    .catch(async () => { throw new Error(`Back on the finish screen shows screen ${await game.screen()}`); });
  assert(game.page.url() === site, `Back on the finish screen went to ${game.page.url()}`);
  const saved = await game.storage();
  await game.back();
  await until('Back on the main screen leaving the site', () => game.page.url() === before, 10000);

  await game.forward();
  await until('Forward to the game', () => game.page.url() === site, 10000);
  // As it was left: the main screen, no new start.
  assert((await game.screen()) === SCREEN_MAIN, `Forward shows screen ${await game.screen()}`);
  assert(await game.page.$eval('#start', (e) => e.classList.contains('hidden')), 'Forward loaded the page again');
  assertKept(saved, await game.storage(), 'after Back and Forward');
  await game.reload();
  await game.tapToStart();
  await sleep(1000);
  assertKept(saved, await game.storage(), 'after Back, Forward and a reload');
  noErrors(game);
}

// Focus moving inside the page leaves a level running; the page losing it pauses: another
// app or window in front (the window's own blur), or the tab hidden.
const hidePage = (hidden) => {
  for (const [name, value] of [['hidden', hidden], ['visibilityState', hidden ? 'hidden' : 'visible']])
    Object.defineProperty(document, name, { value, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
};
check('only the page losing focus pauses a level', async ({ newGame }) => {
  const game = await newGame();
  await game.tapToStart();
  await game.enterLevel();
  await sleep(1500);
  const steps = [
    {
      what: 'focus moving to a button of the page',
      act: () => {
        const b = document.createElement('button');
        b.textContent = 'a button of the page';
        document.body.appendChild(b);
        b.focus();
        return document.activeElement === b;
      },
    },
    {
      what: 'focus coming back to the game',
      act: () => {
        const c = document.getElementById('canvas');
        c.focus();
        return document.activeElement === c;
      },
    },
    { what: 'the window losing focus', act: () => window.dispatchEvent(new FocusEvent('blur')), pauses: true },
    { what: 'the page hidden', act: hidePage, arg: true, undo: hidePage, pauses: true },
  ];
  for (const { what, act, arg, undo, pauses } of steps) {
    assert((await game.state()) === STATE_PLAYING, `before ${what}: the level is not under way`);
    const done = await game.page.evaluate(act, arg);
    assert(done !== false, `${what}: the focus did not move`);
    await game.frame();
    await game.frame();
    const state = await game.state();
    assert(state === (pauses ? STATE_PAUSED : STATE_PLAYING), `${what}: state ${state}`);
    if (undo) await game.page.evaluate(undo, !arg);
    if (pauses) await game.resume(`after ${what}`);
  }
  noErrors(game);
});

// The rectangle of each page element that shows (left, top, width, height in CSS pixels).
async function shownBoxes(game, selector) {
  return game.page.$$eval(selector, (all) => all.filter((e) => e.offsetWidth > 0 && e.offsetHeight > 0)
    .map((e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; }));
}

function overlaps(a, b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 &&
    a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

function assertClearOf(box, o, names, when) {
  for (const name of names)
    assert(!overlaps(box, o[name]), `${when} at ${JSON.stringify(box)} covers the ${name} at ${JSON.stringify(o[name])}`);
}

// A message during play shows for a few seconds and folds into a mark in a bottom corner,
// inside the page and clear of the overlay; a tap on the mark shows it again (and moves the
// focus to it: the level runs on), and it folds again.
check('the storage message folds into a mark clear of the overlay', async ({ newGame }) => {
  const game = await newGame('', { initScript: blockedStorage });
  await game.tapToStart();
  const text = await until('the "not saved" message', async () => (await game.messages())[0], 10000);
  await game.enterLevel();
  await sleep(1500);
  await until('the message folded away', async () => (await game.messages()).length === 0, 30000);
  const o = await overlayLayout(game);
  const [mark] = await shownBoxes(game, '#mark');
  assert(mark, 'no mark shows where the message was folded');
  const { width, height } = PHONE.viewport;
  assert(mark.x >= 0 && mark.y >= 0 && mark.x + mark.w <= width && mark.y + mark.h <= height,
    `the mark at ${JSON.stringify(mark)} leaves the page`);
  assertClearOf(mark, o, ['pause', 'score', 'speaker', 'written'], 'the mark');

  await game.tap(mark.x + mark.w / 2, mark.y + mark.h / 2);
  const again = await until('the message again', async () => (await game.messages())[0], 3000);
  assert(again === text, `the mark brought back "${again}", not "${text}"`);
  for (const box of await shownBoxes(game, '#messages .message'))
    assertClearOf(box, o, ['pause', 'score', 'speaker'], 'the message');
  assert((await game.state()) === STATE_PLAYING, `a tap on the mark: state ${await game.state()}`);
  await until('the message folded again', async () => (await game.messages()).length === 0, 30000);
  assert((await shownBoxes(game, '#mark')).length === 1, 'the mark did not come back');
  noErrors(game);
});

// "Tap to start" where the screen takes touch, "Click to start" where it takes none, in the
// page's language; a click starts the game as a tap does.
const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
for (const c of [
  { label: 'a phone', options: {}, start: 'Tap to start' },
  { label: 'a desktop', options: DESKTOP, start: 'Click to start' },
  { label: 'a French desktop', options: { ...DESKTOP, locale: 'fr-FR' }, start: 'Cliquez pour commencer' },
]) {
  check(`${c.label} is asked to "${c.start}"`, async ({ newGame }) => {
    const game = await newGame('', c.options);
    await game.waitReady();
    const said = await game.page.textContent('#start-button');
    assert(said === c.start, `the start overlay says "${said}"`);
    if (c.options.hasTouch === false) {
      const { width, height } = c.options.viewport;
      await game.page.mouse.click(width / 2, height / 2);
      await game.waitState((s) => s !== null && s >= STATE_MENUS, 30000);
    }
    noErrors(game);
  });
}

// The drawing buffer takes the phone's pixels up to 3 per CSS pixel, and the game lays out
// in them: the overlay inside the page, a finger's tap on the pause sign where it shows.
for (const c of [{ dpr: 2.625, ratio: 2.625 }, { dpr: 3.5, ratio: 3 }]) {
  check(`the drawing buffer of a ${c.dpr}x phone`, async ({ newGame }) => {
    const game = await newGame('', { deviceScaleFactor: c.dpr });
    await game.tapToStart();
    await game.enterLevel();
    await sleep(1500);
    const when = `at ${c.dpr}x`;
    const { width, height } = PHONE.viewport;
    const buffer = await game.page.$eval('#canvas', (e) => ({ w: e.width, h: e.height }));
    const want = { w: Math.round(width * c.ratio), h: Math.round(height * c.ratio) };
    assert(buffer.w === want.w && buffer.h === want.h,
      `${when}: the drawing buffer is ${buffer.w} x ${buffer.h}, not ${want.w} x ${want.h}`);
    const perCss = await game.page.evaluate(() => window.Module._mirvane_test_overlay(-1, 4));
    assert(Math.abs(perCss - c.ratio) < 0.01, `${when}: the game counts ${perCss} pixels per CSS pixel`);
    const o = await overlayLayout(game);
    assertOverlayOnScreen(o, width, height, when);
    await game.tap(o.pause.x + o.pause.w / 2, o.pause.y + o.pause.h / 2);
    await game.waitState(STATE_PAUSED, 3000)
      .catch(() => { throw new Error(`${when}: a tap on the pause sign did not pause`); });
    noErrors(game);
  });
}

// ---- Running them ----------------------------------------------------------------------------

// Checks run side by side in their own contexts, each with its own server. Software WebGL on a
// phone's pixels is heavy: two pages on two cores still play a level by touch, more would drop
// the frame rate further.
const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
const jobs = Number(option('--jobs', 'MIRVANE_BROWSER_JOBS')) || Math.min(4, Math.max(2, Math.floor(cores / 2)));
const profileRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'mirvane-browser-'));
const browser = await launch(browserPath);
console.log(`site ${siteDir}; Chromium ${browser.version()}; ${jobs} at a time`);

async function runCheck({ name, fn }) {
  const server = await serve(siteDir);
  const contexts = [];
  const games = [];
  const newGame = async (query = '', extra = {}) => {
    const { initScript, base, ...options } = extra;
    const context = await browser.newContext({ ...PHONE, ...options });
    contexts.push(context);
    if (initScript) await context.addInitScript(initScript);
    const game = await Game.open(context, base || server.url, query);
    game.base = base || server.url;
    games.push(game);
    return game;
  };
  const started = Date.now();
  const took = () => `${((Date.now() - started) / 1000).toFixed(1)} s`;
  try {
    await fn({ newGame, server });
    console.log(`ok    ${name} (${took()})`);
    return true;
  } catch (e) {
    const out = [`FAIL  ${name} (${took()})`, `      ${String(e.message || e).replace(/\n/g, '\n      ')}`];
    for (const g of games) {
      const tail = [...g.warnings.slice(-5), ...g.logs.slice(-5)];
      if (tail.length) out.push(`      last lines:\n        ${tail.join('\n        ')}`);
      try {
        const shot = path.join(profileRoot, `${name.replace(/\W+/g, '_')}.png`);
        await g.page.screenshot({ path: shot });
        out.push(`      screenshot: ${shot}`);
      } catch {
        // The page is gone.
      }
    }
    console.log(out.join('\n'));
    return false;
  } finally {
    for (const c of contexts) await c.close().catch(() => {});
    await server.close();
  }
}

const chosen = checks.filter(({ name }) => !only.length || only.some((o) => name.includes(o)))
  .sort((a, b) => b.slow - a.slow);
const queue = [...chosen];
let passed = 0, failed = 0;
await Promise.all(Array.from({ length: jobs }, async () => {
  while (queue.length) {
    if (await runCheck(queue.shift())) ++passed;
    else ++failed;
  }
}));
await browser.close();
const skipped = checks.length - chosen.length;
console.log(`browser: ${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed ? 1 : 0);
