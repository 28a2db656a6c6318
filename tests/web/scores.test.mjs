// The high-score client of the browser build, through the page's fetch(): the score service
// serves the page under /play/, the game on it files a score, posts it to that same origin and
// downloads its group's table, as a player's phone would.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, root, site } from './site.mjs';

const service = process.env.BRINEWAKE_SCORES || path.join(root, 'build/default/server/brinewake-scores');
// The service's and the game's built-in secret, which signs each post.
const secret = '40717';
const group = 7;
const postPath = '/game_images/brinewake/PHPGroups/postScoreGroups.php';
const tablePath = '/game_images/brinewake/PHPGroups/getHighscoreGroups.php';

let scores, origin, chrome, folder;
const serviceLog = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'brinewake.wasm')), `no ${site}/brinewake.wasm: run make web first`);
  assert.ok(fs.existsSync(service), `no ${service}: build the service first (make build)`);
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brinewake-web-scores-'));
  scores = spawn(service, ['--listen', '127.0.0.1:0', '--db', `sqlite:${folder}/scores.db`, '--play', site, '--post-rate', '0'],
                 { stdio: ['ignore', 'ignore', 'pipe'] });
  origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the service did not start:\n' + serviceLog.join(''))), 15000);
    scores.stderr.on('data', (d) => {
      serviceLog.push(d.toString());
      const m = /event=listening addr=(\S+)/.exec(serviceLog.join(''));
      if (m) { clearTimeout(timer); resolve(`http://${m[1]}`); }
    });
    scores.on('exit', (code) => reject(new Error(`the service ended (${code}):\n${serviceLog.join('')}`)));
  });
  chrome = await launch();
});
after(async () => {
  await chrome?.close();
  scores?.kill('SIGTERM');
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

async function form(where, fields) {
  const r = await fetch(origin + where, { method: 'POST', body: new URLSearchParams(fields) });
  return [r.status, await r.text()];
}

// One run of the game on the page with these command-line arguments; resolves once `done`
// holds on the page.
async function run(page, args, what, done, timeout = 60000) {
  await page.evaluateOnNewDocument((a) => { window.brinewakeArguments = a; }, args);
  await page.goto(origin + '/play/', { waitUntil: 'load' });
  try {
    await page.waitForFunction(done, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`${what}: not within ${timeout / 1000} s`);
  }
}

test('the game on the page posts its score through fetch() and reads its group back', async () => {
  // Someone else is first in the group: the game can only know that from the download.
  const hash = crypto.createHash('md5').update(`ZED99999${1}${group}${secret}`).digest('hex');
  assert.deepEqual(await form(postPath, { name: 'ZED', score: 99999, rank: 1, grp: group, hash }), [200, 'done']);

  const page = await chrome.browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  const saved = () => window.Module && Module.savesPending && !Module.savesPending() && Module.onSavedCount > 0;
  // Counts the saves that reached IndexedDB.
  await page.evaluateOnNewDocument(() => {
    const hook = () => {
      if (!window.Module) return setTimeout(hook, 0);
      Module.onSavedCount = 0;
      Module.onSaved = () => { Module.onSavedCount++; };
    };
    hook();
  });
  // The player's group and the score of a game just over, as the store keeps them.
  await run(page, ['prefs', 'set', 'HSGroup', String(group)], 'the group stored', saved);
  await run(page, ['prefs', 'set', 'CurrentScore', '24750'], 'the score stored', saved);
  // The high-score screen: the attract pilot types a name and files it; the game posts it and
  // downloads the table, and keeps the global table among its settings.
  await run(page, ['--scene', 'HighScores', '--attract', '--seed', '3'], 'the table downloaded and kept',
    () => {
      try {
        const s = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/save/settings.json')));
        return s['0GScoreName'] === 'ZED' && s['1GScore'] === 24750;
      } catch (e) { return false; }
    }, 90000);
  assert.ok(!log.some((l) => /page error|Aborted|There was an error/.test(l)), log.join('\n'));

  const settings = await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/save/settings.json')));
  const text = JSON.stringify(JSON.parse(settings));
  const name = (k) => (new RegExp(`"${k}":"([^"]*)"`).exec(text) || [])[1];
  // The downloaded table: ZED first (the game had no other way to know of it), then its own entry.
  assert.equal(name('0GScoreName'), 'ZED', text);
  const mine = name('1GScoreName');
  assert.ok(mine && mine !== 'ZED' && !/Empty/.test(mine), `the second row: ${mine}`);
  assert.match(text, /"1GScore":24750\b/);
  // The row of the player's own entry is filed on the device too, so only the service can tell
  // that the post went out: it has the entry, with the name the game typed.
  let status, table;
  for (const until = Date.now() + 20000; Date.now() < until; await new Promise((r) => setTimeout(r, 200))) {
    [status, table] = await form(tablePath, { limit: 100, grp: group });
    if (table.includes('24750')) break;
  }
  assert.equal(status, 200);
  assert.ok(table.includes(mine) && table.includes('24750'), `the service's table for group ${group}: ${table}`);
  assert.ok(!log.some((l) => /There was an error/.test(l)), log.join('\n'));
  await page.close();
});
