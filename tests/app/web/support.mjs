// What the page's tests share: a static server for the built site, the browser, the native
// program's runs, the canvas read back as cells, and the tones of a sound.

import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { gunzipSync } from 'node:zlib';

export const native = process.env.KAVRON_NATIVE;
export const site = join(process.env.KAVRON_WEB_BUILD || '', 'site');
export const fontPath = process.env.KAVRON_FONT || '/usr/share/consolefonts/default8x16.psf.gz';

// The site over HTTP on a free port of 127.0.0.1 (pages cannot come from file://). serve(dir)
// puts another site in its place; refuse(how) makes requests fail: how(path) gives 'drop'
// (the connection closed, as a network failure), an HTTP status, or nothing to answer.
// requests lists the paths asked for.
export async function serveSite(root = site) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
    '.txt': 'text/plain', '.webmanifest': 'application/manifest+json' };
  let refusal = null;
  const requests = [];
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    requests.push(path);
    const refused = refusal && refusal(path);
    if (refused === 'drop') {
      request.socket.destroy();
      return;
    }
    if (refused) {
      response.writeHead(refused);
      response.end();
      return;
    }
    try {
      const body = readFileSync(join(root, path === '' ? 'index.html' : path));
      response.writeHead(200, { 'Content-Type': types[extname(path || 'index.html')] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
    serve: (dir) => { root = dir; },
    refuse: (how) => { refusal = how; },
    requests,
  };
}

// The build a site's index.html runs: the BUILD of its kavron.BUILD.js.
export function buildOf(dir) {
  return readFileSync(join(dir, 'index.html'), 'utf8').match(/src="kavron\.([0-9a-f]+)\.js"/)[1];
}

const requireTest = createRequire(join(resolve(process.env.KAVRON_NODE_MODULES || '.'), 'x.js'));

// Debian's Chromium driven by playwright-core (which downloads no browser of its own).
export async function launchBrowser() {
  const { chromium } = requireTest('playwright-core');
  return chromium.launch({ executablePath: process.env.KAVRON_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
}

// Debian's firefox-esr over WebDriver BiDi, driven by puppeteer-core.
export async function launchFirefox() {
  const puppeteer = requireTest('puppeteer-core');
  return puppeteer.launch({ browser: 'firefox', executablePath: process.env.KAVRON_FIREFOX || '/usr/bin/firefox-esr',
    headless: true, protocol: 'webDriverBiDi' });
}

// A headless run of the native program: its files, its transcript and exit status. Drive A:
// is a new directory unless one is named. Without --demo the menu is drawn as the page draws
// it on a device with keys, touch or both (the page's data-device).
export function nativeRun(args, driveA = null, device = 'keys') {
  const dir = mkdtempSync(join(tmpdir(), 'kavron-native-'));
  try {
    const drive = driveA || join(dir, 'a');
    if (!driveA) mkdirSync(drive);
    const menu = args.includes('--demo') ? [] : ['--web-menu', device];
    const result = spawnSync(native, ['--headless', '--transcript', ...menu, ...args, '--dump', join(dir, 's.bin'),
      '--dump-text', join(dir, 's.txt'), '--wav', join(dir, 'w.wav'), '--drive-a', drive], { timeout: 120000 });
    const read = (name) => { try { return readFileSync(join(dir, name)); } catch { return null; } };
    const text = read('s.txt');
    return { status: result.status, stderr: result.stderr.toString('latin1'), dump: read('s.bin'),
      text: text && text.toString('utf8'), transcript: result.stdout.toString('utf8'), wav: read('w.wav'),
      junk: read('a/JUNK') };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The state of the canvas: data-state, data-waits and, at the end, data-exit.
export async function canvasState(page) {
  return page.evaluate(() => ({ ...document.getElementById('screen').dataset }));
}

// Waits until the program waits for a key the n-th time (or has ended, when n is 'ended').
export async function reachWait(page, n, timeout = 120000) {
  await page.waitForFunction((want) => {
    const d = document.getElementById('screen').dataset;
    return want === 'ended' ? d.state === 'ended' : d.state === 'key' && Number(d.waits) === want;
  }, n, { timeout, polling: 50 });
}

// The canvas's pixels as the 720x400 RGBA picture: the canvas is that picture scaled by
// whole numbers with the nearest pixel, so each block's first pixel is the picture's. With
// `exact`, also whether every pixel of each block is the same (a true nearest prescale).
export async function canvasPixels(page, exact = false) {
  const read = await page.evaluate((checkBlocks) => {
    const canvas = document.getElementById('screen');
    const kx = canvas.width / 720, ky = canvas.height / 400;
    const all = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const data = new Uint8Array(720 * 400 * 4);
    let blocks = Number.isInteger(kx) && Number.isInteger(ky);
    for (let y = 0; y < 400; y++) {
      for (let x = 0; x < 720; x++) {
        const from = ((y * ky) * canvas.width + x * kx) * 4;
        data.set(all.subarray(from, from + 4), (y * 720 + x) * 4);
        for (let dy = 0; checkBlocks && blocks && dy < ky; dy++) {
          for (let dx = 0; dx < kx; dx++) {
            const at = ((y * ky + dy) * canvas.width + x * kx + dx) * 4;
            if (all[at] !== all[from] || all[at + 1] !== all[from + 1] || all[at + 2] !== all[from + 2]) blocks = false;
          }
        }
      }
    }
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { pixels: btoa(binary), scale: [kx, ky], blocks };
  }, exact);
  const pixels = Buffer.from(read.pixels, 'base64');
  return exact ? { pixels, scale: read.scale, blocks: read.blocks } : pixels;
}

const vga = [[0, 0, 0], [0, 0, 0xaa], [0, 0xaa, 0], [0, 0xaa, 0xaa], [0xaa, 0, 0], [0xaa, 0, 0xaa], [0xaa, 0x55, 0],
  [0xaa, 0xaa, 0xaa], [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
  [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff]];
let glyphs = null;

// The cells of the canvas that differ from a 4000-byte screen dump, read with the 8x16 font
// straight from its package: each cell's 9x16 pixels in its foreground where the glyph is
// set (the ninth column repeating the eighth for C0h-DFh) and its background elsewhere; a
// blinking cell may also be all background. Returns "row,column" of each wrong cell.
export function cellsDiffering(pixels, dump) {
  if (!glyphs) glyphs = gunzipSync(readFileSync(fontPath)).subarray(4, 4 + 4096);
  const wrong = [];
  for (let cell = 0; cell < 2000; cell++) {
    const code = dump[2 * cell], attribute = dump[2 * cell + 1];
    const row = Math.floor(cell / 80), column = cell % 80;
    let shown = true, hidden = (attribute & 0x80) !== 0;  // the two phases still possible
    for (let y = 0; y < 16 && (shown || hidden); y++) {
      for (let x = 0; x < 9; x++) {
        const bit = x < 8 ? x : (code >= 0xc0 && code <= 0xdf ? 7 : -1);
        const lit = bit >= 0 && (glyphs[code * 16 + y] & (0x80 >> bit)) !== 0;
        const at = ((row * 16 + y) * 720 + column * 9 + x) * 4;
        const same = (colour) => pixels[at] === colour[0] && pixels[at + 1] === colour[1] && pixels[at + 2] === colour[2];
        const background = vga[(attribute >> 4) & 7];
        shown = shown && same(lit ? vga[attribute & 15] : background);
        hidden = hidden && same(background);
      }
    }
    if (!shown && !hidden) wrong.push(`${row + 1},${column + 1}`);
  }
  return wrong;
}

// The samples of a 16-bit mono WAV file.
export function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('latin1', at, at + 4), size = bytes.readUInt32LE(at + 4);
    if (id === 'data') return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error('no data in the WAV file');
}

// The tones of a sound: stretches with no more than two zero samples in a row, each with its
// start, length and frequency (from its rising zero crossings).
export function tones(samples, rate = 48000) {
  const out = [];
  let i = 0;
  while (i < samples.length) {
    while (i < samples.length && samples[i] === 0) i++;
    if (i >= samples.length) break;
    const start = i;
    let zeros = 0;
    while (i < samples.length && zeros <= 2) { zeros = samples[i] === 0 ? zeros + 1 : 0; i++; }
    const end = i - zeros;
    const crossings = [];
    for (let j = start + 1; j < end; j++)
      if (samples[j - 1] < 0 && samples[j] >= 0) crossings.push(j - 1 + -samples[j - 1] / (samples[j] - samples[j - 1]));
    const hz = crossings.length > 1 ? (crossings.length - 1) * rate / (crossings[crossings.length - 1] - crossings[0]) : 0;
    out.push({ start, length: end - start, hz });
  }
  return out;
}

// True when the live region's text is the native transcript's last reading: the transcript
// ends with it, after a blank line between readings or at its start.
export function lastScreenOf(transcript, said) {
  if (said === '' || !transcript.endsWith(said)) return false;
  const before = transcript.slice(0, transcript.length - said.length);
  return before === '' || before.endsWith('\n\n');
}
