// The plan in the address: edits write the ten texts into the fragment, a
// page opened with such a fragment shows them as they stand, any other
// fragment is a list of edits from the opening state as quorvel-cli applies
// its options, and a hostile one is shown as text, skipped or cut.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, pageUrl } from '../../scripts/browser.mjs';
import { calculatorStarted } from '../../scripts/page-started.mjs';
import {
  assertNoProblems,
  fieldTexts,
  kEditKeys,
  kFieldKeys,
  loadEditSequences,
  openPage,
  setValue,
  typeInto,
  withPage,
} from './fixture.mjs';

const { opening, rows } = loadEditSequences();
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

// Every byte of the UTF-8 text outside A-Z a-z 0-9 - . _ ~ as %XX.
const encode = (text) =>
  [...Buffer.from(text, 'utf8')]
    .map((byte) =>
      /[A-Za-z0-9._~-]/.test(String.fromCharCode(byte))
        ? String.fromCharCode(byte)
        : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`,
    )
    .join('');
const fragmentOf = (texts) => `#${kFieldKeys.map((key) => `${key}=${encode(texts[key])}`).join('&')}`;
const hashOf = (page) => page.evaluate(() => location.hash);
// A fresh load of the page at url, once its calculator started.
async function loadAfresh(page, url) {
  await page.goto('about:blank');
  await page.goto(url);
  await calculatorStarted(page);
}
const waitForHash = (page, hash) =>
  page.waitForFunction((wanted) => location.hash === wanted, hash, { timeout: 30000 });

test('an edit writes the ten texts into the fragment, after the change and not inside it', async () => {
  await withPage(browser.context, async (page) => {
    assert.equal(await hashOf(page), '');
    const during = await page.evaluate(() => {
      const field = document.getElementById('disk');
      field.value = '650';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return location.hash;
    });
    assert.equal(during, '', 'the address was written inside the change dispatch');
    await waitForHash(
      page,
      '#frames=150000&fps=25&minutes=100&seconds=0&audio_kbyte=15&audio_kbit=120&video=767&gain=0&disk=650&bytes=681574400%20Bytes',
    );
    // A text beyond ASCII, and signs that mean something in an address.
    await setValue(page, 'gain', '30 %+ä&=#');
    const texts = await fieldTexts(page);
    assert.equal(texts.gain, '30 %+ä&=#');
    await waitForHash(page, fragmentOf(texts));
    assert.match(await hashOf(page), /&gain=30%20%25%2B%C3%A4%26%3D%23&/);
  });
});

test('the fragment is written at most every 250 ms, and at once when the page is hidden', async () => {
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) =>
      page.addInitScript(() => {
        const replaceState = History.prototype.replaceState;
        window.addressWrites = [];
        History.prototype.replaceState = function (...args) {
          window.addressWrites.push(performance.now());
          return replaceState.apply(this, args);
        };
      }),
  });
  const { page } = opened;
  const start = await page.evaluate(() => performance.now());
  for (let i = 0; i < 40; ++i) {
    await setValue(page, 'frames', String(100000 + i));
    await page.waitForTimeout(25);
  }
  const writes = await page.evaluate(() => window.addressWrites);
  const elapsed = (await page.evaluate(() => performance.now())) - start;
  assert.ok(writes.length >= 2, `${writes.length} writes`);
  assert.ok(writes.length <= Math.floor(elapsed / 250) + 1, `${writes.length} writes in ${elapsed} ms`);
  // Timed here around the call, a few hundred microseconds after the page
  // reads its clock.
  for (let i = 1; i < writes.length; ++i)
    assert.ok(writes[i] - writes[i - 1] >= 245, `writes ${writes[i] - writes[i - 1]} ms apart`);

  // An edit, then the page goes away before the next write is due.
  await page.evaluate(() => {
    const field = document.getElementById('fps');
    field.value = '30';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    dispatchEvent(new PageTransitionEvent('pagehide'));
  });
  assert.match(await hashOf(page), /&fps=30&/);
  await assertNoProblems(opened);
  await page.close();
});

test('a failing address write leaves the recalculation alone', async () => {
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) =>
      page.addInitScript(() => {
        History.prototype.replaceState = () => {
          throw new DOMException('too many calls', 'SecurityError');
        };
      }),
  });
  const { page } = opened;
  await typeInto(page, 'frames', '90000');
  await page.waitForTimeout(600);
  await typeInto(page, 'disk', '650');
  const texts = await fieldTexts(page);
  assert.deepEqual([texts.minutes, texts.video, texts.bytes], ['60', '1359', '681574400 Bytes']);
  await assertNoProblems(opened);
  await page.close();
});

test('a page opened with a written fragment shows the same ten texts, without recalculating', async () => {
  const opened = await openPage(browser.context);
  const { page } = opened;
  await typeInto(page, 'gain', '30');
  await typeInto(page, 'frames', '150001'); // minutes and seconds stay 100 and 0
  await typeInto(page, 'disk', '700');
  const texts = await fieldTexts(page);
  await waitForHash(page, fragmentOf(texts));
  const again = await openPage(browser.context, page.url());
  assert.deepEqual(await fieldTexts(again.page), texts);
  // Texts that no recalculation gives are shown as they stand.
  const odd = Object.fromEntries(kFieldKeys.map((key, i) => [key, `${i} of ${key}`]));
  await loadAfresh(again.page, pageUrl() + fragmentOf(odd));
  assert.deepEqual(await fieldTexts(again.page), odd);
  // Without the byte count the label is empty; the nine fields still stand.
  await loadAfresh(again.page, pageUrl() + fragmentOf(odd).replace(/&bytes=.*$/, ''));
  assert.deepEqual(await fieldTexts(again.page), { ...odd, bytes: '' });
  await assertNoProblems(opened);
  await assertNoProblems(again);
  await page.close();
  await again.page.close();
});

