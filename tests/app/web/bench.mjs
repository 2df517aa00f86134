// Figures of the page, printed: each file of the site raw, gzip'd and brotli'd (the wasm
// against its goal); the time from navigation to its first frame in headless Chromium (the
// median of several fresh loads), and against the time to fetch and compile the wasm alone;
// the script time at a key wait over 5 s (Chromium's page metrics); and the CPU of the
// Install animation in three runs of 5 s, the page's main thread (CDP TaskDuration) beside
// the native program's process (its threads' run time in ns, /proc/PID/task/*/schedstat,
// not clock ticks) in an 80x25 tmux pane, both at once, sound off, with the spread of the
// three; beside them what a bare canvas changed as often costs the browser;
// and Lighthouse's scores of the page on a phone and on a desktop (performance,
// accessibility, best practices, and the layout shift it measured), where Lighthouse is
// installed.
//
// KAVRON_WEB_BUILD, KAVRON_NODE_MODULES (playwright-core, lighthouse), KAVRON_CHROMIUM, and
// for the CPU KAVRON_NATIVE_LIVE (a native program with its terminal, built optimised).

import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { launchBrowser, reachWait, serveSite, site } from './support.mjs';

const loads = 7;
const cpuSeconds = 5;
const cpuRuns = 3;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const totals = { raw: 0, gzip: 0, brotli: 0 };
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const sizes = {
    raw: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
  for (const what of Object.keys(totals)) totals[what] += sizes[what];
  const goal = name.endsWith('.wasm') ? `, ${kib(sizes.brotli)} brotli, goal at most 100 KiB` : '';
  console.log(`size: ${name} ${sizes.raw} bytes, gzip ${sizes.gzip}, brotli ${sizes.brotli}${goal}`);
}
console.log(`size: the site ${totals.raw} bytes (${kib(totals.raw)}), gzip ${totals.gzip} (${kib(totals.gzip)}), ` +
  `brotli ${totals.brotli} (${kib(totals.brotli)})`);

// The native program's CPU time in ms: the time its threads have run, counted by the
// scheduler in ns (threads that have ended are not counted).
function processCpuMs(pid) {
  let ns = 0;
  for (const task of readdirSync(`/proc/${pid}/task`))
    ns += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'latin1').split(' ')[0]);
  return ns / 1e6;
}

// The median of some numbers, and their spread (the largest less the least).
function medianAndSpread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], spread: sorted[sorted.length - 1] - sorted[0] };
}

// The native Install show in a tmux pane of 80x25, at its animation; stop() ends it.
function nativeAnimation(program) {
  const socket = `kavron-bench-${process.pid}`;
  const tmux = (...args) => spawnSync('tmux', ['-L', socket, ...args], { encoding: 'latin1' });
  const started = tmux('new-session', '-d', '-x', '80', '-y', '25', `exec ${program} --demo install --sound off`);
  if (started.status !== 0) throw new Error(`tmux: ${started.stderr.trim()}`);
  const pid = Number(tmux('display-message', '-p', '#{pane_pid}').stdout);
  return {
    pid,
    press: (key) => tmux('send-keys', key),
    stop: () => tmux('kill-server'),
  };
}

