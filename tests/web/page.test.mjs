// The page on a desktop: what it is made of, the opening state in its first
// paint, the focus, typing, the keys a page leaves to the browser, and the
// dialog's geometry in dialog units.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { launchBrowser, pagePath } from './browser.mjs';
import { assertNoProblems, fieldTexts, kEditKeys, loadEditSequences, openPage, withPage } from './fixture.mjs';

const { opening, rows } = loadEditSequences();
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

test('the one file holds its style, script and module and names nothing outside itself', () => {
  const html = readFileSync(pagePath, 'utf8');
  assert.doesNotMatch(html, /\b(?:src|href)\s*=\s*["']?(?!data:)[a-z]+:/i, 'a reference to another resource');
  assert.doesNotMatch(html, /\sstyle\s*=/i, 'a style attribute, which the policy blocks');
  const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
  assert.equal(scripts.length, 2);
  assert.match(scripts[0][1], /type="application\/octet-stream"/);
  assert.match(Buffer.from(scripts[0][2], 'base64').subarray(0, 4).toString('latin1'), /^\0asm$/);
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)];
  assert.equal(styles.length, 1);
  const sha = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)[1];
  assert.equal(
    policy,
    `default-src 'none'; script-src ${sha(scripts[1][2])} 'wasm-unsafe-eval'; style-src ${sha(styles[0][1])}; img-src data:`,
  );
  assert.match(html, /<html lang="en">/);
  assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1">/);
  assert.match(html, /<link rel="icon" type="image\/png" href="data:image\/png;base64,/);
});

test('the first paint shows the opening figures, with the frames field focused and all of it selected', async () => {
  // The first animation frame in which the page has content comes just before
  // its first contentful paint: whatever it sees is what that paint shows.
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) =>
      page.addInitScript(() => {
        requestAnimationFrame(function look() {
          if (!document.querySelector('main')) return requestAnimationFrame(look);
          const field = document.activeElement;
          window.firstFrame = {
            texts: [...document.querySelectorAll('input, output')].map((e) => [e.id, e.value]),
            focus: field && field.id,
            selection: field && [field.selectionStart, field.selectionEnd],
            painted: performance.getEntriesByType('paint').length,
          };
        });
      }),
  });
  const { page } = opened;
  const firstFrame = await page.evaluate(() => window.firstFrame);
  assert.equal(firstFrame.painted, 0, 'painted before the first frame');
  assert.deepEqual(Object.fromEntries(firstFrame.texts), opening);
  assert.equal(firstFrame.focus, 'frames');
  assert.deepEqual(firstFrame.selection, [0, opening.frames.length]);
  assert.equal(await page.title(), 'Quorvel 0.99a for DivX by Dalvenor');
  assert.equal(await page.textContent('main h1'), await page.title());
  await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
  await assertNoProblems(opened);
  await page.close();
});

// The shared row's sets are the texts after each key: typed one key after
// another over the frames text selected at opening, each checkpoint shows.
test('"90000" typed over the selected frames field gives the shared row at every key', async () => {
  const row = rows.find((r) => r.name === 'frames_typed_key_by_key');
  assert.ok(row, 'the shared table has no row frames_typed_key_by_key');
  await withPage(browser.context, async (page) => {
    let typed = '';
    for (const [index, { field, text, expected }] of row.steps.entries()) {
      assert.equal(field, 'frames');
      assert.ok(text.startsWith(typed), `set ${index + 1} does not extend "${typed}"`);
      await page.keyboard.type(text.slice(typed.length));
      typed = text;
      if (expected) assert.deepEqual(await fieldTexts(page), expected, `after "${text}"`);
    }
  });
});

