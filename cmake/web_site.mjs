// The web page's site, after the link of kavron.js and kavron.wasm: the page's own files,
// the icons drawn from the VGA font's glyphs, the licence of the font beside its notice, and
// every file mode 0644. The build's program is named by its build, a hash of every file of
// the site (kavron.BUILD.js and kavron.BUILD.wasm), so that the files of two builds never
// pass for each other; index.html names that script and wasm, and sw.js keeps that set.
//   node web_site.mjs LINK_DIR WEB_DIR FONT LICENCE SITE_DIR

import { createHash } from 'node:crypto';
import { chmodSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync, gunzipSync } from 'node:zlib';

const [link, web, fontPath, licence, site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node web_site.mjs LINK_DIR WEB_DIR FONT LICENCE SITE_DIR');
  process.exit(2);
}

// The font: a PSF1 file (gzip'd) of 256 glyphs, 16 rows of 8 pixels each.
const psf = gunzipSync(readFileSync(fontPath));
if (psf[0] !== 0x36 || psf[1] !== 0x04 || psf[3] !== 16) throw new Error(`${fontPath}: not an 8x16 PSF1 font`);
const glyphs = psf.subarray(4, 4 + 256 * 16);

// The icon's cells: a double frame round a K, in the menu's colours (light cyan and yellow
// on blue), each cell 9x16 with the ninth column repeating the eighth for C0h-DFh.
const blue = [0, 0, 0xaa], cyan = [0x55, 0xff, 0xff], yellow = [0xff, 0xff, 0x55];
const cells = [
  [[201, cyan], [205, cyan], [205, cyan], [205, cyan], [187, cyan]],
  [[186, cyan], [32, cyan], [75, yellow], [32, cyan], [186, cyan]],
  [[200, cyan], [205, cyan], [205, cyan], [205, cyan], [188, cyan]],
];
function lit(code, x, y) {
  const bit = x < 8 ? x : code >= 0xc0 && code <= 0xdf ? 7 : -1;
  return bit >= 0 && (glyphs[code * 16 + y] & (0x80 >> bit)) !== 0;
}

// A square icon of size pixels: the cells scaled by the largest whole number that fits,
// nearest pixel, centred on blue.
function icon(size) {
  const width = cells[0].length * 9, height = cells.length * 16;
  const scale = Math.floor(size / Math.max(width, height));
  const left = Math.floor((size - width * scale) / 2), top = Math.floor((size - height * scale) / 2);
  const rgb = Buffer.alloc(size * size * 3);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const sx = Math.floor((x - left) / scale), sy = Math.floor((y - top) / scale);
      let colour = blue;
      if (x >= left && y >= top && sx < width && sy < height) {
        const cell = cells[Math.floor(sy / 16)][Math.floor(sx / 9)];
        if (lit(cell[0], sx % 9, sy % 16)) colour = cell[1];
      }
      rgb.set(colour, (y * size + x) * 3);
    }
  }
  return png(size, size, rgb);
}

// An 8-bit RGB PNG: each row with filter 0, one zlib stream.
function png(width, height, rgb) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; y++) rgb.copy(rows, y * (1 + width * 3) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// The site's files but the page and its worker, which name the build.
const files = new Map([
  ['manifest.webmanifest', readFileSync(join(web, 'manifest.webmanifest'))],
  ['icon-192.png', icon(192)],
  ['icon-512.png', icon(512)],
  ['NOTICE.txt', readFileSync(join(web, 'NOTICE.txt'))],
  ['GPL-2.0.txt', readFileSync(licence)],
]);
const program = readFileSync(join(link, 'kavron.js')), wasm = readFileSync(join(link, 'kavron.wasm'));
const page = readFileSync(join(web, 'index.html'), 'utf8'), worker = readFileSync(join(web, 'sw.js'), 'utf8');

const hash = createHash('sha256');
for (const bytes of [program, wasm, page, worker, ...files.values()]) hash.update(createHash('sha256').update(bytes).digest());
const build = hash.digest('hex').slice(0, 16);
const script = `kavron.${build}.js`;
files.set(script, program);
files.set(`kavron.${build}.wasm`, wasm);

const named = page.split('src="kavron.js"');
if (named.length !== 2) throw new Error(`${web}/index.html: not one script src="kavron.js"`);
// The wasm too, which the page fetches from its start.
const fetched = named.join(`src="${script}"`).split("'kavron.wasm'");
if (fetched.length !== 2) throw new Error(`${web}/index.html: not one 'kavron.wasm'`);
files.set('index.html', fetched.join(`'kavron.${build}.wasm'`));
const kept = ['./', 'index.html', ...[...files.keys()].filter((name) => name !== 'index.html')];
if (!worker.includes("'@KAVRON_BUILD@'") || !worker.includes("['@KAVRON_FILES@']"))
  throw new Error(`${web}/sw.js: no place for the build and its files`);
files.set('sw.js', worker.replace("'@KAVRON_BUILD@'", JSON.stringify(build).replace(/"/g, "'"))
  .replace("['@KAVRON_FILES@']", `[${kept.map((name) => `'${name}'`).join(', ')}]`));

// The site holds this build alone: an earlier build's program goes.
mkdirSync(site, { recursive: true });
for (const name of readdirSync(site))
  if (/^kavron(\.[0-9a-f]+)?\.(js|wasm)$/.test(name) && !files.has(name)) rmSync(join(site, name));
for (const [name, bytes] of files) {
  writeFileSync(join(site, name), bytes);
  chmodSync(join(site, name), 0o644);
}
