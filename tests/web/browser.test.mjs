// The browser build as a player meets it: headless chromium loads the page from a local server,
// boots to the menu, a tap on Classic starts a battle, and the saves come back after a reload.
// Prints the download sizes and the time to the first frame; keeps screenshots of the menu and a
// battle at a phone's portrait and landscape sizes (in docs/ with BRINEWAKE_SHOTS=docs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, root, site, gzipSize } from './site.mjs';

const shots = process.env.BRINEWAKE_SHOTS === 'docs' ? path.join(root, 'docs') : path.join(root, 'build/web/shots');
const portrait = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const landscape = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// Where the Classic button sits on the menu, as fractions of the screen (the menu scales with it).
const classic = [0.274, 0.33];

let server, chrome;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'brinewake.wasm')), `no ${site}/brinewake.wasm: run make web first`);
  fs.mkdirSync(shots, { recursive: true });
  server = await serve();
  chrome = await launch();
});
after(async () => {
  await chrome?.close();
  await server?.close();
});

async function open(viewport) {
  const page = await chrome.browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.setViewport(viewport);
  return { page, log };
}

const scene = (page) => page.evaluate(() => (window.Module && Module._brinewake_scene ? Module.UTF8ToString(Module._brinewake_scene()) : ''));

async function until(page, what, fn, timeout = 60000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`${what}: not within ${timeout / 1000} s (scene '${await scene(page)}')`);
  }
}

async function toMenu(page, log) {
  await page.goto(server.url, { waitUntil: 'load' });
  await until(page, 'the first frame', () => window.Module && Module.firstFrameAt > 0);
  await until(page, 'the menu after the boot screen',
    () => Module.UTF8ToString(Module._brinewake_scene()) === 'menuscene');
  assert.ok(!log.some((l) => /page error|Aborted|cannot open a window/.test(l)), log.join('\n'));
  await new Promise((r) => setTimeout(r, 1500));  // the menu's buttons slide in
}

async function tapClassic(page, viewport) {
  const [fx, fy] = classic;
  await page.touchscreen.tap(Math.round(viewport.width * fx), Math.round(viewport.height * fy));
  await until(page, 'a battle after the tap on Classic', () => Module._brinewake_battle_running() === 1, 30000);
  assert.equal(await scene(page), 'gamescene');
}

// The canvas is made without multisampling, so the battle's smoke and sparks are drawn at half
// size against the picture's depth rather than falling back to full size.
function assertParticlesHalved(log) {
  const fallback = log.filter((l) => /particles are drawn at full size|glBlitFramebuffer/.test(l));
  assert.deepEqual(fallback, [], 'the half-size particle pass fell back');
}

test('the page boots to the menu, a tap on Classic starts a battle, and the saves survive a reload', async () => {
  const { page, log } = await open(portrait);
  const start = Date.now();
  await toMenu(page, log);
  const firstFrame = await page.evaluate(() => Module.firstFrameAt);
  // The canvas fills the window at the device's pixel ratio.
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, devicePixelRatio]);
  assert.deepEqual(canvas, [portrait.width * 2, portrait.height * 2, 2]);
  await page.screenshot({ path: path.join(shots, 'web-menu-portrait.png') });

  await tapClassic(page, portrait);
  await new Promise((r) => setTimeout(r, 4000));
  await page.screenshot({ path: path.join(shots, 'web-battle-portrait.png') });
  assertParticlesHalved(log);

  // What the game saved (the secured store, its kept copies, the settings) reaches IndexedDB.
  await until(page, 'the saves written to IndexedDB', () => !Module.savesPending(), 10000);
  const saved = await page.evaluate(() => {
    const out = {};
    for (const name of Module.FS.readdir('/save')) {
      const p = '/save/' + name;
      if (Module.FS.isFile(Module.FS.stat(p).mode)) out[name] = Array.from(Module.FS.readFile(p));
    }
    return out;
  });
  assert.ok(saved['Vaultrix.json'] && saved['settings.json'], `saved: ${Object.keys(saved)}`);

  await page.reload({ waitUntil: 'load' });
  await until(page, 'the saves read back', () => window.Module && Module.restoredSaves);
  const restored = await page.evaluate(() =>
    Object.fromEntries(Object.entries(Module.restoredSaves).map(([k, v]) => [k, Array.from(v)])));
  for (const name of ['Vaultrix.json', 'Vaultrix.json.1', 'settings.json']) {
    assert.deepEqual(restored[name], saved[name], `${name} came back changed or not at all`);
  }
  await until(page, 'the menu again after the reload', () => Module.UTF8ToString(Module._brinewake_scene()) === 'menuscene');
  await page.close();

  const files = ['index.html', 'brinewake.js', 'brinewake.wasm', 'brinewake.data'];
  const sizes = files.map((f) => `${f} ${(gzipSize(path.join(site, f)) / 1024).toFixed(0)} KiB`);
  const total = files.reduce((n, f) => n + gzipSize(path.join(site, f)), 0);
  console.log(`web: download (gzip -9): ${sizes.join(', ')}; ${(total / 1048576).toFixed(2)} MiB in all`);
  console.log(`web: first frame ${firstFrame.toFixed(0)} ms after navigation; boot, menu, battle and reload took ${Date.now() - start} ms`);
});

test('landscape: the menu and a battle fill a phone held sideways', async () => {
  const { page, log } = await open(landscape);
  await toMenu(page, log);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(canvas, [landscape.width * 2, landscape.height * 2]);
  await page.screenshot({ path: path.join(shots, 'web-menu-landscape.png') });
  await tapClassic(page, landscape);
  await new Promise((r) => setTimeout(r, 4000));
  await page.screenshot({ path: path.join(shots, 'web-battle-landscape.png') });
  assertParticlesHalved(log);
  await page.close();
});