test('every field is a plain text field named by its label, with the desktop length limit', async () => {
  await withPage(browser.context, async (page) => {
    const fields = await page.$$eval('input', (inputs) =>
      inputs.map((input) => ({
        id: input.id,
        type: input.getAttribute('type'),
        inputmode: input.getAttribute('inputmode'),
        maxlength: input.getAttribute('maxlength'),
        autocomplete: input.getAttribute('autocomplete'),
        spellcheck: input.getAttribute('spellcheck'),
        autocapitalize: input.getAttribute('autocapitalize'),
        autocorrect: input.getAttribute('autocorrect'),
        label: [...input.labels].map((label) => label.textContent),
      })),
    );
    const labels = ['Number of frames:', 'Frames / sec:', 'Clip length (min):', 'and (sec):', 'Audio (kBYTE):', 'Audio (kBIT):', 'Video (kBIT):', 'Gain (%):', 'Diskspace (MB):'];
    assert.deepEqual(
      fields,
      kEditKeys.map((id, i) => ({
        id,
        type: 'text',
        inputmode: null,
        maxlength: '32767',
        autocomplete: 'off',
        spellcheck: 'false',
        autocapitalize: 'off',
        autocorrect: 'off',
        label: [labels[i]],
      })),
    );
    // A megabyte pasted is cut at the limit, and recalculates exactly.
    await page.focus('#frames');
    await page.evaluate(() => document.getElementById('frames').select());
    await page.keyboard.insertText('1'.repeat(1 << 20));
    const frames = await page.inputValue('#frames');
    assert.equal(frames, '1'.repeat(32767));
    // 32767 ones wrap at 32 bits to -954437177 frames: -38177487 s at 25/s.
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.minutes, texts.seconds], ['-636291', '-27']);
  });
});

test('the controls of the template, in its order, with the Exit button left out', async () => {
  await withPage(browser.context, async (page) => {
    const controls = await page.$$eval('#dialog fieldset, #dialog label, #dialog input, #dialog output, #dialog p', (elements) =>
      elements.map((e) => {
        const text = e.tagName === 'FIELDSET' ? e.querySelector('legend').textContent : e.tagName === 'INPUT' ? '' : e.textContent.split('\n')[0];
        return `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''} ${text}`.trim();
      }),
    );
    assert.deepEqual(controls, [
      'fieldset Time/Duration',
      'label Number of frames:',
      'input#frames',
      'label Frames / sec:',
      'input#fps',
      'label Clip length (min):',
      'input#minutes',
      'label and (sec):',
      'input#seconds',
      'fieldset Audio-Bitrate (the Codecs mostly give kBYTE !)',
      'label Audio (kBYTE):',
      'input#audio_kbyte',
      'label Audio (kBIT):',
      'input#audio_kbit',
      'fieldset Video-Bitrate',
      'label Video (kBIT):',
      'input#video',
      'label Gain (%):',
      'input#gain',
      'fieldset Filesize of converted clip',
      'label Diskspace (MB):',
      'input#disk',
      'output#bytes 791040000 Bytes',
      'p Enter the known values and let this little tool do the rest.',
      'p Take care when setting the audio-bitrate. Mostly the Codecs state kB/sec,',
      'p Please note also: k (kilo) is ALWAYS 1024 here !!',
      'p Contact Dalvenor',
    ]);
    // The notes keep their line breaks.
    const notes = await page.$$eval('#dialog p.note', (ps) => ps.map((p) => p.innerText.split('\n').length));
    assert.deepEqual(notes.slice(0, 2).map((lines) => lines >= 3), [true, true]);
    assert.equal(await page.$$eval('button, [type=submit], form', (e) => e.length), 0);
  });
});

test('Tab walks the nine fields in template order and then leaves the page; Enter and Escape change nothing', async () => {
  await withPage(browser.context, async (page) => {
    const url = page.url();
    for (const key of ['Enter', 'Escape']) await page.keyboard.press(key);
    assert.deepEqual(await fieldTexts(page), opening);
    assert.equal(page.url(), url);
    const order = [await page.evaluate(() => document.activeElement.id)];
    for (let i = 0; i < 9; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => (document.activeElement === document.body ? 'body' : document.activeElement.id)));
    }
    assert.deepEqual(order.slice(0, 9), kEditKeys);
    assert.notEqual(order[9], 'frames', 'the focus is trapped in the dialog');
    assert.ok(!kEditKeys.includes(order[9]), `Tab from the disk space went to ${order[9]}`);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'gain');
  });
});

