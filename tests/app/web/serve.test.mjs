// scripts/web --lan: the page served on this machine's addresses, its address printed with a
// QR code and the line on https. The test reaches the server on 127.0.0.1 only.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../../../scripts/web', import.meta.url));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves with the output once it holds what is waited for; rejects when the script ends first.
function waitForOutput(child, done, timeoutMs) {
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`no address within ${timeoutMs} ms:\n${out}`)), timeoutMs);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (done(out)) {
        clearTimeout(timer);
        resolve(out);
      }
    });
    child.on('exit', (status) => {
      clearTimeout(timer);
      reject(new Error(`scripts/web --lan ended with status ${status}:\n${out}`));
    });
  });
}

test('--lan prints the address, its QR code and the https line, and serves the page', async () => {
  const port = await freePort();
  const child = spawn(script, ['--lan', '--port', String(port)], { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
  try {
    const out = await waitForOutput(child, (text) => text.includes('reverse proxy'), 120000);
    const address = out.match(/^web: serving the page at (http:\/\/[0-9.]+:(\d+)\/) on every address/m);
    assert.ok(address, out);
    assert.equal(Number(address[2]), port);
    assert.match(out, /[█▀▄]{10}/, 'a QR code drawn with block characters');
    assert.match(out, /^web: offline use and the wake lock need https \(or localhost\)/m);
    let response;
    for (let tries = 0; !response && tries < 50; ++tries) {
      response = await fetch(`http://127.0.0.1:${port}/`).catch(() => new Promise((r) => setTimeout(() => r(null), 100)));
    }
    assert.ok(response, 'the server answers on 127.0.0.1');
    assert.equal(response.status, 200);
    assert.match(await response.text(), /<canvas/);
  } finally {
    process.kill(-child.pid, 'SIGTERM');
  }
});
