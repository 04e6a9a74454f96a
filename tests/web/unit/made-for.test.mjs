// What a file made here is made for: a change of any part names it, the
// first in the parts' order, and nothing else counts.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { changedPart, kMadeForParts } from '../../../web/page/made-for.js';

const video = { name: 'clip.mp4' };
const before = { video, profile: 'browser-mp4', height: '', sound: '', margin: '1', target: '8 MB\n8000000' };

test('each part of what a file is made for, changed alone, is named; an equal copy is no change', () => {
  assert.equal(changedPart(before, { ...before }), null);
  const changes = {
    video: { ...video },
    profile: 'browser-webm',
    height: '720',
    sound: 'none',
    margin: '2',
    target: '8 MiB\n8388608',
  };
  assert.deepEqual(
    Object.keys(changes),
    kMadeForParts.map(({ key }) => key),
  );
  for (const { key, words } of kMadeForParts) {
    assert.equal(changedPart(before, { ...before, [key]: changes[key] }), words, key);
  }
  // Another video of the same name is another video.
  assert.equal(changedPart(before, { ...before, video: { name: 'clip.mp4' } }), 'the video');
});

test('of two parts changed, the first in order is named', () => {
  assert.equal(changedPart(before, { ...before, margin: '', target: '8 MB\n' }), 'the margin');
  assert.equal(changedPart(before, { ...before, video: null, height: '480' }), 'the video');
});
