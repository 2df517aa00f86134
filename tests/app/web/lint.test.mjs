// ESLint on every JavaScript file of the tree (the page's, the site's build step's and the
// tests'), with eslint.config.mjs: a finding fails, printed as ESLint prints it. ESLint comes
// from npm with the tests' other tools (scripts/web installs it into build/node).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const top = fileURLToPath(new URL('../../../', import.meta.url));
const modules = process.env.KAVRON_NODE_MODULES || join(top, 'build/node/node_modules');
const { ESLint } = createRequire(join(modules, '/'))('eslint');

test('ESLint finds nothing in the page\'s JavaScript or the tests\'', async () => {
  const eslint = new ESLint({ cwd: top });
  const results = await eslint.lintFiles(['.']);
  const linted = results.map((result) => relative(top, result.filePath));
  // The set is the tree's, not an empty one left by a wrong ignore.
  for (const file of ['app/web/page.js', 'app/web/sw.js', 'cmake/web_site.mjs', 'tests/app/web/support.mjs',
    'eslint.config.mjs']) {
    assert.ok(linted.includes(file), `${file} is not linted: ${linted.join(' ')}`);
  }
  assert.ok(!linted.some((file) => file.startsWith('build/')), 'the build folder is linted');
  const found = results.reduce((sum, result) => sum + result.errorCount + result.warningCount, 0);
  const formatter = await eslint.loadFormatter('stylish');
  assert.equal(found, 0, await formatter.format(results));
});
