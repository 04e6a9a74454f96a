// The shared table of edit sequences, replayed in the page twice: typed key
// by key, and set as whole values with an input event, as autofill does.
// Both give the texts every other host gives, at each checkpoint of a row.
// Rows a window cannot type (a value holds no line feed and no raw byte) are
// left out of both.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import { assertNoProblems, fieldTexts, loadEditSequences, openPage, setValue, typeInto } from './fixture.mjs';

const { rows } = loadEditSequences();
const typeable = rows.filter((row) => row.typeable);
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

for (const [way, replace] of [
  ['typed key by key', typeInto],
  ['set with an input event', setValue],
]) {
  test(`the shared edit sequences, ${way}`, async () => {
    assert.ok(typeable.length > 0 && typeable.length < rows.length);
    const opened = await openPage(browser.context);
    for (const row of typeable) {
      await opened.reopen();
      for (const [index, { field, text, expected }] of row.steps.entries()) {
        await replace(opened.page, field, text);
        if (expected)
          assert.deepEqual(await fieldTexts(opened.page), expected, `${row.name} after set ${index + 1}`);
      }
    }
    await assertNoProblems(opened);
    await opened.page.close();
  });
}