// A fragment of some of the keys gives what quorvel-cli gives for the same
// options: the examples of docs/calculator.md, and the rows of the shared table.
test('a partial fragment is applied as edits from the opening state', async () => {
  const opened = await openPage(browser.context);
  const cases = [
    ['disk=650', { video: '767', disk: '650', bytes: '681574400 Bytes' }],
    ['gain=30&disk=700', { video: '1193', gain: '30', disk: '700', bytes: '734003200 Bytes' }],
    ['', {}],
  ];
  for (const row of rows.filter((r) => r.typeable)) {
    const keys = new Set(row.steps.map(({ field }) => field));
    if (kEditKeys.every((key) => keys.has(key))) continue;
    cases.push([
      row.steps.map(({ field, text }) => `${field}=${encode(text)}`).join('&'),
      row.steps.at(-1).expected,
    ]);
  }
  for (const [fragment, want] of cases) {
    await loadAfresh(opened.page, `${pageUrl()}#${fragment}`);
    assert.deepEqual(await fieldTexts(opened.page), { ...opening, ...want }, fragment);
  }
  await assertNoProblems(opened);
  await opened.page.close();
});

test('a hostile fragment is shown as text, skipped or cut, and nothing else happens', async () => {
  const markup = '<img src=x onerror=alert(1)><script>alert(2)</script>';
  const fragment = [
    `frames=${encodeURIComponent(markup)}`,
    'fps=%E0%A4%A', // a broken escape
    'minutes=%FF%FE', // not UTF-8
    'volume=3&__proto__=1&constructor=2', // unknown keys
    'seconds', // no value
    'gain=+5', // a plus sign stays one
    'video=100&video=910', // the last one wins
    `audio_kbit=${'7'.repeat(100000)}`,
  ].join('&');
  await withPage(browser.context, `${pageUrl()}#${fragment}`, async (page) => {
    const texts = await fieldTexts(page);
    assert.equal(texts.frames, markup);
    assert.equal(texts.fps, '25');
    assert.equal(texts.gain, '+5');
    assert.equal(texts.video, '910');
    assert.equal(texts.audio_kbit, '7'.repeat(32767));
    assert.equal(
      await page.$$eval('img, script:not([type]), iframe', (e) => e.length),
      1,
      'only the page script',
    );
    // Beside the fit's notes on the figures, which name the texts not read whole.
    const elements = '*:not(#fit-notes > li)';
    assert.equal(
      await page.$$eval(elements, (e) => e.length),
      await (async () => {
        const plain = await openPage(browser.context);
        const count = await plain.page.$$eval(elements, (e) => e.length);
        await plain.page.close();
        return count;
      })(),
    );
  });
});

test('a hashchange applies the new fragment', async () => {
  await withPage(browser.context, async (page) => {
    await typeInto(page, 'frames', '90000');
    await page.evaluate(() => {
      location.hash = '#disk=650';
    });
    await page.waitForFunction(() => document.getElementById('video').value === '767');
    assert.deepEqual(await fieldTexts(page), {
      ...opening,
      video: '767',
      disk: '650',
      bytes: '681574400 Bytes',
    });
    const plan = Object.fromEntries(kFieldKeys.map((key) => [key, key === 'bytes' ? '1 Bytes' : '1']));
    await page.evaluate((hash) => {
      location.hash = hash;
    }, fragmentOf(plan));
    await page.waitForFunction(() => document.getElementById('bytes').textContent === '1 Bytes');
    assert.deepEqual(await fieldTexts(page), plan);
  });
});

// A link of 100,000 pairs (about a megabyte) would hold the page for seconds
// if each were applied: only the first 64 parts of a fragment are. Each fps
// pair gives its own text, so the last one applied shows which it was.
const manyPairs = (first) => `#${Array.from({ length: 100000 }, (_, i) => `fps=${first + i}`).join('&')}`;
const countChangesOf = (page, key) =>
  page.addInitScript((id) => {
    window.changes = 0;
    addEventListener(
      'input',
      (event) => {
        if (event.target.id === id) window.changes += 1;
      },
      true,
    );
  }, key);

test('a fragment of 100,000 pairs applies its first 64, on load and on a hashchange, and the page answers', async () => {
  const opened = await openPage(browser.context, `${pageUrl()}${manyPairs(1)}`, {
    beforeLoad: (page) => countChangesOf(page, 'fps'),
  });
  const { page } = opened;
  // The opening fill writes the frame rate once, then the 64 pairs.
  assert.equal(await page.evaluate(() => window.changes), 1 + 64);
  assert.equal(await page.inputValue('#fps'), '64');
  // It answers: back to 25 frames a second, the first example of docs/calculator.md.
  await typeInto(page, 'fps', '25');
  await typeInto(page, 'disk', '650');
  assert.deepEqual(await fieldTexts(page), {
    ...opening,
    video: '767',
    disk: '650',
    bytes: '681574400 Bytes',
  });

  await page.evaluate(() => {
    window.changes = 0;
  });
  await page.evaluate((hash) => {
    location.hash = hash;
  }, manyPairs(1001));
  await page.waitForFunction(() => document.getElementById('fps').value === '1064', undefined, {
    timeout: 30000,
  });
  assert.equal(await page.evaluate(() => window.changes), 1 + 64);
  await typeInto(page, 'fps', '25');
  await typeInto(page, 'disk', '650');
  assert.deepEqual(await fieldTexts(page), {
    ...opening,
    video: '767',
    disk: '650',
    bytes: '681574400 Bytes',
  });
  await assertNoProblems(opened);
  await page.close();
});
