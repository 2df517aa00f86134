// The page in headless Chromium: each show with its prompts' keys pressed one by one, and on
// a touch screen with taps alone, the canvas at every key wait against the native program's
// dump of the same keys and the live region against its text; the JUNK link's bytes; the
// sound as WebAudio was given it against the native WAV file's tones; the address's
// parameters; the Ctrl-Break button and the Ctrl and Alt bits; the picture's size and shape
// in a table of windows; a visit without the network; the ended states; nothing running at
// a wait; attract mode and the clicks around it; a kiosk's return to attract mode.
//
// KAVRON_NATIVE, KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core), KAVRON_CHROMIUM.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  canvasPixels, canvasState, cellsDiffering, lastScreenOf, launchBrowser, native, nativeRun, reachWait, serveSite, site,
  tones,
  wavSamples,
} from './support.mjs';

let server, browser;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Keeps every buffer the page hands to WebAudio, with its start time.
function captureSound() {
  window.kavronScheduled = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    window.kavronScheduled.push({ when, buffer: this.buffer });
    return start.call(this, when, ...rest);
  };
}

// The captured buffers rendered through an OfflineAudioContext at their times (the first at
// 0), as 16-bit samples.
async function renderedSound(page) {
  const text = await page.evaluate(async () => {
    const scheduled = window.kavronScheduled;
    window.kavronScheduled = [];  // the offline sources below are captured too
    if (scheduled.length === 0) return '';
    const rate = 48000, first = scheduled[0].when;
    const end = Math.max(...scheduled.map((s) => s.when - first + s.buffer.duration));
    const context = new OfflineAudioContext(1, Math.ceil(end * rate) + rate / 10, rate);
    for (const s of scheduled) {
      const source = context.createBufferSource();
      source.buffer = s.buffer;
      source.connect(context.destination);
      source.start(s.when - first);
    }
    const data = (await context.startRendering()).getChannelData(0);
    const samples = new Int16Array(data.length);
    for (let i = 0; i < data.length; i++) samples[i] = Math.round(data[i] * 32768);
    const bytes = new Uint8Array(samples.buffer);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  const bytes = Buffer.from(text, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

// The page's tones against the native WAV file's: the same tones in order, each starting
// (from the first) and lasting within a sample, at the same frequency within 0.5%.
function assertSameTones(pageSamples, wav) {
  const expected = tones(wavSamples(wav)), got = tones(pageSamples);
  assert.equal(got.length, expected.length, 'number of tones');
  for (let i = 0; i < got.length; i++) {
    const where = `tone ${i} (${expected[i].hz.toFixed(1)} Hz)`;
    assert.ok(Math.abs((got[i].start - got[0].start) - (expected[i].start - expected[0].start)) <= 1, `${where} starts`);
    assert.ok(Math.abs(got[i].length - expected[i].length) <= 1, `${where} lasts ${got[i].length}, not ${expected[i].length}`);
    assert.ok(Math.abs(got[i].hz - expected[i].hz) <= expected[i].hz * 0.005, `${where} sounds at ${got[i].hz}`);
  }
}

// A phone: Chromium's touch emulation, as a Pixel 5 has it.
const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 2.75 };

async function openPage(query, { capture = false, viewport = { width: 1280, height: 720 }, device = {}, init = null } = {}) {
  const context = await browser.newContext({ viewport, ...device });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (capture) await page.addInitScript(captureSound);
  if (init) await page.addInitScript(init);
  await page.goto(server.url + query);
  return { context, page, errors };
}

// Presses the steps' keys one at a time, each at the next key wait; at every wait the canvas
// is the native program's screen after the keys before it, and the live region its text. A
// step presses a key, clicks a selector, or acts by itself (act); `token` is what the native
// key script presses for it.
async function walk(page, args, steps, driveA = null) {
  const device = await pageDevice(page);
  for (let k = 0; k < steps.length; k++) {
    await reachWait(page, k + 1);
    const keys = steps.slice(0, k).map((s) => s.token).join(' ');
    const expected = nativeRun([...args, '--keys', keys], driveA, device);
    assert.equal(expected.status, 3, `the native run stops at wait ${k + 1}`);
    assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], `cells at wait ${k + 1} (keys "${keys}")`);
    const said = await page.textContent('#said');
    assert.ok(lastScreenOf(expected.transcript, said), `the live region at wait ${k + 1}: ${JSON.stringify(said)}`);
    if (steps[k].act) await steps[k].act(page);
    else if (steps[k].click) await page.click(steps[k].click);
    else await page.keyboard.press(steps[k].press);
  }
}

// The end: the page says so, with status 0, and shows what the native run shows at its end.
async function assertEnded(page, args, steps, driveA = null) {
  await reachWait(page, 'ended');
  assert.equal((await canvasState(page)).exit, '0');
  const expected = nativeRun([...args, '--keys', steps.map((s) => s.token).join(' ')], driveA, await pageDevice(page));
  assert.equal(expected.status, 0);
  assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], 'cells at the end');
  return expected;
}

// What the page found its device has, as --web-menu names it: keys, touch or both.
async function pageDevice(page) {
  return page.evaluate(() => document.documentElement.dataset.device);
}

// Keeps the wake locks asked for and released: 'screen', then 'released'.
function recordWakeLocks() {
  window.kavronLocks = [];
  Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request(type) {
    window.kavronLocks.push(type);
    const lock = new EventTarget();
    lock.release = () => { window.kavronLocks.push('released'); return Promise.resolve(); };
    return Promise.resolve(lock);
  } } });
}

