// The page in headless Chromium: each show with its prompts' keys pressed one by one, the
// canvas at every key wait against the native program's dump of the same keys; the JUNK
// link's bytes; the sound as WebAudio was given it against the native WAV file's tones; the
// address's parameters; the Ctrl-Break button; the crisp scaling; nothing running at a wait.
//
// KAVRON_NATIVE, KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core), KAVRON_CHROMIUM.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  canvasPixels, canvasState, cellsDiffering, launchBrowser, native, nativeRun, reachWait, serveSite, tones,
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

async function openPage(query, { capture = false, viewport = { width: 1280, height: 720 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (capture) await page.addInitScript(captureSound);
  await page.goto(server.url + query);
  return { context, page, errors };
}

// Presses the steps' keys one at a time, each at the next key wait; at every wait the canvas
// is the native program's screen after the keys before it.
async function walk(page, args, steps, driveA = null) {
  for (let k = 0; k < steps.length; k++) {
    await reachWait(page, k + 1);
    const keys = steps.slice(0, k).map((s) => s.token).join(' ');
    const expected = nativeRun([...args, '--keys', keys], driveA);
    assert.equal(expected.status, 3, `the native run stops at wait ${k + 1}`);
    assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], `cells at wait ${k + 1} (keys "${keys}")`);
    if (steps[k].click) await page.click(steps[k].click);
    else await page.keyboard.press(steps[k].press);
  }
}

// The end: the page says so, with status 0, and shows what the native run shows at its end.
async function assertEnded(page, args, steps, driveA = null) {
  await reachWait(page, 'ended');
  assert.equal((await canvasState(page)).exit, '0');
  const expected = nativeRun([...args, '--keys', steps.map((s) => s.token).join(' ')], driveA);
  assert.equal(expected.status, 0);
  assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], 'cells at the end');
  return expected;
}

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
        return { hidden: junk.hidden, download: junk.getAttribute('download'), bytes: Array.from(bytes) };
      });
      assert.equal(link.hidden, false);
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

    t.test('attract: the shows run by themselves until a click, then the menu', async () => {
      const { context, page, errors } = await openPage('?attract&attract-pace=0.05');
      // The menu as a person finds it after taking over (the native run takes over at 100 ms).
      const menu = nativeRun(['--attract', '--keys', '@100:x'], '/drive-a');
      assert.equal(menu.status, 3);
      await page.waitForTimeout(1500);
      assert.equal((await canvasState(page)).waits, '0', 'no key wait: the viewer presses the keys');
      assert.notDeepEqual(cellsDiffering(await canvasPixels(page), menu.dump), [], 'a show runs, not the menu');
      await page.click('#screen');
      await reachWait(page, 1);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), menu.dump), [], 'the menu after the click');
      assert.deepEqual(errors, []);
      await context.close();
    }),

    t.test('a bad parameter: one line, and the program ends with status 2', async () => {
      const { context, page } = await openPage('?demo=games');
      await reachWait(page, 'ended');
      assert.equal((await canvasState(page)).exit, '2');
      assert.match(await page.textContent('#message'), /^kavron-demo: demo: 'games' is not install, fileutil/);
      await context.close();
    }),

    t.test('parameters: shown escaped on one line, a NUL or a value on attract refused, an unknown one named', async () => {
      for (const [query, said] of [
        ['?demo=%1B%5B31m%0Ax', "kavron-demo: demo: '\\x1b[31m\\nx' is not install"],
        ['?demo=docs%00junk', "kavron-demo: demo: 'docs\\x00junk' holds a NUL character"],
        ['?sound=off%00junk', "kavron-demo: sound: 'off\\x00junk' holds a NUL character"],
        ['?attract=off', "kavron-demo: attract: takes no value, not 'off'"],
      ]) {
        const { context, page } = await openPage(query);
        await reachWait(page, 'ended');
        assert.equal((await canvasState(page)).exit, '2', query);
        assert.ok((await page.textContent('#message')).startsWith(said), `${query}: ${await page.textContent('#message')}`);
        await context.close();
      }
      const { context, page } = await openPage('?dmeo=docs');
      await reachWait(page, 1);
      assert.match(await page.textContent('#message'), /^kavron-demo: passed over dmeo: the page reads demo, sound/);
      await context.close();
    }),

    t.test('crisp scaling: whole multiples, pixelated', async () => {
      const { context, page } = await openPage('?demo=docs', { viewport: { width: 1600, height: 1000 } });
      await reachWait(page, 1);
      const look = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const style = getComputedStyle(canvas);
        return { width: canvas.clientWidth, height: canvas.clientHeight, rendering: style.imageRendering };
      });
      assert.deepEqual(look, { width: 1440, height: 800, rendering: 'pixelated' });
      await context.close();
    }),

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
