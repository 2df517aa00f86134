// The core in WebAssembly under node against the native program: for each headless run of
// the table, the same exit status, output, screen dumps, trace, WAV file, hand-back and
// drive A: file, byte for byte.
//
// KAVRON_NATIVE: the native kavron-demo; KAVRON_WEB_BUILD: the emscripten build directory.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const native = process.env.KAVRON_NATIVE;
const wasm = join(process.env.KAVRON_WEB_BUILD || '', 'kavron-demo.js');
const fileutilKeys = 'SPACE SPACE a a a a a ENTER a SPACE';

const runs = [
  { name: 'docs at its first wait', args: ['--demo', 'docs', '--keys', ''] },
  { name: 'docs to the end', args: ['--demo', 'docs', '--keys', 'F1 ENTER'] },
  { name: 'docs on the monochrome adapter', args: ['--demo', 'docs', '--mono', '--keys', ''] },
  { name: 'install with its tunes', args: ['--demo', 'install', '--sound', 'on', '--keys', 'a a @8000:SPACE'] },
  { name: 'install at the animation', args: ['--demo', 'install', '--keys', 'a a'] },
  { name: 'install, Ctrl-Break as a key', args: ['--demo', 'install', '--keys', 'a BREAK'] },
  { name: 'file utility, Ctrl-Break at a beep', args: ['--demo', 'fileutil', '--keys', 'a a @100:BREAK'] },
  { name: 'mail with a wrong key', args: ['--demo', 'mail', '--keys', 'a a F1 ENTER'] },
  { name: 'file utility to the end', args: ['--demo', 'fileutil', '--keys', fileutilKeys + ' ENTER ENTER'], drive: true },
  {
    name: 'file utility with disk faults, sound off',
    args: ['--demo', 'fileutil', '--sound', 'off', '--disk-faults', '1:71,4:72', '--keys',
      fileutilKeys + ' ENTER ENTER ENTER ENTER'],
    drive: true,
  },
  { name: 'file utility without drive A:', args: ['--demo', 'fileutil', '--keys', fileutilKeys + ' ENTER'], drive: 'missing' },
  { name: 'a selector of no show', args: ['--demo', '4', '--keys', ''] },
  { name: 'a bad key script', args: ['--demo', 'docs', '--keys', 'ENTER F13'] },
  { name: 'a bad demo name', args: ['--demo', 'games'] },
  { name: 'a demo name with a bidirectional control', args: ['--demo', '\u202edocs'] },
  // The back-to-menu key typed at the time of the key that starts a show or attract mode.
  { name: 'the menu, 3 and Ctrl-] at once', args: ['--keys', '@100:3 @50:CTRL+]'], drive: '/drive-a' },
  { name: 'the menu, A and Ctrl-] at once, then 9', args: ['--keys', '@100:A @100:CTRL+] @100:9'], drive: '/drive-a' },
  // The menu names drive A:, so both programs are given the same (missing) directory.
  { name: 'the menu, docs from it, back, the end', args: ['--keys', '9 ENTER Q'], drive: '/drive-a' },
  { name: 'the menu with sound switched off, then mail', args: ['--keys', 'S 7 a a F1 ENTER'], drive: '/drive-a' },
  { name: 'the menu at its first wait', args: ['--keys', ''], drive: '/drive-a' },
  { name: 'the menu in the page\'s words, the File Utility from it', args: ['--web-menu', 'keys', '--keys', '5 SPACE SPACE'], drive: true },
  { name: 'the menu and its help in the words of a touch screen', args: ['--web-menu', 'touch', '--keys', 'F1'], drive: true },
  // A kiosk: attract mode, a visit, the idle time, attract mode again, the next visit.
  {
    name: 'a kiosk, visited twice',
    args: ['--kiosk', '--kiosk-idle', '30', '--attract-pace', '0.2', '--keys', '@20000:x ESC 7 a @200000:x'],
    drive: '/drive-a',
  },
];

// Runs one program with the run's arguments, its files in dir; what it left.
function outcome(command, run, dir) {
  mkdirSync(dir, { recursive: true });
  const files = { dump: 's.bin', text: 's.txt', trace: 't.jsonl', wav: 'w.wav', handBack: 'h.txt' };
  const args = ['--headless', ...run.args, '--dump', join(dir, files.dump), '--dump-text', join(dir, files.text),
    '--trace', join(dir, files.trace), '--wav', join(dir, files.wav), '--hand-back-file', join(dir, files.handBack)];
  const driveA = join(dir, 'a');
  if (run.drive === true) mkdirSync(driveA);
  if (typeof run.drive === 'string' && run.drive !== 'missing') args.push('--drive-a', run.drive);
  else if (run.drive) args.push('--drive-a', driveA);
  const result = spawnSync(command[0], [...command.slice(1), ...args], { encoding: 'latin1', timeout: 120000 });
  assert.equal(result.error, undefined, String(result.error));
  const read = (name) => (existsSync(join(dir, name)) ? readFileSync(join(dir, name)) : null);
  const left = { status: result.status, stdout: result.stdout, stderr: result.stderr };
  for (const [what, name] of Object.entries(files)) left[what] = read(name);
  left.junk = read(join('a', 'JUNK'));
  return left;
}

test('the wasm core runs headless as the native program does', { skip: !native && 'KAVRON_NATIVE not set' }, async (t) => {
  assert.ok(existsSync(wasm), `${wasm} is missing: build the web build first`);
  const top = mkdtempSync(join(tmpdir(), 'kavron-core-'));
  try {
    for (const [i, run] of runs.entries()) {
      await t.test(run.name, () => {
        const expected = outcome([native], run, join(top, `${i}-native`));
        const got = outcome([process.execPath, '--no-experimental-fetch', wasm], run, join(top, `${i}-wasm`));
        for (const what of Object.keys(expected)) {
          if (Buffer.isBuffer(expected[what]) && Buffer.isBuffer(got[what]))
            assert.ok(expected[what].equals(got[what]), `${what} differs`);
          else
            assert.deepEqual(got[what], expected[what], `${what} differs`);
        }
      });
    }
  } finally {
    rmSync(top, { recursive: true, force: true });
  }
});
