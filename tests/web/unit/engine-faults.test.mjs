// Which engine's known media faults the page applies, by its user agent,
// and the line that says what it leaves out there.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { engineOf, faultsOf, faultsText, kEngineFaults } from '../../../web/page/engine-faults.js';

const kAgents = [
  [
    'WebKitGTK',
    'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15',
    'WebKitGTK',
  ],
  [
    'Chromium',
    'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.0.0 Safari/537.36',
    null,
  ],
  ['Firefox', 'Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0', null],
  // Safari's faults are not known: none applied.
  [
    'Safari on an iPhone',
    'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Mobile/15E148 Safari/604.1',
    null,
  ],
  [
    'Chrome on Android',
    'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
    null,
  ],
];

test("an engine's faults apply by its user agent, and only to it", () => {
  for (const [name, agent, engine] of kAgents) {
    assert.equal(engineOf(agent), engine, name);
    assert.deepEqual(
      faultsOf(agent),
      kEngineFaults.filter((fault) => fault.engine === engine),
      name,
    );
  }
  assert.deepEqual(
    faultsOf(kAgents[0][1]).map((fault) => fault.fails),
    ['sound', 'av1', 'vp9', 'encoder check first'],
  );
});

test('the line names what the page leaves out and why, and is empty where nothing is', () => {
  assert.equal(faultsText([]), '');
  assert.equal(faultsText([{ engine: 'E', versions: '1', fails: 'encoder check first', why: 'w' }]), '');
  assert.equal(
    faultsText([
      { engine: 'E', versions: '1', fails: 'vp9', why: 'it ignores the rate' },
      { engine: 'E', versions: '1', fails: 'sound', why: 'it crashes' },
      { engine: 'E', versions: '1', fails: 'encoder check first', why: 'the worker keeps it standing' },
    ]),
    "In E the page makes no VP9, encoded sound: it ignores the rate; it crashes. It makes H.264 with the source's sound copied, or none.",
  );
});
