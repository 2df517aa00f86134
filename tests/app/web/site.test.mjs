// The site as a whole in headless Chromium: two builds served one after the other, online
// and offline, with one file's request failing, each visit running one build's files alone;
// a failed load that says so and offers Try again; and the standards as checks: the W3C
// validator (vnu) on index.html, axe-core on the page in its states, the program's script
// off the rendering path, the manifest.
//
// KAVRON_NATIVE, KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core, axe-core, vnu-jar),
// KAVRON_CHROMIUM.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildOf, canvasState, fontPath, launchBrowser, native, reachWait, serveSite, site } from './support.mjs';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const modules = process.env.KAVRON_NODE_MODULES || '';
let browser, scratch;
before(async () => {
  browser = await launchBrowser();
  scratch = mkdtempSync(join(tmpdir(), 'kavron-site-'));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A second build of the site that differs from the first in its program: the same link with
// a custom section added to the wasm (which changes its bytes, not what it does), made into
// a site by the build's own cmake/web_site.mjs.
function secondBuild(name) {
  const link = join(scratch, `link-${name}`), out = join(scratch, `site-${name}`);
  cpSync(join(process.env.KAVRON_WEB_BUILD, 'link'), link, { recursive: true });
  const leb = (n) => { const out = []; do { out.push((n & 0x7f) | (n >= 0x80 ? 0x80 : 0)); n >>>= 7; } while (n); return Buffer.from(out); };
  const section = Buffer.from('kavron-second-build');
  const body = Buffer.concat([leb(section.length), section, Buffer.from(name)]);
  const wasm = join(link, 'kavron.wasm');
  writeFileSync(wasm, Buffer.concat([readFileSync(wasm), Buffer.from([0]), leb(body.length), body]));
  const made = spawnSync(process.execPath, [join(top, 'cmake', 'web_site.mjs'), link, join(top, 'app', 'web'), fontPath,
    process.env.KAVRON_LICENCE_GPL2 || '/usr/share/common-licenses/GPL-2', out], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  return out;
}

// What a visit ran: the build its page names, the builds of the program's files it fetched,
// and how it stands (a key wait, or the load failed).
async function visit(page, address) {
  await page.goto(address);
  await page.waitForFunction(() => {
    const state = document.getElementById('screen').dataset.state;
    return state === 'key' || state === 'failed';
  }, null, { timeout: 60000 });
  return page.evaluate(() => ({
    state: document.getElementById('screen').dataset.state,
    page: document.querySelector('script[src]').getAttribute('src').match(/^kavron\.([0-9a-f]+)\.js$/)[1],
    files: [...new Set(performance.getEntriesByType('resource').map((entry) => entry.name)
      .map((name) => (name.match(/\/kavron\.([0-9a-f]+)\.(js|wasm)$/) || [])[1]).filter(Boolean))],
    said: document.getElementById('message').textContent,
  }));
}

// Waits until the service worker, asked to look for a new build, has settled (no worker
// installing or waiting) with the sets of these builds alone, for 30 s at most; what it
// keeps then.
async function keptBuilds(page, want) {
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  const look = () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return { settled: !!(registration && !registration.installing && !registration.waiting && registration.active &&
      registration.active.state === 'activated'),
    kept: (await caches.keys()).map((name) => name.replace(/^kavron-/, '')).sort() };
  });
  let now = await look();
  for (const end = Date.now() + 30000; !(now.settled && now.kept.join() === want.join()) && Date.now() < end;) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    now = await look();
  }
  return now.kept;
}

