// The web page's site, after the link of kavron.js and kavron.wasm: the page's own files
// copied in, the icons drawn from the VGA font's glyphs, the licence of the font beside its
// notice, and every file mode 0644.
//   node web_site.mjs WEB_DIR FONT LICENCE SITE_DIR

import { chmodSync, copyFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync, gunzipSync } from 'node:zlib';

const [web, fontPath, licence, site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node web_site.mjs WEB_DIR FONT LICENCE SITE_DIR');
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

for (const name of ['index.html', 'sw.js', 'manifest.webmanifest', 'NOTICE.txt']) copyFileSync(join(web, name), join(site, name));
copyFileSync(licence, join(site, 'GPL-2.0.txt'));
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), icon(size));
for (const name of readdirSync(site)) chmodSync(join(site, name), 0o644);
