// ESLint over the project's JavaScript: the page's, the worker's and their
// build (web/), the browser tests (tests/web/), and the scripts and the
// benchmark beside them. Layout is Prettier's (.prettierrc.json), checked
// with it by the web stage's lint test.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2024, sourceType: 'module' },
    rules: {
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none', ignoreRestSiblings: true }],
      eqeqeq: 'error',
      'prefer-const': 'error',
      'no-var': 'error',
    },
  },
  { files: ['web/page/**', 'web/shared/**'], languageOptions: { globals: globals.browser } },
  { files: ['web/worker/**', 'web/shared/**'], languageOptions: { globals: globals.worker } },
  {
    files: ['web/build/**', 'tests/web/**', 'scripts/**', 'bench/**', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