// The second build's wasm fails as the network fails (the connection dropped), or as a
// server does (503).
const failures = [{ name: 'the connection dropped', how: 'drop' }, { name: 'a server error', how: 503 }];
const twoBuilds = (failure) => async (t) => {
  const first = buildOf(site), secondSite = secondBuild(String(failure.how)), second = buildOf(secondSite);
  assert.notEqual(first, second, 'the builds differ');
  const server = await serveSite();
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    // The first build, online: it runs, and its files are kept as a set.
    assert.deepEqual(await visit(page, server.url), { state: 'key', page: first, files: [first], said: '' });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    assert.deepEqual(await keptBuilds(page, [first]), [first]);

    // The second build is put up, and its wasm's request fails: the visit says it could not
    // load (never the first build's wasm with the second's script), and the set kept stays
    // the first build's, whole.
    server.serve(secondSite);
    server.refuse((path) => (path === `kavron.${second}.wasm` ? failure.how : null));
    const broken = await visit(page, server.url);
    assert.equal(broken.state, 'failed');
    assert.equal(broken.page, second);
    assert.deepEqual(broken.files, [second]);
    assert.match(broken.said, new RegExp(`^kavron\\.${second}\\.wasm did not come`));
    assert.equal(await page.isVisible('#restart'), true);
    assert.equal(await page.textContent('#restart'), 'Try again');
    assert.deepEqual(await keptBuilds(page, [first]), [first], 'no part of the second build kept');

    // Offline, the last whole build runs, at any of the site's addresses.
    await context.setOffline(true);
    for (const address of [server.url, server.url + '?demo=docs']) {
      const offline = await visit(page, address);
      assert.deepEqual({ state: offline.state, page: offline.page, files: offline.files }, { state: 'key', page: first, files: [first] }, address);
    }

    // The network back and the second build whole: the first visit that reaches it runs it,
    // and from then on it is the one kept, offline too.
    await context.setOffline(false);
    server.refuse(null);
    assert.deepEqual(await visit(page, server.url), { state: 'key', page: second, files: [second], said: '' });
    assert.deepEqual(await keptBuilds(page, [second]), [second]);
    await context.setOffline(true);
    const later = await visit(page, server.url);
    assert.deepEqual({ state: later.state, page: later.page, files: later.files }, { state: 'key', page: second, files: [second] });
    t.diagnostic(`builds ${first} then ${second}`);
  } finally {
    await context.close();
    await server.close();
  }
};
for (const failure of failures) {
  test(`two builds one after the other, the second's wasm failing with ${failure.name}: every visit runs one build whole, online and offline`,
    { skip: !native && 'KAVRON_NATIVE not set' }, twoBuilds(failure));
}

// A load that fails says what did not come and why, in one line, and Try again works once the
// file comes again.
test('a failed load says so, with Try again', { skip: !native && 'KAVRON_NATIVE not set' }, async (t) => {
  const server = await serveSite();
  const build = buildOf(site);
  try {
    await Promise.all([
      { name: 'the wasm blocked', file: '**/*.wasm', answer: (route) => route.abort('blockedbyclient'),
        said: `kavron.${build}.wasm did not come: the network or the server could not give it.` },
      { name: 'the wasm missing', file: '**/*.wasm', answer: (route) => route.fulfill({ status: 404, body: '' }),
        said: `kavron.${build}.wasm did not come: the server answered 404 Not Found.` },
      { name: 'the wasm not a program', file: '**/*.wasm',
        answer: (route) => route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not a program' }),
        said: new RegExp(`^kavron\\.${build}\\.wasm could not be started by this browser: .+`) },
      { name: 'the program\'s script blocked', file: '**/kavron.*.js', answer: (route) => route.abort('blockedbyclient'),
        said: `The page's program (kavron.${build}.js) did not come: the network or the server could not give it.` },
    ].map((row) => t.test(row.name, async () => {
      const context = await browser.newContext({ serviceWorkers: 'block' });
      const page = await context.newPage();
      await page.route(row.file, row.answer);
      await page.goto(server.url);
      await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'failed', null, { timeout: 30000 });
      assert.equal(await page.textContent('#ended-text'), 'The demonstration could not be loaded.');
      const said = await page.textContent('#message');
      if (row.said instanceof RegExp) assert.match(said, row.said);
      else assert.equal(said, row.said);
      assert.equal(said.includes('\n'), false, 'one line');
      assert.equal(await page.isVisible('#loading'), false, 'no Loading for good');
      assert.match(await page.getAttribute('#screen', 'aria-label'), /not loaded$/);
      await page.unroute(row.file);
      await Promise.all([page.waitForEvent('load'), page.click('#restart')]);
      await reachWait(page, 1);
      assert.equal((await canvasState(page)).state, 'key');
      await context.close();
    })));
  } finally {
    await server.close();
  }
});

test('vnu finds no error in index.html', () => {
  const jar = join(modules, 'vnu-jar', 'build', 'dist', 'vnu.jar');
  const result = spawnSync('java', ['-jar', jar, '--format', 'json', '--exit-zero-always', join(site, 'index.html')],
    { encoding: 'utf8' });
  assert.equal(result.error, undefined, `java: ${result.error}`);
  const messages = JSON.parse(result.stderr || result.stdout).messages;
  const errors = messages.filter((m) => m.type === 'error' || m.subType === 'fatal');
  assert.deepEqual(errors.map((m) => `${m.lastLine}: ${m.message}`), []);
});