test('every control stands at its place in dialog units of the page font, as the Qt host converts them', async () => {
  await withPage(browser.context, async (page) => {
    await page.setViewportSize({ width: 1000, height: 800 });
    const layout = await page.evaluate(() => {
      const dialog = document.getElementById('dialog');
      const canvas = document.createElement('canvas').getContext('2d');
      canvas.font = getComputedStyle(dialog).font;
      const metrics = canvas.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
      const origin = dialog.getBoundingClientRect();
      const place = (selector, index = 0) => {
        const r = document.querySelectorAll(selector)[index].getBoundingClientRect();
        return [r.left - origin.left, r.top - origin.top, r.width, r.height].map(Math.round);
      };
      return {
        font: getComputedStyle(dialog).fontSize,
        family: getComputedStyle(dialog).fontFamily,
        width: metrics.width,
        height: metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent,
        dialog: [origin.width, origin.height].map(Math.round),
        frames: place('#frames'),
        fps: place('#fps'),
        framesLabel: place('label[for=frames]'),
        disk: place('#disk'),
        bytes: place('#bytes'),
        contact: place('p.contact'),
        kilo: place('p.note', 2),
      };
    });
    assert.equal(layout.font, '13px');
    assert.match(layout.family, /^"Liberation Sans", Arimo, Arial/);
    const baseX = Math.floor((Math.round(layout.width) + 26) / 52);
    const baseY = Math.round(layout.height);
    const rect = (x, y, w, h) => [Math.floor((x * baseX + 2) / 4), Math.floor((y * baseY + 4) / 8), Math.floor((w * baseX + 2) / 4), Math.floor((h * baseY + 4) / 8)];
    assert.deepEqual(layout.dialog, rect(0, 0, 251, 241).slice(2));
    assert.deepEqual(layout.frames, rect(77, 16, 48, 12));
    assert.deepEqual(layout.fps, rect(194, 16, 48, 12));
    assert.deepEqual(layout.framesLabel, rect(10, 16, 64, 12));
    assert.deepEqual(layout.disk, rect(77, 119, 48, 12));
    assert.deepEqual(layout.bytes, rect(130, 120, 108, 11));
    assert.deepEqual(layout.contact, rect(177, 226, 67, 8));
    assert.deepEqual(layout.kilo, rect(7, 205, 237, 12));
  });
});

test('without script the page says what it needs', async () => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  await withPage(context, async (page) => {
    assert.equal(await page.textContent('main h1'), 'Quorvel 0.99a for DivX by Dalvenor');
    assert.match(await page.textContent('main p'), /needs JavaScript/);
    assert.ok(await page.isVisible('main p'));
  });
  await context.close();
});

test('without WebAssembly the page says what it needs', async () => {
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) => page.addInitScript(() => delete globalThis.WebAssembly),
  });
  const { page } = opened;
  assert.match(await page.textContent('#failure'), /needs WebAssembly/);
  assert.equal(await page.$$eval('input', (inputs) => inputs.length), 0);
  await assertNoProblems(opened);
  await page.close();
});

test('a write of the calculator raises the field\'s input event inside the change, even for an equal text', async () => {
  await withPage(browser.context, async (page) => {
    const events = await page.evaluate(() => {
      const seen = [];
      let depth = 0;
      document.addEventListener('input', (event) => seen.push(`${event.target.id}${depth > 0 ? ' inside' : ''}`), true);
      const frames = document.getElementById('frames');
      frames.addEventListener('input', () => {
        depth += 1;
      }, true);
      frames.addEventListener('input', () => {
        depth -= 1;
      });
      frames.value = '150025';  // 6001 s: the seconds change, the minutes stay "100"
      frames.dispatchEvent(new Event('input', { bubbles: true }));
      return seen;
    });
    // The byte count is a label and raises none.
    assert.deepEqual(events, ['frames', 'minutes inside', 'seconds inside', 'disk inside']);
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.minutes, texts.seconds], ['100', '1']);
  });
});