const server = await serveSite();
const browser = await launchBrowser();
try {
  // Each load of the page beside one of the wasm alone: a page that does nothing but fetch and
  // compile the same file (WebAssembly.compileStreaming, timed from its fetch), in a fresh
  // context as well, so that both see the same machine.
  const wasm = readdirSync(site).find((name) => name.endsWith('.wasm'));
  const times = [], floors = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url + '?demo=docs');
    await reachWait(page, 1);
    times.push(await page.evaluate(() => performance.getEntriesByName('kavron-first-frame')[0].startTime));
    await context.close();
    const alone = await browser.newContext();
    const bare = await alone.newPage();
    await bare.route('**/compile-alone.html', (route) => route.fulfill({ contentType: 'text/html',
      body: '<!DOCTYPE html><title>wasm</title><script>const start = performance.now();' +
        `WebAssembly.compileStreaming(fetch('${wasm}')).then(() => performance.measure('compiled', { start }));</script>` }));
    await bare.goto(server.url + 'compile-alone.html');
    await bare.waitForFunction(() => performance.getEntriesByName('compiled').length > 0);
    floors.push(await bare.evaluate(() => performance.getEntriesByName('compiled')[0].duration));
    await alone.close();
  }
  times.sort((x, y) => x - y);
  floors.sort((x, y) => x - y);
  console.log(`first frame: ${times[loads >> 1].toFixed(1)} ms after navigation (median of ${loads}; ` +
    `${times[0].toFixed(1)}-${times[loads - 1].toFixed(1)}), goal within 300 ms`);
  console.log(`first frame: the wasm alone fetched and compiled in ${floors[loads >> 1].toFixed(1)} ms (median of ${loads}; ` +
    `${floors[0].toFixed(1)}-${floors[loads - 1].toFixed(1)}); the first frame ` +
    `${(times[loads >> 1] / floors[loads >> 1]).toFixed(2)} times that, goal at most 2`);

  const metrics = async (cdp) =>
    Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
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
    const before = (await metrics(cdp)).ScriptDuration;
    await page.waitForTimeout(5000);
    console.log(`idle: ${(((await metrics(cdp)).ScriptDuration - before) * 1000).toFixed(2)} ms of script in 5 s at ${what}, ` +
      'goal at most 5 ms');
    await context.close();
  }

  const program = process.env.KAVRON_NATIVE_LIVE;
  if (!program) {
    console.log('cpu: KAVRON_NATIVE_LIVE not set, no comparison with the native program');
  } else {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.goto(server.url + '?demo=install&sound=off');
    const native = nativeAnimation(program);
    try {
      await page.waitForTimeout(500);
      for (let wait = 1; wait <= 2; wait++) {
        await reachWait(page, wait);
        await page.keyboard.press('a');
        native.press('a');
        await page.waitForTimeout(300);
      }
      await page.waitForTimeout(1000);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Performance.enable');
      const ratios = [];
      for (let run = 1; run <= cpuRuns; run++) {
        const pageBefore = (await metrics(cdp)).TaskDuration, nativeBefore = processCpuMs(native.pid);
        await page.waitForTimeout(cpuSeconds * 1000);
        const pageMs = ((await metrics(cdp)).TaskDuration - pageBefore) * 1000;
        const nativeMs = processCpuMs(native.pid) - nativeBefore;
        ratios.push(pageMs / nativeMs);
        console.log(`cpu: run ${run}, ${cpuSeconds} s of the Install animation: the page ${pageMs.toFixed(1)} ms ` +
          `(main thread), the native program ${nativeMs.toFixed(1)} ms (its process, in tmux), ` +
          `ratio ${(pageMs / nativeMs).toFixed(2)}`);
      }
      const { median, spread } = medianAndSpread(ratios);
      console.log(`cpu: the page against the native program, ${cpuRuns} runs: ratio ${median.toFixed(2)} ` +
        `(median; spread ${spread.toFixed(2)}), goal at most 2`);
    } finally {
      native.stop();
      await context.close();
    }
  }

  // What any page showing 20 pictures a second costs this browser: a bare canvas as large as
  // the screen's, one cell of it changed every 50 ms, nothing else.
  {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.setContent('<body style="margin:0;background:#000"><canvas width="720" height="400" ' +
      'style="width:932px;height:699px"></canvas><script>' +
      "const c = document.querySelector('canvas').getContext('2d', { alpha: false, desynchronized: true });" +
      "let n = 0; (function tick() { c.fillStyle = ++n % 2 ? '#aaa' : '#000'; c.fillRect(0, 0, 9, 16); " +
      'setTimeout(tick, 50); })();</script>');
    await page.waitForTimeout(1000);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const before = (await metrics(cdp)).TaskDuration;
    await page.waitForTimeout(cpuSeconds * 1000);
    console.log(`cpu: ${cpuSeconds} s of a bare canvas changed 20 times a second: ` +
      `${(((await metrics(cdp)).TaskDuration - before) * 1000).toFixed(0)} ms (main thread), the floor of any such page`);
    await context.close();
  }

  await lighthouseScores(server.url);
} finally {
  await browser.close();
  await server.close();
}

// Lighthouse's scores of the menu's page, on its phone (its default) and on a desktop, in
// Debian's Chromium started headless as the tests start it.
async function lighthouseScores(url) {
  const modules = process.env.KAVRON_NODE_MODULES || '';
  const entry = join(modules, 'lighthouse', 'core', 'index.js');
  if (!existsSync(entry)) {
    console.log('lighthouse: not installed (npm install lighthouse into build/node), no scores');
    return;
  }
  const lighthouse = (await import(pathToFileURL(entry))).default;
  const desktop = (await import(pathToFileURL(join(modules, 'lighthouse', 'core', 'config', 'desktop-config.js')))).default;
  const launcher = await import(pathToFileURL(join(modules, 'chrome-launcher', 'dist', 'index.js')));
  for (const [name, config] of [['phone', undefined], ['desktop', desktop]]) {
    const chrome = await launcher.launch({ chromePath: process.env.KAVRON_CHROMIUM || '/usr/bin/chromium',
      chromeFlags: ['--headless=new', '--no-sandbox'] });
    try {
      const { lhr } = await lighthouse(url, { port: chrome.port, logLevel: 'error',
        onlyCategories: ['performance', 'accessibility', 'best-practices'] }, config);
      const score = (id) => Math.round(lhr.categories[id].score * 100);
      const shift = lhr.audits['cumulative-layout-shift'].numericValue;
      console.log(`lighthouse: ${name}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
        `best practices ${score('best-practices')}, layout shift ${shift.toFixed(3)} (goal under 0.05)`);
      // The audits that weigh in a score and fell short, with what Lighthouse says of them.
      const weighed = new Set(Object.values(lhr.categories).flatMap((c) => c.auditRefs.filter((r) => r.weight > 0).map((r) => r.id)));
      for (const audit of Object.values(lhr.audits))
        if (weighed.has(audit.id) && audit.score !== null && audit.score < 0.9)
          console.log(`lighthouse: ${name}: ${audit.id} scores ${Math.round(audit.score * 100)} (${audit.displayValue || audit.title})`);
    } finally {
      chrome.kill();
    }
  }
}
