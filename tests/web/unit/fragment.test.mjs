// The page's reading and writing of the plan in its address, without a
// browser: a table of fragments and the pairs they hold.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fragmentOf, kMaxFragmentParts, percentEncode, readFragment } from '../../../web/page/fragment.js';

test('a fragment reads as its key=value pairs in order, skipping what is no pair or does not decode', () => {
  const rows = [
    { name: 'empty', hash: '', pairs: [] },
    { name: 'a lone hash', hash: '#', pairs: [] },
    {
      name: 'two pairs',
      hash: '#frames=90000&fps=25',
      pairs: [
        ['frames', '90000'],
        ['fps', '25'],
      ],
    },
    { name: 'without its hash', hash: 'fps=25', pairs: [['fps', '25']] },
    { name: 'an empty value', hash: '#fps=', pairs: [['fps', '']] },
    { name: 'the first = splits', hash: '#a=b=c', pairs: [['a', 'b=c']] },
    { name: 'a part without =', hash: '#fps&frames=1', pairs: [['frames', '1']] },
    { name: 'UTF-8 escapes', hash: '#t=%C3%A9%20x', pairs: [['t', 'é x']] },
    { name: 'a broken escape', hash: '#t=%E9&u=1', pairs: [['u', '1']] },
    { name: 'a key escaped', hash: '#f%70s=3', pairs: [['fps', '3']] },
    {
      name: 'a key repeated',
      hash: '#fps=1&fps=2',
      pairs: [
        ['fps', '1'],
        ['fps', '2'],
      ],
    },
  ];
  for (const { name, hash, pairs } of rows) assert.deepEqual(readFragment(hash), pairs, name);
});

test('only the first parts are read, however long the fragment', () => {
  const hash = `#${Array.from({ length: 1000 }, (_, i) => `k${i}=${i}`).join('&')}`;
  const pairs = readFragment(hash);
  assert.equal(pairs.length, kMaxFragmentParts);
  assert.deepEqual(pairs.at(-1), [`k${kMaxFragmentParts - 1}`, String(kMaxFragmentParts - 1)]);
  // Parts that are no pair count too.
  assert.equal(readFragment(`#${'x&'.repeat(kMaxFragmentParts)}a=1`).length, 0);
});

test('a written fragment escapes all but the unreserved characters and reads back as it was', () => {
  assert.equal(percentEncode('aZ09._~-'), 'aZ09._~-');
  assert.equal(percentEncode('1 & 2=é/#%'), '1%20%26%202%3D%C3%A9%2F%23%25');
  const pairs = [
    ['frames', '90 000'],
    ['title', 'Ünïcødé & more'],
    ['empty', ''],
    ['emoji', '🎬'],
  ];
  assert.equal(fragmentOf(pairs).startsWith('#frames=90%20000&'), true);
  assert.deepEqual(readFragment(fragmentOf(pairs)), pairs);
});
