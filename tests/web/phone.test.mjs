// The page on a phone: one column, the groups stacked in template order,
// each label beside its field, rows a finger high, the fields' text large
// enough that the phone does not zoom into it, each note one paragraph,
// nothing wider than the screen, pinch-zoom left to the user.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { launchBrowser, pagePath, phoneScreen } from '../../scripts/browser.mjs';
import {
  assertNoProblems,
  fieldTexts,
  kEditKeys,
  loadEditSequences,
  openPage,
  typeInto,
  withPage,
} from './fixture.mjs';

const { opening } = loadEditSequences();
let browser;
let phone;
before(async () => {
  browser = await launchBrowser();
  phone = await browser.newContext(phoneScreen);
});
after(() => browser.close());

// The upload limits, as the page data carries them.
const { uploadLimits } = JSON.parse(
  /<script type="application\/json" id="page-data">([^<]*)<\/script>/.exec(readFileSync(pagePath, 'utf8'))[1],
).fit;

test('one column that fits the screen, with every field beside its label and at least 44 px high', async () => {
  await withPage(phone, async (page) => {
    const layout = await page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height };
      };
      return {
        viewport: innerWidth,
        scrollWidth: document.documentElement.scrollWidth,
        columns: document.getElementById('dialog').classList.contains('units'),
        fields: [...document.querySelectorAll('#dialog input')].map((input) => ({
          id: input.id,
          field: box(input),
          label: box(input.labels[0]),
        })),
        groups: [...document.querySelectorAll('fieldset')].map(box),
        notes: [...document.querySelectorAll('p.note, p.contact')].map(box),
        bytes: box(document.getElementById('bytes')),
        disk: box(document.getElementById('disk')),
      };
    });
    assert.equal(layout.viewport, 390);
    assert.ok(layout.scrollWidth <= layout.viewport, `scrolls sideways: ${layout.scrollWidth} px wide`);
    assert.equal(layout.columns, false);
    assert.deepEqual(
      layout.fields.map((f) => f.id),
      kEditKeys,
    );
    let previousBottom = -Infinity;
    for (const { id, field, label } of layout.fields) {
      assert.ok(field.left >= 0 && field.right <= layout.viewport, `${id} outside the screen`);
      assert.ok(label.left >= 0 && label.right <= field.left, `${id}: its label is not left of it`);
      assert.ok(Math.abs(label.top - field.top) < 1, `${id}: its label is not beside it`);
      assert.ok(field.height >= 44 && label.height >= 44, `${id}: a row of ${field.height} px`);
      assert.ok(field.top >= previousBottom, `${id} is not below the field before it`);
      previousBottom = field.bottom;
    }
    assert.ok(
      layout.bytes.top >= layout.disk.bottom && layout.bytes.height >= 44,
      'the byte count is not a row after the disk space',
    );
    for (let i = 1; i < layout.groups.length; ++i)
      assert.ok(layout.groups[i].top >= layout.groups[i - 1].bottom);
    const lastGroup = layout.groups.at(-1);
    for (const note of layout.notes) {
      assert.ok(note.top >= lastGroup.bottom, 'a note above the fields');
      assert.ok(note.right <= layout.viewport);
    }
    assert.deepEqual(await fieldTexts(page), opening);
    const viewport = await page.getAttribute('meta[name=viewport]', 'content');
    assert.doesNotMatch(viewport, /user-scalable|maximum-scale/);
  });
});

test("in one column the fields' text is at least 16 px, and each note flows as one paragraph of the same words", async () => {
  for (const browserFont of [16, 12]) {
    const opened = await openPage(phone, undefined, {
      beforeLoad: async (page) => {
        const session = await phone.newCDPSession(page);
        await session.send('Page.setFontSizes', { fontSizes: { standard: browserFont } });
      },
    });
    const { page } = opened;
    const sizes = await page.$$eval('#dialog input, .fit :is(input[type=text], select)', (inputs) =>
      inputs.map((input) => [input.id, parseFloat(getComputedStyle(input).fontSize)]),
    );
    assert.equal(sizes.length, 9 + 9); // the section's Height, "Made here as" and "Sound" among them, hidden until a video is read
    for (const [id, size] of sizes)
      assert.ok(size >= 16, `${id}: a text of ${size} px with the browser at ${browserFont} px`);
    // innerText shows the lines as laid out: a hard break that still breaks
    // the line comes out as a line feed.
    const notes = await page.$$eval('#dialog p', (ps) =>
      ps.map((p) => ({ source: p.textContent, shown: p.innerText })),
    );
    for (const note of notes) assert.equal(note.shown, note.source.replace(/\n/g, ' '));
    assert.ok(
      notes.some((note) => note.source.includes('\n')),
      'no note with a hard break: the test shows nothing',
    );
    await assertNoProblems(opened);
    await page.close();
  }
});

test('typing on the phone recalculates as on the desktop', async () => {
  await withPage(phone, async (page) => {
    await page.tap('#disk');
    await typeInto(page, 'disk', '650');
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.video, texts.bytes], ['767', '681574400 Bytes']);
  });
});

// The switch follows a media query, whose change the browser reports with its
// next rendering step, not within the resize itself: wait for it.
const showsColumns = (page, columns) =>
  page.waitForFunction(
    (wanted) => document.getElementById('dialog').classList.contains('units') === wanted,
    columns,
    { timeout: 10000 },
  );

test('a window narrowed below the dialog switches to one column, and back', async () => {
  await withPage(browser.context, async (page) => {
    await page.setViewportSize({ width: 1000, height: 700 });
    await showsColumns(page, true);
    await page.setViewportSize({ width: 400, height: 700 });
    await showsColumns(page, false);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth));
    await page.setViewportSize({ width: 1000, height: 700 });
    await showsColumns(page, true);
  });
});

test('on the phone the first screen, unscrolled, holds the chooser, the Target with its upload limits, and Make it fit; the commands are folded', async () => {
  assert.ok(uploadLimits.length >= 4, `${uploadLimits.length} upload limits`);
  await withPage(phone, async (page) => {
    const screen = await page.evaluate(() => {
      const inView = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
      };
      return {
        size: [innerWidth, innerHeight],
        scrolled: scrollY,
        inView: ['fit-video', 'fit-target', 'fit-medium', 'fit-make'].filter(inView),
        uploadLimits: [
          ...document.querySelectorAll('#fit-medium optgroup[label="Upload limits"] option'),
        ].map((option) => [option.value, option.textContent]),
        discs: document.querySelectorAll('#fit-medium optgroup[label="Discs"] option').length,
        commandsOpen: document.getElementById('fit-commands').open,
      };
    });
    assert.deepEqual(screen, {
      size: [390, 844],
      scrolled: 0,
      inView: ['fit-video', 'fit-target', 'fit-medium', 'fit-make'],
      uploadLimits: uploadLimits.map((row) => [row.target, `${row.label}: ${row.limit}`]),
      discs: screen.discs,
      commandsOpen: false,
    });
    assert.ok(screen.discs > 0, 'the discs are no longer offered');
    await page.selectOption('#fit-medium', uploadLimits[1].target);
    assert.equal(await page.inputValue('#fit-target'), uploadLimits[1].target);
    // Opened, the commands show their container.
    await page.tap('#fit-commands summary');
    assert.ok(await page.isVisible('#fit-container'));
  });
});
