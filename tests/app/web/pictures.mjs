// The README's pictures of the page, in headless Chromium: doc/pictures/page-laptop.png (the menu in
// a 1366x768 window) and doc/pictures/page-phone.png (the File Utility's first mark on a 393x851
// phone, with its key row). Not byte-stable: the page's own lines are in the system's font.
//
// KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core), KAVRON_CHROMIUM; the folder for
// the pictures as the argument.

import { join } from 'node:path';
import { launchBrowser, reachWait, serveSite } from './support.mjs';

const out = process.argv[2] || 'docs';
const server = await serveSite();
const browser = await launchBrowser();
try {
  const laptop = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const menu = await laptop.newPage();
  await menu.goto(server.url);
  await reachWait(menu, 1);
  await menu.screenshot({ path: join(out, 'page-laptop.png') });

  const phone = await browser.newContext({ viewport: { width: 393, height: 851 }, deviceScaleFactor: 2, isMobile: true,
    hasTouch: true });
  const show = await phone.newPage();
  await show.goto(server.url + '?demo=fileutil');
  const keys = ['Space', 'Space', 'a', 'a', 'a', 'a', 'a', 'Enter', 'a'];
  for (let k = 0; k < keys.length; k++) {
    await reachWait(show, k + 1);
    await show.keyboard.press(keys[k]);
  }
  await reachWait(show, keys.length + 1);
  await show.screenshot({ path: join(out, 'page-phone.png') });
  console.log(`pictures: ${join(out, 'page-laptop.png')}, ${join(out, 'page-phone.png')}`);
} finally {
  await browser.close();
  await server.close();
}
