// What the page says of a video it could not read and of its encode's
// attempts, without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  attemptLines,
  canceledText,
  cannotReadText,
  durationText,
  leftInFileText,
  madeText,
  noneFitsText,
  progressText,
  readableFps,
  shareText,
  sourceLines,
} from '../../../web/page/messages.js';

const kReads = ['MP4', 'MOV', 'Matroska', 'WebM'];

test('each reason a video cannot be read has its message, naming the file and what the page reads', () => {
  const rows = [
    [
      { what: 'container', name: 'AVI', reads: kReads },
      'This page cannot read "a.avi": it reads MP4, MOV, Matroska and WebM files, not AVI. quorvel-cli --encode can. Nothing changed.',
    ],
    [
      { what: 'container', name: null, reads: kReads },
      'This page cannot read "a.avi": it is no MP4, MOV, Matroska or WebM file. quorvel-cli --encode reads what ffmpeg reads. Nothing changed.',
    ],
    [{ what: 'no video' }, '"a.avi" holds no video. Nothing changed.'],
    [
      { what: 'video', name: 'HEVC (H.265)' },
      'This browser cannot decode the video of "a.avi" (HEVC (H.265)). Open this page in another browser, which ' +
        'may decode it, or make the file on a computer with Quorvel (quorvel, or quorvel-cli --encode). Nothing changed.',
    ],
    [
      { what: 'sound', name: 'AC-3' },
      'This browser cannot decode the sound of "a.avi" (AC-3). Open this page in another browser, which ' +
        'may decode it, or make the file on a computer with Quorvel (quorvel, or quorvel-cli --encode). Nothing changed.',
    ],
    [
      { what: 'file', detail: 'broken box' },
      'This page cannot read "a.avi" (broken box). quorvel-cli --encode reads what ffmpeg reads. Nothing changed.',
    ],
    // The browser's refusal to read is not the file's fault.
    [
      { what: 'file', detail: 'The operation could not be performed', error: 'NotReadableError' },
      'This browser would not let the page read "a.avi" (The operation could not be performed). Choose it again; ' +
        'where that fails, open the page from a web address or in another browser. Nothing changed.',
    ],
  ];
  for (const [cannot, text] of rows) assert.equal(cannotReadText('a.avi', cannot), text, cannot.what);
});

test('a frame rate is shown to a thousandth, whole rates without a point', () => {
  for (const [fps, shown] of [
    ['23.976023976023978', '23.976'],
    ['29.97002997002997', '29.97'],
    ['25', '25'],
    ['59.94005994005994', '59.94'],
    ['1000000', '1000000'],
    ['', '0'],
    ['not a rate', 'not a rate'],
  ])
    assert.equal(readableFps(fps), shown, fps);
});

test("a video's list says its picture, frames, length and each sound, or none", () => {
  const video = { width: 640, height: 360, codec: 'H.264', rotation: 0, seconds: 10 };
  const rate = { frames: '250', fps: '25', variable: false };
  assert.deepEqual(sourceLines({ video, audio: [] }, rate), [
    'Picture: 640 × 360, H.264',
    'Frames: 250 at 25 fps, a constant rate',
    'Length: 10.000 s',
    'Sound: none',
  ]);
  const audio = [
    { codec: 'AAC', sample_rate: 48000, channels: 2, bit_rate: 128000, bytes: 160000 },
    { codec: 'Opus', sample_rate: 48000, channels: 1, bit_rate: null, bytes: 5 },
  ];
  assert.deepEqual(sourceLines({ video: { ...video, rotation: 90 }, audio }, { ...rate, variable: true }), [
    'Picture: 640 × 360, H.264, shown turned 90°',
    'Frames: 250 at 25 fps, a variable rate',
    'Length: 10.000 s',
    'Sound 1: AAC, 48000 Hz, 2 channels, 128000 bit/s, 160000 bytes',
    'Sound 2: Opus, 48000 Hz, 1 channel, 5 bytes',
  ]);
});