// Keeps the layout shifts that no input came just before (those the browser counts).
function recordShifts() {
  window.kavronShifts = [];
  new PerformanceObserver((list) => {
    for (const shift of list.getEntries()) {
      if (shift.hadRecentInput) continue;
      const moved = (shift.sources || []).map((source) => source.node ? source.node.id || source.node.nodeName : '?');
      window.kavronShifts.push({ value: shift.value, at: Math.round(shift.startTime), moved });
    }
  }).observe({ type: 'layout-shift', buffered: true });
  // Where the picture is once the page is parsed, before its program's script runs (a first
  // paint may come then, on a slow network): nothing that script shows may move it.
  document.addEventListener('readystatechange', () => {
    if (document.readyState !== 'interactive') return;
    const box = document.getElementById('screen').getBoundingClientRect();
    window.kavronParsedScreen = [box.x, box.y, box.width, box.height];
  });
}

// A click on the screen as soon as it is there, long before the program runs.
function clickWhileLoading() {
  document.addEventListener('DOMContentLoaded', () => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, clientX: box.x + 10, clientY: box.y + 10 }));
  });
}

// The middle of a row of the picture, in the page's coordinates.
async function rowPoint(page, row) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.width / 2, y: (row - 0.5) / 25 * box.height };
}
async function clickRow(page, row) {
  await page.click('#screen', { position: await rowPoint(page, row) });
}
async function tapRow(page, row) {
  await page.tap('#screen', { position: await rowPoint(page, row) });
}

// Taps for the touch walks: on a row of the picture, or on a key of the key row; `token` is
// the key the tap stands for, as the native key script presses it.
const tap = (row, token) => ({ act: (page) => tapRow(page, row), token });
const padKey = (name, token) => ({ act: (page) => page.tap(`#pad button[data-key="${name}"]`), token });
// The Install animation is no key wait: a tap on it ends the show a moment after it starts.
const tapTheAnimation = {
  act: async (page) => {
    await tapRow(page, 13);
    await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'pause');
    await page.waitForTimeout(1000);
    await tapRow(page, 13);
  },
  token: 'ENTER ENTER',
};
const touchShows = [
  { name: 'Install', steps: [tap(6, '3'), tap(13, 'ENTER'), tapTheAnimation] },
  {
    name: 'File Utility',
    steps: [tap(10, '5'), tap(13, 'SPACE'), padKey('SPACE', 'SPACE'), ...Array(5).fill(tap(13, 'ENTER')),
      tap(13, 'ENTER'), tap(13, 'ENTER'), tap(13, 'SPACE'), tap(13, 'ENTER'), padKey('ENTER', 'ENTER')],
  },
  { name: 'Electronic Mail', steps: [tap(12, '7'), tap(13, 'ENTER'), tap(13, 'ENTER'), tap(13, 'ENTER')] },
  { name: 'Documentation', steps: [tap(16, '9'), tap(13, 'ENTER')] },
  { name: 'Electronic Mail left with the key Menu', steps: [tap(12, '7'), tap(13, 'ENTER'), padKey('Menu', 'CTRL+]')] },
];
const touchViewports = [
  { name: 'upright', size: { width: 393, height: 851 } },
  { name: 'on its side', size: { width: 851, height: 393 } },
];
// The size table: windows from a small phone to 4K. `fills`: the least part of the window's
// width or height the picture takes; `tall`: of its height.
const pictureViewports = [
  { name: 'small phone', size: { width: 320, height: 568 }, device: phone, fills: 0.95 },
  { name: 'phone', size: { width: 393, height: 851 }, device: phone, fills: 0.95 },
  { name: 'phone on its side', size: { width: 851, height: 393 }, device: phone, tall: 0.9 },
  { name: 'tablet', size: { width: 1024, height: 768 }, device: { isMobile: true, hasTouch: true, deviceScaleFactor: 2 } },
  { name: '700x600', size: { width: 700, height: 600 } },
  { name: 'laptop 1024x768', size: { width: 1024, height: 768 } },
  { name: 'wide, low browser window', size: { width: 851, height: 393 }, tall: 0.9 },
  { name: 'laptop', size: { width: 1366, height: 768 }, fills: 0.85 },
  { name: 'laptop with square pixels', size: { width: 1366, height: 768 }, query: '&aspect=square' },
  { name: '4K', size: { width: 3840, height: 2160 }, fills: 0.85 },
];

const key = (press, token) => ({ press, token });
const space = key('Space', 'SPACE'), enter = key('Enter', 'ENTER'), a = key('a', 'a'), f1 = key('F1', 'F1');

