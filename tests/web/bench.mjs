// Figures of the page, printed: its size (every file of the site), the time from navigation
// to its first frame in headless Chromium (the median of several fresh loads), and the
// script time at a key wait over 5 s (Chromium's page metrics).
//
// KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core), KAVRON_CHROMIUM.

import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, reachWait, serveSite, site } from './support.mjs';

const loads = 7;
let total = 0;
for (const name of readdirSync(site)) {
  const bytes = statSync(join(site, name)).size;
  total += bytes;
  console.log(`size: ${name} ${bytes} bytes`);
}
console.log(`size: the page ${total} bytes (${(total / 1024).toFixed(1)} KiB), goal at most 730 KB`);

const server = await serveSite();
const browser = await launchBrowser();
try {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url + '?demo=docs');
    await reachWait(page, 1);
    times.push(await page.evaluate(() => performance.getEntriesByName('kavron-first-frame')[0].startTime));
    await context.close();
  }
  times.sort((x, y) => x - y);
  console.log(`first frame: ${times[loads >> 1].toFixed(1)} ms after navigation (median of ${loads}; ` +
    `${times[0].toFixed(1)}-${times[loads - 1].toFixed(1)}), goal within 300 ms`);

  for (const [query, what] of [['?demo=docs', 'the documentation page'], ['?demo=mail', 'the mail show\'s blinking ENTER wait']]) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url + query);
    await reachWait(page, 1);
    if (query.includes('mail')) {
      for (let wait = 2; wait <= 3; wait++) {
        await page.keyboard.press('a');
        await reachWait(page, wait);
      }
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const script = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
    const before = await script();
    await page.waitForTimeout(5000);
    console.log(`idle: ${((await script() - before) * 1000).toFixed(2)} ms of script in 5 s at ${what}, goal at most 5 ms`);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