test('the progress says the share done and, once a pace is known, the time left, up to the attempts that may follow', () => {
  const rows = [
    [1, 0, null, 'Attempt 1: 0 %'],
    [2, 0.25, { attempt: 9, upTo: 9 }, 'Attempt 2: 25 %, about 9 s left'],
    [2, 0.999, { attempt: 0.1, upTo: 0.1 }, 'Attempt 2: 99 %, about 1 s left'],
    [3, 1, { attempt: 0, upTo: 0 }, 'Attempt 3: 100 %, about 0 s left'],
    [
      1,
      0.4,
      { attempt: 20, upTo: 185 },
      'Attempt 1: 40 %, about 20 s left, up to 3 min 5 s if it must encode again',
    ],
  ];
  for (const [attempt, share, left, text] of rows)
    assert.equal(progressText(attempt, share, left), text, text);
  const durations = [
    [0, '0 s'],
    [59.2, '1 min 0 s'],
    [125, '2 min 5 s'],
    [3603, '1 h 0 min 3 s'],
  ];
  for (const [seconds, text] of durations) assert.equal(durationText(seconds), text, text);
});

test('a cancel says what changed to cause it, where something did, and what it left', () => {
  assert.equal(canceledText(null, 'nothing was made'), 'Canceled: nothing was made.');
  assert.equal(
    canceledText('the target', 'nothing was made'),
    'Canceled: the target changed; nothing was made.',
  );
});

test("the attempts list says each attempt's rate and bytes against the target", () => {
  const attempts = [
    { video_bps: 1200000, bytes: 1000001 },
    { video_bps: 1100000, bytes: 1000000 },
  ];
  assert.deepEqual(attemptLines(attempts, 1000000), [
    'Attempt 1: video at 1,200,000 bit/s, 1,000,001 bytes, over the target',
    'Attempt 2: video at 1,100,000 bit/s, 1,000,000 bytes, at most the target',
  ]);
  assert.equal(
    noneFitsText(1000000, 'rate_below_lowest', attempts.slice(0, 1), ''),
    'No attempt fits in 1,000,000 bytes (rate below lowest): attempt 1 at 1,200,000 bit/s made 1,000,001 bytes.',
  );
  assert.equal(
    noneFitsText(
      1000000,
      'most_attempts_over_target',
      attempts.slice(0, 1),
      'nothing was written into "o.webm"',
    ),
    'No attempt fits in 1,000,000 bytes (most attempts over target): attempt 1 at 1,200,000 bit/s made ' +
      '1,000,001 bytes; nothing was written into "o.webm".',
  );
  assert.equal(
    noneFitsText(1000000, 'rate_ignored', [attempts[0], { ...attempts[0], video_bps: 600000 }], ''),
    'No attempt fits in 1,000,000 bytes (the encoder ignores the rate asked: another rate wrote the same ' +
      'bytes): attempt 1 at 1,200,000 bit/s made 1,000,001 bytes; attempt 2 at 600,000 bit/s made 1,000,001 bytes.',
  );
  assert.equal(leftInFileText('o.webm', null, attempts), 'nothing was written into "o.webm"');
  assert.equal(
    leftInFileText('o.webm', attempts[1], attempts),
    '"o.webm" keeps attempt 2, 1,000,000 bytes, which fits',
  );
});

test('the file made is described with its share of the target', () => {
  assert.equal(shareText(987654, 1000000), '987,654 bytes, 98.77 % of the target');
  const made = {
    name: 'o.webm',
    muxer: 'webm',
    codecs: 'VP9 + Opus',
    figures: 'F',
    videoBitRate: 500000,
    seconds: 12.34,
  };
  assert.equal(
    madeText({ ...made, size: { width: 640, height: 360 }, attempts: 1, intoFile: false }),
    'Made o.webm in webm (VP9 + Opus, 640x360): F, video at 500,000 bit/s, 1 attempt, 12.3 s.',
  );
  assert.equal(
    madeText({ ...made, size: null, attempts: 2, intoFile: true }),
    'Made o.webm in webm (VP9 + Opus): F, video at 500,000 bit/s, 2 attempts, 12.3 s; written into the file chosen, "o.webm".',
  );
});