test('the page', { skip: !native && 'KAVRON_NATIVE not set', concurrency: true }, async (t) => {
  await Promise.all([
    t.test('no parameters: the menu, a show from it, back at the menu, the sound switched, the end', async () => {
      const { context, page, errors } = await openPage('');
      const steps = [key('9', '9'), enter, key('s', 'S'), key('q', 'Q')];
      await walk(page, [], steps, '/drive-a');
      await assertEnded(page, [], steps, '/drive-a');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('docs: the page at its wait, a wrong key, ENTER', async () => {
      const { context, page, errors } = await openPage('?demo=docs');
      const steps = [f1, enter];
      await walk(page, ['--demo', 'docs'], steps);
      await assertEnded(page, ['--demo', 'docs'], steps);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('the live region: a move on the menu reads the pick, F2 the whole screen again', async () => {
      const { context, page, errors } = await openPage('');
      await reachWait(page, 1);
      const menu = await page.textContent('#said');
      const picked = (show) => new RegExp(`\\n\\nPicked: ${show}, [^\\n]*\\n$`);
      assert.match(menu, picked('3 Install'));
      await page.keyboard.press('ArrowDown');
      await reachWait(page, 2);
      assert.equal(await page.textContent('#said'),
        'Picked: 5 File Utility, a file cabinet, then a movie that writes A:JUNK, about 95 s\n');
      await page.keyboard.press('F2');
      await page.waitForFunction(() => document.getElementById('said').textContent.startsWith('KAVRON Demonstrations'));
      const again = await page.textContent('#said');
      assert.match(again, picked('5 File Utility'));
      assert.equal(again.replace(picked('5 File Utility'), ''), menu.replace(picked('3 Install'), ''));
      await page.keyboard.press('Enter');  // F2 was no key: ENTER starts the show picked
      await page.waitForFunction(() => document.getElementById('said').textContent.includes('FILE UTILITY'));
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('mail: each wait, the blink, the wrong-key tone as the native WAV has it', async () => {
      const { context, page, errors } = await openPage('?demo=mail', { capture: true });
      const steps = [a, a, f1, enter];
      await walk(page, ['--demo', 'mail'], steps.slice(0, 3));
      // The ENTER wait after F1 shows blinking text: only those cells change, and they do.
      await reachWait(page, 4);
      const before = await canvasPixels(page);
      let turned = false;
      for (let i = 0; i < 8 && !turned; i++) {
        await page.waitForTimeout(100);
        turned = !before.equals(await canvasPixels(page));
      }
      assert.ok(turned, 'the blinking cells turn');
      const expected = nativeRun(['--demo', 'mail', '--keys', 'a a F1']);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), []);
      await page.keyboard.press('Enter');
      await assertEnded(page, ['--demo', 'mail'], steps);
      // The native run's ENTER comes after the tone, as the page's did: the end cuts no sound.
      assertSameTones(await renderedSound(page), nativeRun(['--demo', 'mail', '--keys', 'a a F1 @5000:ENTER']).wav);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('mail with sound=off: no tone at all', async () => {
      const { context, page } = await openPage('?demo=mail&sound=off', { capture: true });
      const steps = [a, a, f1, enter];
      await walk(page, ['--demo', 'mail', '--sound', 'off'], steps);
      await assertEnded(page, ['--demo', 'mail', '--sound', 'off'], steps);
      assert.equal(await page.evaluate(() => window.kavronScheduled.length), 0);
      await context.close();
    }),

    t.test('Ctrl-] leaves a show for the menu, as the native program does', async () => {
      const { context, page, errors } = await openPage('');
      const steps = [key('7', '7'), a, key('Control+BracketRight', 'CTRL+]'), key('q', 'Q')];
      await walk(page, [], steps, '/drive-a');
      await assertEnded(page, [], steps, '/drive-a');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('the Ctrl-Break button and Ctrl-C are the PC\'s Ctrl-Break', async () => {
      const { context, page } = await openPage('?demo=mail');
      await walk(page, ['--demo', 'mail'], [{ click: '#break', token: 'BREAK' }, key('Control+c', 'BREAK'), enter]);
      await context.close();
    }),

    t.test('file utility with faults=1:71: every wait, the drive door, then the JUNK link', async () => {
      const { context, page, errors } = await openPage('?demo=fileutil&faults=1:71');
      const args = ['--demo', 'fileutil', '--disk-faults', '1:71'];
      const steps = [space, space, a, a, a, a, a, enter, a, space, enter, enter, enter];
      await walk(page, args, steps);
      const end = await assertEnded(page, args, steps);
      assert.equal(end.junk.length, 128);
      const link = await page.evaluate(async () => {
        const junk = document.getElementById('junk');
        const bytes = new Uint8Array(await (await fetch(junk.href)).arrayBuffer());
        return { shown: getComputedStyle(junk).visibility === 'visible', download: junk.getAttribute('download'),
          bytes: Array.from(bytes) };
      });
      assert.equal(link.shown, true);
      assert.equal(await page.textContent('#message'), '', 'no path in the page\'s memory for the visitor');
      assert.equal(link.download, 'JUNK');
      assert.deepEqual(Buffer.from(link.bytes), end.junk);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('install: its waits, then the tunes as the native WAV has them', async () => {
      const { context, page, errors } = await openPage('?demo=install', { capture: true });
      await walk(page, ['--demo', 'install'], [a, a]);
      // The two tunes last about 6.5 s; the animation goes on until a key.
      await page.waitForTimeout(7500);
      assert.equal((await canvasState(page)).state, 'pause');
      await page.keyboard.press('Space');
      await reachWait(page, 'ended');
      const expected = nativeRun(['--demo', 'install', '--keys', 'a a @8000:SPACE']);
      assertSameTones(await renderedSound(page), expected.wav);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('attract: the shows run by themselves, the screen kept awake, until a click, then the menu', async () => {
      const { context, page, errors } = await openPage('?attract&attract-pace=0.05', { init: recordWakeLocks });
      // The menu as a person finds it after taking over, with the interrupted show on the bar:
      // the native run takes over in the Install show at 100 ms, and DOWN moves the bar on.
      const menus = [0, 1, 2, 3].map((down) =>
        nativeRun(['--attract', '--keys', ['@100:x', ...Array(down).fill('DOWN')].join(' ')], '/drive-a'));
      for (const menu of menus) assert.equal(menu.status, 3);
      await page.waitForTimeout(1500);
      assert.equal((await canvasState(page)).waits, '0', 'no key wait: the viewer presses the keys');
      assert.notDeepEqual(cellsDiffering(await canvasPixels(page), menus[0].dump), [], 'a show runs, not the menu');
      assert.deepEqual(await page.evaluate(() => window.kavronLocks), ['screen'], 'a wake lock while the shows run');
      await page.click('#screen');
      await reachWait(page, 1);
      const pixels = await canvasPixels(page);
      assert.ok(menus.some((menu) => cellsDiffering(pixels, menu.dump).length === 0), 'the menu after the click');
      assert.deepEqual(await page.evaluate(() => window.kavronLocks), ['screen', 'released'], 'released at the take-over');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('kiosk: a click takes over, Esc and Q do nothing on the menu, and the idle time brings the shows back', async () => {
      const { context, page, errors } = await openPage('?kiosk&kiosk-idle=10&attract-pace=0.05', { init: recordWakeLocks });
      // The kiosk's menu as the native program draws it after a take-over in any of the shows.
      const menus = [0, 1, 2, 3].map((down) =>
        nativeRun(['--kiosk', '--kiosk-idle', '10', '--keys', ['@100:x', ...Array(down).fill('DOWN')].join(' ')], '/drive-a'));
      for (const menu of menus) assert.equal(menu.status, 3);
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      await page.waitForTimeout(1000);
      await page.click('#screen');
      await reachWait(page, 1);
      assert.equal((await canvasState(page)).attract, 'off');
      const pixels = await canvasPixels(page);
      assert.ok(menus.some((menu) => cellsDiffering(pixels, menu.dump).length === 0), 'the kiosk\'s menu');
      await page.keyboard.press('Escape');
      await reachWait(page, 2);
      const lastKey = Date.now();
      await page.keyboard.press('q');
      await reachWait(page, 3);
      assert.equal((await canvasState(page)).state, 'key', 'still at the menu');
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on', null, { timeout: 20000 });
      const idleMs = Date.now() - lastKey;
      assert.ok(idleMs >= 9500 && idleMs < 15000, `attract mode again after ${idleMs} ms`);
      assert.deepEqual(await page.evaluate(() => window.kavronLocks), ['screen', 'released', 'screen'], 'awake again');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    // A click before attract mode begins is no one walking up: neither one while the page
    // loads with ?attract, nor one on the menu before A.
    ...[
      { name: 'while the page loads with ?attract', query: '?attract&attract-pace=0.05', init: clickWhileLoading },
      { name: 'on the menu, before A', query: '', before: async (page) => {
        await reachWait(page, 1);
        await clickRow(page, 2);  // the title: no line of the menu
        await page.waitForTimeout(200);
        await page.keyboard.press('a');
      } },
    ].map((row) => t.test(`attract: a click ${row.name} leaves attract mode running`, async () => {
      const { context, page, errors } = await openPage(row.query, { init: row.init });
      const waits = row.before ? 1 : 0;
      if (row.before) await row.before(page);
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      await page.waitForTimeout(1500);
      const state = await canvasState(page);
      assert.equal(state.attract, 'on');
      assert.equal(state.waits, String(waits), 'no key wait since: the menu did not come back');
      assert.deepEqual(errors, []);
      await context.close();
    })),

    // On a phone, taps alone: each show from the menu to its end and back, upright and on its
    // side; the canvas and the live region as the native program has them at each wait.
    ...touchShows.flatMap((show) => touchViewports.map((viewport) => t.test(
      `touch, ${viewport.name}: ${show.name} from the menu to its end and back with taps alone`, async () => {
        const { context, page, errors } = await openPage('', { viewport: viewport.size, device: phone });
        assert.equal(await page.isVisible('#pad'), true, 'the key row on a touch screen');
        await walk(page, [], [...show.steps, { act: () => {}, token: '' }]);
        assert.deepEqual(errors, []);
        await context.close();
      }))),

    // The picture in windows from a small phone to 4K: whole, in the PC's shape, the canvas a
    // whole-number nearest prescale of the 720x400 picture, smoothed by CSS to its size.
    ...pictureViewports.map((row) => t.test(`the picture in a ${row.name} window`, async (t) => {
      const { context, page } = await openPage('?demo=docs' + (row.query || ''), { viewport: row.size, device: row.device });
      await reachWait(page, 1);
      const look = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height,
          windowWidth: innerWidth, windowHeight: innerHeight, rendering: getComputedStyle(canvas).imageRendering,
          pixels: [canvas.width, canvas.height], ratio: devicePixelRatio };
      });
      t.diagnostic(`${row.size.width}x${row.size.height}: the picture ${look.width.toFixed(1)}x${look.height.toFixed(1)}`);
      assert.ok(look.left >= 0 && look.top >= 0 && look.right <= look.windowWidth && look.bottom <= look.windowHeight,
        `never cropped: ${JSON.stringify(look)}`);
      const shape = row.query === '&aspect=square' ? 720 / 400 : 4 / 3;
      assert.ok(Math.abs(look.width / look.height - shape) < 0.01, `the shape ${look.width / look.height}`);
      if (row.fills)
        assert.ok(look.height >= row.fills * look.windowHeight || look.width >= row.fills * look.windowWidth, 'fills the window');
      if (row.tall) assert.ok(look.height >= row.tall * look.windowHeight, `${look.height} of ${look.windowHeight} tall`);
      assert.equal(look.rendering, 'auto', 'smoothed by CSS');
      const canvas = await canvasPixels(page, true);
      assert.ok(canvas.blocks, `a nearest prescale by ${canvas.scale}`);
      // The prescale is the largest whole multiple the shown size holds: never larger, which
      // CSS would shrink into uneven rows, nor a multiple too small.
      const shown = [look.width * look.ratio, look.height * look.ratio];
      for (const i of [0, 1]) {
        const unit = [720, 400][i];
        // (Below one multiple the picture itself is larger than the window gives.)
        assert.ok(look.pixels[i] === unit || look.pixels[i] <= shown[i] + 0.01, `the canvas ${look.pixels} fits the shown ${shown}`);
        assert.ok(look.pixels[i] + unit > shown[i] + 0.01, `the canvas ${look.pixels} for ${shown}`);
      }
      assert.deepEqual(cellsDiffering(canvas.pixels, nativeRun(['--demo', 'docs', '--keys', '']).dump), []);
      await context.close();
    })),

    t.test('the square pixels control and the keyboard\'s way round every control', async () => {
      const { context, page } = await openPage('?demo=docs');
      await reachWait(page, 1);
      const shape = () => page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return Math.round(box.width / box.height * 100) / 100;
      });
      assert.equal(await shape(), 1.33);
      await page.click('#aspect');
      assert.equal(await shape(), 1.8);
      assert.match(page.url(), /aspect=square/);
      // Tab reaches each control the page shows, and gives the keys back to no one else.
      const controls = await page.evaluate(() => [...document.querySelectorAll('button, a[href], canvas')]
        .filter((e) => e.offsetParent !== null).map((e) => e.id || e.textContent));
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
      const reached = new Set([await focused()]);
      for (let i = 0; i < controls.length + 2; i++) {
        await page.keyboard.press('Tab');
        reached.add(await focused());
      }
      assert.deepEqual(controls.filter((c) => !reached.has(c)), [], 'every control by Tab');
      await context.close();
    }),

    t.test('with less motion asked for, blinking cells stay visible', async () => {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, reducedMotion: 'reduce' });
      const page = await context.newPage();
      await page.goto(server.url + '?demo=mail');
      await walk(page, ['--demo', 'mail'], [a, a, f1]);
      await reachWait(page, 4);
      const first = await canvasPixels(page);
      await page.waitForTimeout(700);
      assert.ok(first.equals(await canvasPixels(page)), 'no blink');
      await context.close();
    }),

    // The kept files are keyed by the file, not by the whole address: the page's parameters
    // choose what runs.
    t.test('offline: a visit at another address of the site runs from the kept files', async () => {
      const { context, page, errors } = await openPage('');
      await reachWait(page, 1);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      await context.setOffline(true);
      await page.goto(server.url + '?demo=docs');
      await reachWait(page, 1);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), nativeRun(['--demo', 'docs', '--keys', '']).dump), []);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('offline: a second visit without the network draws the menu', async () => {
      const { context, page, errors } = await openPage('');
      await reachWait(page, 1);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      await context.setOffline(true);
      await page.reload();
      await reachWait(page, 1);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), nativeRun(['--keys', ''], '/drive-a').dump), []);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    // Every end says so over the last picture, with a way to start again that works.
    ...[
      { name: 'the menu left with Esc', query: '', keys: ['Escape'], text: 'The demonstration has ended.', exit: '0' },
      { name: 'Ctrl-\\ in a show', query: '?demo=docs', keys: ['Control+Backslash'], text: 'The show has ended.', exit: '0' },
      { name: 'a show to its end', query: '?demo=docs', keys: ['Enter'], text: 'The show has ended.', exit: '0' },
      { name: 'a bad parameter', query: '?demo=games', keys: [], text: 'The address asks for', exit: '2', again: '' },
    ].map((row) => t.test(`ended: ${row.name} shows its restart`, async () => {
      const { context, page } = await openPage(row.query);
      if (row.keys.length) await reachWait(page, 1);
      const prompt = row.keys.length ? await page.innerText('#hint') : null;
      for (const k of row.keys) await page.keyboard.press(k);
      await reachWait(page, 'ended', 10000);
      assert.equal((await canvasState(page)).exit, row.exit);
      assert.equal(await page.isVisible('#restart'), true);
      assert.match(await page.textContent('#ended-text'), new RegExp('^' + row.text.replace('.', '\\.')));
      // A screen reader is told too, and the line under the picture moves on from the prompt.
      assert.match(await page.getAttribute('#screen', 'aria-label'), /, ended$/);
      if (prompt) assert.notEqual(await page.innerText('#hint'), prompt);
      assert.match(await page.innerText('#hint'), /Start again/);
      // A box of its own over the dimmed picture, in the visitor's words.
      const box = await page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('#ended .box'));
        return { background: style.backgroundColor, text: document.getElementById('ended').textContent };
      });
      assert.equal(box.background, 'rgb(0, 0, 0)');
      assert.doesNotMatch(box.text, /\/drive-a|kavron-demo: A:/);
      await Promise.all([page.waitForEvent('load'), page.click('#restart')]);
      assert.equal(page.url(), server.url + (row.again ?? row.query));
      await reachWait(page, 1);
      await context.close();
    })),

    t.test('the Ctrl bit: Ctrl-C while a sound waits is the native *Break*', async () => {
      // At the cabinet, wrong keys: each beep waits for the one before, and the Ctrl-C that
      // comes meanwhile ends the show at the next beep.
      const { context, page } = await openPage('?demo=fileutil');
      await reachWait(page, 1);
      // The keys from the page itself, so that the Ctrl-C surely comes while a beep waits.
      await page.evaluate(() => new Promise((done) => {
        const press = (key, code, ctrlKey) =>
          document.dispatchEvent(new KeyboardEvent('keydown', { key, code, ctrlKey, bubbles: true, cancelable: true }));
        for (let i = 0; i < 4; i++) press('a', 'KeyA', false);
        const look = () => {
          if (document.getElementById('screen').dataset.state !== 'pause') return setTimeout(look, 1);
          press('c', 'KeyC', true);
          done();
        };
        look();
      }));
      await reachWait(page, 'ended', 20000);
      const expected = nativeRun(['--demo', 'fileutil', '--keys', 'a a @100:BREAK']);
      assert.equal(expected.status, 0);
      assert.match(expected.text, /\*Break\*/);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), []);
      await context.close();
    }),

    t.test('opened as a file, the page says to use a web server', async () => {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto('file://' + site + '/index.html');
      await page.waitForFunction(() => /web server/.test(document.getElementById('loading').textContent));
      assert.match(await page.textContent('#loading'), /python3 -m http\.server/);
      assert.equal(await page.isVisible('#loading'), true);
      await context.close();
    }),


    t.test('a bad parameter: one line, and the program ends with status 2', async () => {
      const { context, page } = await openPage('?demo=games');
      await reachWait(page, 'ended');
      assert.equal((await canvasState(page)).exit, '2');
      assert.match(await page.textContent('#message'), /^kavron-demo: demo: 'games' is not install, fileutil/);
      await context.close();
    }),

    t.test('parameters: shown escaped on one line, a NUL or a word attract does not know refused', async () => {
      for (const [query, said] of [
        ['?demo=%1B%5B31m%0Ax', "kavron-demo: demo: '\\x1b[31m\\nx' is not install"],
        ['?demo=docs%00junk', "kavron-demo: demo: 'docs\\x00junk' holds a NUL character"],
        // A bidirectional control would turn the line around; bytes that are not UTF-8 as natively.
        ['?demo=%E2%80%AEdocs', "kavron-demo: demo: '\\xe2\\x80\\xaedocs' is not install"],
        ['?demo=%E2%81%A6docs%E2%81%A9', "kavron-demo: demo: '\\xe2\\x81\\xa6docs\\xe2\\x81\\xa9' is not install"],
        ['?demo=%FFdocs%C3', "kavron-demo: demo: '\\xffdocs\\xc3' is not install"],
        ['?demo=do+cs', "kavron-demo: demo: 'do cs' is not install"],
        ['?sound=off%00junk', "kavron-demo: sound: 'off\\x00junk' holds a NUL character"],
        ['?attract=maybe', "kavron-demo: attract: 'maybe' is neither on (1, true, yes) nor off (0, false, no)"],
        ['?kiosk=0&kiosk-idle=60', 'kavron-demo: kiosk-idle: needs kiosk'],
        ['?kiosk-idle=60', 'kavron-demo: kiosk-idle: needs kiosk'],
        ['?kiosk&kiosk-idle=5', "kavron-demo: kiosk-idle: '5' is not a whole number of seconds from 10 to 3600"],
      ]) {
        const { context, page } = await openPage(query);
        await reachWait(page, 'ended');
        assert.equal((await canvasState(page)).exit, '2', query);
        assert.ok((await page.textContent('#message')).startsWith(said), `${query}: ${await page.textContent('#message')}`);
        await context.close();
      }
    }),

    // A link as a QR-code generator, a person or a mail program writes it: attract=1 starts
    // attract mode, and the parameters the page does not read are passed over in silence for
    // the visitor, named on the console.
    t.test('parameters: ?attract=1&utm_source=x starts attract mode with no message line', async () => {
      const { context, page, errors } = await openPage('?attract=1&utm_source=x&attract-pace=0.05');
      const console = [];
      page.on('console', (line) => console.push(line.text()));
      await page.reload();
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      assert.equal(await page.textContent('#message'), '');
      assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /passed over|utm_source/);
      assert.match(await page.innerText('#hint'), /^The shows run by themselves: .* to take over\.$/);
      assert.ok(console.some((line) => /^kavron-demo: passed over utm_source: the page reads demo, sound, faults, attract, attract-pace, kiosk, kiosk-idle and aspect$/.test(line)),
        console.join('\n'));
      assert.deepEqual(errors, []);
      await context.close();
    }),
    // The switches' other words: off is the menu; a kiosk's idle time needs kiosk on.
    ...[
      { query: '?attract=off', attract: false },
      { query: '?kiosk=yes&kiosk-idle=30', attract: true },
      { query: '?attract=TRUE&sound=off', attract: true },
    ].map((row) => t.test(`parameters: ${row.query} switches as its word says`, async () => {
      const { context, page } = await openPage(row.query + '&attract-pace=0.05');
      if (row.attract) {
        await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      } else {
        await reachWait(page, 1);
        assert.deepEqual(cellsDiffering(await canvasPixels(page), nativeRun(['--keys', ''], '/drive-a').dump), []);
      }
      assert.equal(await page.textContent('#message'), '');
      await context.close();
    })),

    // The Alt bit: Alt+S is no S on the menu (the sound stays on), and Alt+Q no Q (the run
    // goes on), as the native program has them.
    t.test('the Alt bit: Alt+S and Alt+Q on the menu are no S and no Q', async () => {
      const { context, page, errors } = await openPage('');
      await walk(page, [], [key('Alt+s', 'ALT+S'), key('Alt+q', 'ALT+Q'), key('Alt+Escape', 'ESC')], '/drive-a');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('a right or a middle click on the picture is no tap', async () => {
      const { context, page } = await openPage('?demo=docs');
      await reachWait(page, 1);
      await page.click('#screen', { button: 'right' });
      await page.click('#screen', { button: 'middle' });
      await page.waitForTimeout(500);
      assert.equal((await canvasState(page)).state, 'key', 'the ENTER prompt still waits');
      await page.click('#screen');
      await reachWait(page, 'ended');
      await context.close();
    }),

    t.test('ENTER or the space bar on a focused control works that control only', async () => {
      const { context, page } = await openPage('?demo=docs');
      await reachWait(page, 1);
      await page.focus('#mute');
      await page.keyboard.press('Enter');
      assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
      await page.keyboard.press(' ');
      assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'false');
      await page.waitForTimeout(300);
      assert.deepEqual(await canvasState(page), { state: 'key', waits: '1' }, 'the show did not take them');
      await context.close();
    }),

    // A laptop with a touch screen: its main pointer is fine, so the key row waits for a
    // touch, on the picture or anywhere else on the page.
    ...[
      { where: 'on the picture', at: (box) => ({ x: box.x + box.width / 2, y: box.y + 5 }) },  // row 1: no line of the menu
      { where: 'beside the picture', at: (box) => ({ x: box.x / 2, y: box.y + box.height / 2 }) },
    ].map((row) => t.test(`the key row comes at the first touch ${row.where} where the main pointer is fine`, async () => {
      const { context, page } = await openPage('');
      await reachWait(page, 1);
      assert.equal(await page.isVisible('#pad'), false);
      assert.equal(await page.isVisible('#break'), true);
      const cdp = await context.newCDPSession(page);
      const point = row.at(await page.locator('#screen').boundingBox());
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForFunction(() => document.documentElement.classList.contains('touched'));
      assert.equal(await page.isVisible('#pad'), true);
      assert.equal(await page.isVisible('#break'), false, 'one Ctrl-Break: the row\'s');
      assert.equal(await page.isVisible('#menu'), false, 'one Menu: the row\'s');
      assert.match(await page.innerText('#hint'), /tap the picture/);
      assert.equal((await canvasState(page)).waits, '1', 'the touch was no key');
      await context.close();
    })),

    // One Menu: the bar's goes back to the menu from a show as Ctrl-] does, the run and its
    // drive A: kept, no reload; the address's parameters kept.
    t.test('Menu in the bar: back to the menu from a show, no reload, drive A: and the address kept', async () => {
      const { context, page, errors } = await openPage('?sound=off');
      await page.evaluate(() => { window.kavronSameVisit = true; });
      const fileutil = [key('5', '5'), space, space, a, a, a, a, a, enter, a, space, enter, enter];
      for (let k = 0; k < fileutil.length; k++) {
        await reachWait(page, k + 1);
        await page.keyboard.press(fileutil[k].press);
      }
      await page.waitForFunction(() => document.getElementById('junk').classList.contains('offered'), null, { timeout: 60000 });
      await reachWait(page, fileutil.length + 1);
      await page.click('#menu');
      await reachWait(page, fileutil.length + 2);
      const expected = nativeRun(['--sound', 'off', '--keys', [...fileutil.map((s) => s.token), 'CTRL+]'].join(' ')], '/drive-a');
      assert.equal(expected.status, 3);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], 'the menu, Sound off');
      assert.equal(await page.evaluate(() => window.kavronSameVisit), true, 'no reload');
      assert.equal(await page.evaluate(() => document.getElementById('junk').classList.contains('offered')), true);
      assert.equal(page.url(), server.url + '?sound=off');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('Menu in the bar of a page of one show opens the menu, the other parameters kept', async () => {
      const { context, page } = await openPage('?demo=docs&sound=off');
      await reachWait(page, 1);
      await Promise.all([page.waitForEvent('load'), page.click('#menu')]);
      assert.equal(page.url(), server.url + '?sound=off');
      await reachWait(page, 1);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), nativeRun(['--sound', 'off', '--keys', ''], '/drive-a').dump), []);
      await context.close();
    }),

    // The canvas's label follows every screen: the menu, its help, a show, attract mode, the end.
    t.test('the canvas\'s label follows every screen, the help included', async () => {
      const { context, page } = await openPage('?attract-pace=0.05');
      const label = async () => (await page.getAttribute('#screen', 'aria-label')).replace(/^KAVRON demonstration, 80 by 25 text screen: /, '');
      await reachWait(page, 1);
      assert.equal(await label(), 'the menu');
      await page.keyboard.press('F1');
      await reachWait(page, 2);
      assert.equal(await label(), 'the menu\'s help');
      await page.keyboard.press('x');
      await reachWait(page, 3);
      assert.equal(await label(), 'the menu');
      await page.keyboard.press('9');
      await reachWait(page, 4);
      assert.equal(await label(), 'Documentation');
      await page.keyboard.press('Enter');
      await reachWait(page, 5);
      await page.keyboard.press('a');
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      await page.waitForFunction(() => / \(attract mode\)$/.test(document.getElementById('screen').getAttribute('aria-label')));
      assert.match(await label(), /^(Install|File Utility|Electronic Mail|Documentation|the menu), shown by itself \(attract mode\)$/);
      await page.keyboard.press('x');
      await reachWait(page, 6);
      assert.equal(await label(), 'the menu');
      await page.keyboard.press('Escape');
      await reachWait(page, 'ended');
      assert.equal(await label(), 'the menu, ended');
      await context.close();
    }),

    // On a touch screen the key row's Help shows the menu's help in the words of taps.
    t.test('touch: the key Help shows the help, and the menu asks for nothing a tap cannot give', async () => {
      const { context, page, errors } = await openPage('', { viewport: { width: 393, height: 851 }, device: phone });
      assert.equal(await pageDevice(page), 'touch');
      await walk(page, [], [padKey('Help', 'F1'), tap(13, 'ENTER')]);
      assert.doesNotMatch(await page.innerText('#hint'), /type|key\b|click/i);
      assert.deepEqual(errors, []);
      await context.close();
    }),

    // The page never grows past the window, whatever it shows, at any size of the size table;
    // and nothing moves the picture: the help, the A:JUNK link, the end.
    ...pictureViewports.map((row) => t.test(`the page fits a ${row.name} window in every state`, async () => {
      const { context, page } = await openPage(row.query ? '?' + row.query.slice(1) : '', { viewport: row.size, device: row.device });
      const look = () => page.evaluate(() => {
        const box = document.getElementById('frame').getBoundingClientRect();
        return { frame: [box.left, box.top, box.width, box.height].map((v) => Math.round(v * 100) / 100),
          scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight], window: [innerWidth, innerHeight] };
      });
      const loading = await look();
      await reachWait(page, 1);
      const states = { loading, menu: await look() };
      await page.keyboard.press('F1');
      await reachWait(page, 2);
      states.help = await look();
      await page.keyboard.press('x');
      await reachWait(page, 3);
      await page.evaluate(() => document.getElementById('junk').classList.add('offered'));
      states.junk = await look();
      await page.keyboard.press('Escape');
      await reachWait(page, 'ended');
      states.ended = await look();
      for (const [name, state] of Object.entries(states)) {
        assert.ok(state.scroll[0] <= state.window[0] && state.scroll[1] <= state.window[1],
          `${name}: the page ${state.scroll} in the window ${state.window}`);
        assert.deepEqual(state.frame, states.menu.frame, `${name}: the picture stays where it is`);
      }
      await context.close();
    })),

    // Layout shift from navigation to the File Utility's end, as the browser measures it: on a
    // laptop with keys, on a desktop window whose bar of controls and links takes two lines
    // (Lighthouse's desktop), and on a phone with taps.
    ...[
      { name: 'laptop', query: '?demo=fileutil', options: { viewport: { width: 1366, height: 768 } },
        steps: ['Space', 'Space', 'a', 'a', 'a', 'a', 'a', 'Enter', 'a', 'Space', 'Enter', 'Enter'].map((k) => (p) => p.keyboard.press(k)) },
      { name: 'desktop of 1350x940', query: '', options: { viewport: { width: 1350, height: 940 } },
        steps: ['5', 'Space', 'Space', 'a', 'a', 'a', 'a', 'a', 'Enter', 'a', 'Space', 'Enter', 'Enter'].map((k) => (p) => p.keyboard.press(k)) },
      { name: 'phone', query: '', options: { viewport: { width: 393, height: 851 }, device: phone },
        steps: touchShows[1].steps.map((step) => step.act) },
    ].map((row) => t.test(`nothing jumps: layout shift under 0.05 on a ${row.name} to the File Utility's end`, async (t) => {
      const { context, page } = await openPage(row.query, { ...row.options, init: recordShifts });
      for (let k = 0; k < row.steps.length; k++) {
        await reachWait(page, k + 1);
        await row.steps[k](page);
      }
      await reachWait(page, row.query ? 'ended' : row.steps.length + 1, 60000);
      await page.waitForTimeout(500);
      const shifts = await page.evaluate(() => window.kavronShifts);
      const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
      t.diagnostic(`layout shift on a ${row.name}: ${total.toFixed(4)} (${shifts.length} shifts)`);
      assert.ok(total < 0.05, `layout shift ${total}: ${JSON.stringify(shifts)}`);
      if (!row.options.device) {
        const now = await page.evaluate(() => {
          const box = document.getElementById('screen').getBoundingClientRect();
          return [[box.x, box.y, box.width, box.height], window.kavronParsedScreen];
        });
        assert.deepEqual(now[0], now[1], 'the picture where it was before the program\'s script ran');
      }
      assert.equal(await page.evaluate(() => document.getElementById('junk').classList.contains('offered')), true);
      await context.close();
    })),

    // At 4K the page's lines grow with the picture, as on a laptop.
    t.test('the page\'s text grows with the picture at 4K', async () => {
      const textPerPicture = async (viewport) => {
        const { context, page } = await openPage('?demo=docs', { viewport });
        await reachWait(page, 1);
        const sizes = await page.evaluate(() => [parseFloat(getComputedStyle(document.getElementById('hint')).fontSize),
          parseFloat(getComputedStyle(document.getElementById('mute')).fontSize), document.getElementById('frame').offsetWidth]);
        await context.close();
        return sizes;
      };
      const laptop = await textPerPicture({ width: 1366, height: 768 }), k4 = await textPerPicture({ width: 3840, height: 2160 });
      for (const i of [0, 1]) {
        const ratio = (k4[i] / k4[2]) / (laptop[i] / laptop[2]);
        assert.ok(ratio > 0.8 && ratio < 1.25, `text ${k4[i]} px on a ${k4[2]} px picture, against ${laptop[i]} on ${laptop[2]}`);
      }
    }),

    t.test('full screen shows the picture alone, and its button says how to leave', async () => {
      const { context, page } = await openPage('?demo=docs');
      await reachWait(page, 1);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForFunction(() => document.getElementById('below').offsetParent === null);
      const look = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { width: box.width, height: box.height, windowWidth: innerWidth, windowHeight: innerHeight,
          button: document.getElementById('fullscreen').textContent,
          shown: [...document.querySelectorAll('#below, #pad, #hint, #bar')].filter((e) => e.offsetParent !== null).map((e) => e.id) };
      });
      assert.deepEqual(look.shown, [], 'nothing but the picture');
      assert.ok(look.height >= look.windowHeight - 1 || look.width >= look.windowWidth - 1, JSON.stringify(look));
      assert.equal(look.button, 'Leave full screen');
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.equal(await page.textContent('#fullscreen'), 'Full screen');
      assert.equal(await page.isVisible('#bar'), true);
      await context.close();
    }),

    // The hint says what to do on the device, and that a tap or a key takes over attract mode.
    ...[
      { name: 'laptop', options: {}, prompt: /click the picture/, attract: /press a key or click the picture to take over/ },
      { name: 'phone', options: { viewport: { width: 393, height: 851 }, device: phone }, prompt: /^Tap the picture/,
        attract: /^The shows run by themselves: tap the picture to take over\.$/ },
    ].map((row) => t.test(`the hint on a ${row.name}: the prompt, then attract mode`, async () => {
      const { context, page } = await openPage('', row.options);
      await reachWait(page, 1);
      assert.match(await page.innerText('#hint'), row.prompt);
      await page.keyboard.press('a');
      await page.waitForFunction(() => document.getElementById('screen').dataset.attract === 'on');
      assert.match(await page.innerText('#hint'), row.attract);
      await page.click('#screen');
      await reachWait(page, 2);
      assert.match(await page.innerText('#hint'), row.prompt);
      await context.close();
    })),

    t.test('at a key wait nothing runs: no timer, at most 5 ms of script in 5 s', async (t) => {
      const { context, page } = await openPage('?demo=docs');
      await reachWait(page, 1);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Performance.enable');
      const scriptSeconds = async () =>
        (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
      await page.evaluate(() => {
        window.kavronTimers = 0;
        const setTimer = window.setTimeout;
        window.setTimeout = function (...args) {
          window.kavronTimers++;
          return setTimer.apply(this, args);
        };
      });
      const before = await scriptSeconds();
      await page.waitForTimeout(5000);
      const idleMs = (await scriptSeconds() - before) * 1000;
      t.diagnostic(`script time at a key wait: ${idleMs.toFixed(2)} ms in 5 s`);
      assert.equal(await page.evaluate(() => window.kavronTimers), 0);
      assert.ok(idleMs <= 5, `${idleMs} ms`);
      await context.close();
    }),
  ]);
});
