// The page's "Save a video" in headless Chromium: recorded from the first wait of the
// Install show through its tunes, it gives a WebM that ffprobe reads, with a picture of
// 960x720 (4:3) and the sound, as long as the recording was; where the browser cannot
// record, the button is not there.
//
// KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core), KAVRON_CHROMIUM; ffprobe on PATH.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, reachWait, serveSite } from './support.mjs';

let server, browser;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// What ffprobe reads of a file: its streams, and the time of the last video packet.
function probe(bytes) {
  const dir = mkdtempSync(join(tmpdir(), 'kavron-video-'));
  try {
    const file = join(dir, 'v.webm');
    writeFileSync(file, bytes);
    const run = (args) => spawnSync('ffprobe', ['-v', 'error', '-of', 'json', ...args, file], { encoding: 'utf8' });
    const streams = run(['-show_streams']);
    assert.equal(streams.status, 0, streams.stderr);
    assert.equal(streams.stderr, '');
    const packets = run(['-select_streams', 'v', '-show_entries', 'packet=pts_time']);
    assert.equal(packets.status, 0, packets.stderr);
    const times = JSON.parse(packets.stdout).packets.map((p) => Number(p.pts_time)).filter((t) => !Number.isNaN(t));
    return { streams: JSON.parse(streams.stdout).streams, last: Math.max(...times) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('Save a video', async (t) => {
  await t.test('records what is seen and heard as a WebM that ffprobe reads, as long as recorded', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(server.url + '?demo=install');
    await reachWait(page, 1);
    assert.equal(await page.isVisible('#record'), true);
    assert.equal(await page.isVisible('#saved'), false);
    await page.click('#record');
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'true');
    await page.keyboard.press('a');
    await reachWait(page, 2);
    await page.keyboard.press('a');
    await page.waitForTimeout(4000);  // the animation and its tunes
    await page.click('#record');
    await page.waitForSelector('#saved:not([hidden])');
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'false');
    const saved = await page.evaluate(async () => {
      const link = document.getElementById('saved');
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return { bytes: btoa(binary), seconds: Number(link.dataset.seconds), name: link.getAttribute('download') };
    });
    assert.equal(saved.name, 'kavron-demo.webm');
    const { streams, last } = probe(Buffer.from(saved.bytes, 'base64'));
    const video = streams.find((s) => s.codec_type === 'video');
    const audio = streams.find((s) => s.codec_type === 'audio');
    assert.ok(video, 'a picture');
    assert.ok(['vp9', 'vp8'].includes(video.codec_name), video.codec_name);
    assert.equal(`${video.width}x${video.height}`, '960x720');
    assert.ok(audio, 'the sound');
    assert.equal(audio.codec_name, 'opus');
    assert.ok(saved.seconds > 4, `${saved.seconds} s recorded`);
    assert.ok(Math.abs(last - saved.seconds) < 0.5, `the last frame at ${last} s of ${saved.seconds} s recorded`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  await t.test('is not there where the browser cannot record', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(() => { delete window.MediaRecorder; });
    await page.goto(server.url + '?demo=docs');
    await reachWait(page, 1);
    assert.equal(await page.isVisible('#record'), false);
    await context.close();
  });
});
