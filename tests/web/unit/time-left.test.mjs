// How long an encode has left: the attempt under way at its own pace once
// it is measured past its start-up, and the attempts that may follow at
// the first attempt's length.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kLeastShareForPace, secondsLeft } from '../../../web/page/time-left.js';

test('the time left counts the attempt under way and those that may follow', () => {
  const rows = [
    {
      name: 'nothing moved yet, no first attempt: no pace',
      progress: { share: 0, seconds: 5, moved: null, firstAttemptSeconds: null, attemptsMayFollow: 5 },
      left: null,
    },
    {
      // 30 s of start-up then 1 % a second: the start-up is no pace.
      name: 'the first attempt, past its start-up',
      progress: {
        share: 0.5,
        seconds: 79,
        moved: { share: 0.01, seconds: 30 },
        firstAttemptSeconds: null,
        attemptsMayFollow: 5,
      },
      left: { attempt: 50, upTo: 550 },
    },
    {
      name: 'the first attempt, too little moved to measure',
      progress: {
        share: 0.01 + kLeastShareForPace / 2,
        seconds: 31,
        moved: { share: 0.01, seconds: 30 },
        firstAttemptSeconds: null,
        attemptsMayFollow: 5,
      },
      left: null,
    },
    {
      name: "a later attempt, not yet measured: at the first attempt's pace",
      progress: { share: 0.25, seconds: 2, moved: null, firstAttemptSeconds: 40, attemptsMayFollow: 2 },
      left: { attempt: 30, upTo: 110 },
    },
    {
      name: 'the last attempt the rule may take',
      progress: {
        share: 0.5,
        seconds: 20,
        moved: { share: 0.1, seconds: 4 },
        firstAttemptSeconds: 44,
        attemptsMayFollow: 0,
      },
      left: { attempt: 20, upTo: 20 },
    },
  ];
  for (const { name, progress, left } of rows) assert.deepEqual(secondsLeft(progress), left, name);
});
