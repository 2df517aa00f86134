// ESLint for the page's JavaScript and the tests': ESLint's recommended rules, with each
// file's own globals. ESLint and its rule sets are tools of the tests only, installed from
// npm into build/node by scripts/web; tests/app/web/lint.test.mjs runs them
// (scripts/web --test), and so does build/node/node_modules/.bin/eslint from the top of the
// tree.
import { createRequire } from 'node:module';

// The configuration is read from the tree, its modules from build/node.
const modules = process.env.KAVRON_NODE_MODULES
  ? process.env.KAVRON_NODE_MODULES.replace(/\/node_modules\/?$/, '') + '/'
  : new URL('build/node/', import.meta.url);
const require = createRequire(modules);
const js = require('@eslint/js');
const globals = require('globals');

export default [
  { ignores: ['build/**'] },
  js.configs.recommended,
  {
    // Put before emscripten's glue (--pre-js), so the glue's own names are in its scope.
    files: ['app/web/page.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Module: 'writable',
        HEAPU8: 'readonly',
        HEAP16: 'readonly',
        HEAP32: 'readonly',
        ExitStatus: 'readonly',
      },
    },
    rules: {
      // The toolchain's optimiser reads older JavaScript only, without a catch lacking its
      // binding: a catch that ignores its error still names it.
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
    },
  },
  {
    files: ['app/web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // Node programs; the tests' functions handed to page.evaluate run in the browser.
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
