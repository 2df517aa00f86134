// The page in a second browser: Debian's firefox-esr over WebDriver BiDi (puppeteer-core),
// beside Chromium. At every key wait of the mail show the canvas of each holds the native
// program's cells, and the live region its text.
//
// KAVRON_NATIVE, KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core, puppeteer-core),
// KAVRON_CHROMIUM, KAVRON_FIREFOX.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, cellsDiffering, lastScreenOf, launchBrowser, launchFirefox, native, nativeRun, serveSite } from './support.mjs';

let server, chromium, firefox;
before(async () => {
  server = await serveSite();
  [chromium, firefox] = await Promise.all([launchBrowser(), launchFirefox()]);
});
after(async () => {
  await Promise.all([chromium?.close(), firefox?.close()]);
  await server?.close();
});

// The canvas's state in either browser's page (both evaluate a function with an argument).
const atWait = (page, n) => page.evaluate((want) => {
  const d = document.getElementById('screen').dataset;
  return d.state === 'key' && Number(d.waits) === want;
}, n);
async function reach(page, n) {
  const end = Date.now() + 60000;
  while (!(await atWait(page, n))) {
    assert.ok(Date.now() < end, `wait ${n} within a minute`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('firefox shows the same cells as chromium at every key wait', { skip: !native && 'KAVRON_NATIVE not set' }, async () => {
  const pages = {
    chromium: await (await chromium.newContext({ viewport: { width: 1280, height: 720 } })).newPage(),
    firefox: await firefox.newPage(),
  };
  await pages.firefox.setViewport({ width: 1280, height: 720 });
  const keys = [['a', 'a'], ['a', 'a'], ['F1', 'F1'], ['Enter', 'ENTER']];
  await Promise.all(Object.values(pages).map((page) => page.goto(server.url + '?demo=mail')));
  for (let k = 0; k < keys.length; k++) {
    const expected = nativeRun(['--demo', 'mail', '--keys', keys.slice(0, k).map((key) => key[1]).join(' ')]);
    for (const [name, page] of Object.entries(pages)) {
      await reach(page, k + 1);
      assert.deepEqual(cellsDiffering(await canvasPixels(page), expected.dump), [], `${name}: cells at wait ${k + 1}`);
      const said = await page.evaluate(() => document.getElementById('said').textContent);
      assert.ok(lastScreenOf(expected.transcript, said), `${name}: the live region at wait ${k + 1}: ${said}`);
      await page.keyboard.press(keys[k][0]);
    }
  }
});