// axe-core with every rule of WCAG 2.2 AA and of its best practices, on a laptop and on a
// phone: the menu, its help, a show, the end, and a load that failed.
test('axe-core finds no violation in any state', { skip: !native && 'KAVRON_NATIVE not set' }, async (t) => {
  const server = await serveSite();
  const axe = join(modules, 'axe-core', 'axe.min.js');
  const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
  const check = async (page, where) => {
    await page.addScriptTag({ path: axe });
    const violations = await page.evaluate((values) => window.axe.run(document, { runOnly: { type: 'tag', values } })
      .then((result) => result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)), tags);
    assert.deepEqual(violations, [], where);
  };
  try {
    await Promise.all([
      { name: 'laptop', options: { viewport: { width: 1366, height: 768 } } },
      { name: 'phone', options: { viewport: { width: 393, height: 851 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2.75 } },
    ].map((row) => t.test(row.name, async () => {
      const context = await browser.newContext(row.options);
      const page = await context.newPage();
      await page.goto(server.url);
      await reachWait(page, 1);
      await check(page, 'the menu');
      await page.keyboard.press('F1');
      await reachWait(page, 2);
      await check(page, 'the help');
      await page.keyboard.press('x');
      await reachWait(page, 3);
      await page.keyboard.press('9');
      await reachWait(page, 4);
      await check(page, 'a show');
      await page.keyboard.press('Enter');
      await reachWait(page, 5);
      await page.keyboard.press('Escape');
      await reachWait(page, 'ended');
      await check(page, 'the end');
      await context.close();
      const failing = await browser.newContext({ ...row.options, serviceWorkers: 'block' });
      const failed = await failing.newPage();
      await failed.route('**/*.wasm', (route) => route.abort());
      await failed.goto(server.url + '?demo=docs');
      await failed.waitForFunction(() => document.getElementById('screen').dataset.state === 'failed');
      await check(failed, 'a failed load');
      await failing.close();
    })));
  } finally {
    await server.close();
  }
});

test('the program\'s script does not block the page\'s rendering', { skip: !native && 'KAVRON_NATIVE not set' }, async () => {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  const scripts = html.match(/<script [^>]*src=[^>]*>/g);
  assert.equal(scripts.length, 1);
  assert.match(scripts[0], / defer[ >]/);
  const server = await serveSite();
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(server.url + '?demo=docs');
    await reachWait(page, 1);
    const status = await page.evaluate(() => performance.getEntriesByType('resource')
      .filter((entry) => /\/kavron\.[0-9a-f]+\.js$/.test(entry.name)).map((entry) => entry.renderBlockingStatus));
    assert.deepEqual(status, ['non-blocking']);
  } finally {
    await context.close();
    await server.close();
  }
});

// An installed app on a stand shows no system bars: the manifest asks for full screen. It
// names the app by an id, and its icons are there.
test('the manifest: an id, full screen, and its icons', () => {
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
  assert.equal(typeof manifest.id, 'string');
  assert.ok(manifest.id.length > 0);
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.start_url, '.');
  for (const icon of manifest.icons) {
    const png = readFileSync(join(site, icon.src));
    const [width, height] = icon.sizes.split('x').map(Number);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [width, height], icon.src);
  }
});

// The page's program carries the core alone: no C++ stream library or locale (the core writes
// descriptors and makes its text with strings) and no option parser (the page reads its
// address), looked up in the names of the wasm's functions (the link's symbol map). A
// function of one of them linked in (a std::cerr, an ostringstream) shows here.
test('the page\'s program carries no stream library, locale or option parser', () => {
  const names = readFileSync(join(process.env.KAVRON_WEB_BUILD, 'link', 'kavron.js.symbols'), 'latin1')
    .split('\n').map((line) => line.replace(/^\d+:/, '')).filter(Boolean);
  assert.ok(names.some((name) => name.includes('kavron')), 'the map names the program\'s functions');
  const parts = 'basic_ostream|basic_istream|basic_iostream|basic_ios|ios_base|basic_streambuf|basic_stringbuf|' +
    'basic_filebuf|locale|ctype|num_get|num_put|numpunct|codecvt|moneypunct|money_get|money_put|time_get|time_put';
  const library = new RegExp(`std::__2::(${parts})\\b|(^|[^\\w:])CLI::`);
  assert.deepEqual(names.filter((name) => library.test(name)), []);
});
