// A trap inside the module leaves the page working: on a test build whose
// module has one megabyte of memory, a text longer than that runs the
// module out of memory as it reads the field. The page shows the failure
// message of the desktop dialogs, starts the module afresh, and the next
// edit recalculates as usual from the figures in the fields.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, pageUrl } from '../../scripts/browser.mjs';
import {
  fieldTexts,
  loadEditSequences,
  setValue,
  smallMemoryPagePath,
  typeInto,
  withPage,
} from './fixture.mjs';

const kFailureText = 'Der Vorgang wurde abgebrochen: zu wenig Arbeitsspeicher oder ein interner Fehler.';
const { opening } = loadEditSequences();
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

test('a call that traps shows the failure message, and the next edit recalculates', async () => {
  await withPage(browser.context, pageUrl(smallMemoryPagePath), async (page) => {
    assert.deepEqual(await fieldTexts(page), opening);
    assert.equal(await page.textContent('#failure'), '');

    const huge = '4'.repeat(2 << 20);
    await setValue(page, 'gain', huge);
    assert.equal(await page.textContent('#failure'), kFailureText);
    assert.ok(await page.isVisible('#failure'));
    assert.equal(await page.getAttribute('#failure', 'role'), 'alert');
    assert.equal(await page.getAttribute('#failure', 'lang'), 'de');
    // The failed call wrote nothing.
    assert.deepEqual(await fieldTexts(page), { ...opening, gain: huge });

    // The same text again: it traps again, and the page still stands.
    await setValue(page, 'gain', huge + '4');
    assert.equal(await page.textContent('#failure'), kFailureText);

    await typeInto(page, 'gain', '30');
    assert.equal(await page.textContent('#failure'), '');
    assert.deepEqual(await fieldTexts(page), {
      ...opening,
      gain: '30',
      disk: '554.44',
      bytes: '581376000 Bytes',
    });
    await typeInto(page, 'frames', '90000');
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.minutes, texts.seconds], ['60', '0']);
  });
});

test('the shipped module takes the same text without trapping', async () => {
  await withPage(browser.context, async (page) => {
    await setValue(page, 'gain', '4'.repeat(2 << 20));
    assert.equal(await page.textContent('#failure'), '');
  });
});
