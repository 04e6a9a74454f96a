// The page on a desktop: what it is made of, the opening state in its first
// paint, the focus, typing, the keys a page leaves to the browser, and the
// dialog's geometry in dialog units.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { launchBrowser, pagePath, pageUrl } from '../../scripts/browser.mjs';
import {
  assertionsPagePath,
  assertNoProblems,
  fieldTexts,
  kEditKeys,
  loadEditSequences,
  makeItFit,
  makeSources,
  openPage,
  typeInto,
  withPage,
} from './fixture.mjs';

const { opening, rows } = loadEditSequences();
// The calculator's module as a page holds it: gzipped, in base64.
const moduleOf = (html) =>
  new WebAssembly.Module(
    gunzipSync(
      Buffer.from(/<script type="application\/gzip" id="module">([^<]*)<\/script>/.exec(html)[1], 'base64'),
    ),
  );
let browser;
// A short clip with sound, which the worker reads and encodes in seconds.
const scratch = mkdtempSync(join(tmpdir(), 'quorvel-page-'));
const kClip = { name: 'a clip.mp4', seconds: 2 };
before(async () => {
  browser = await launchBrowser();
  makeSources(scratch, [
    {
      name: kClip.name,
      make: [
        ...[
          '-f',
          'lavfi',
          '-i',
          'testsrc2=size=160x90:rate=25',
          '-f',
          'lavfi',
          '-i',
          'sine=sample_rate=48000',
        ],
        ...[
          '-t',
          String(kClip.seconds),
          '-c:v',
          'libx264',
          '-preset',
          'ultrafast',
          '-c:a',
          'aac',
          '-shortest',
        ],
      ],
    },
  ]);
});
after(async () => {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('the one file holds its style, script, data, module and media worker and names nothing outside itself', () => {
  const html = readFileSync(pagePath, 'utf8');
  assert.doesNotMatch(html, /\b(?:src|href)\s*=\s*["']?(?!data:)[a-z]+:/i, 'a reference to another resource');
  assert.doesNotMatch(html, /\sstyle\s*=/i, 'a style attribute, which the policy blocks');
  const scripts = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
  assert.equal(scripts.length, 4);
  // The data block in the head; the page's script first in the body, then
  // the module and the media worker's script, gzipped, which it starts later.
  assert.match(scripts[2][1], /type="application\/gzip" id="module"/);
  const module = moduleOf(html);
  // The module carries what runs; the dialog's table is in the data block.
  assert.deepEqual(
    WebAssembly.Module.exports(module).map((e) => e.name),
    [
      'memory',
      '_initialize',
      'quorvel_fill_opening_figures',
      'quorvel_field_changed',
      'quorvel_dialog_units_to_pixels',
      'quorvel_text_lengths',
      'quorvel_source_figures',
      'quorvel_attempt_figures',
      'quorvel_fit_section',
      'quorvel_source_rate',
      'quorvel_next_attempt',
      'quorvel_source_keeping',
      'quorvel_made_name',
    ],
  );
  // The fit section's texts come with its call, staged one after the other
  // with their lengths in a list of the module's, in the order the page data
  // carries from the C++ table, not through field ids of their own; the
  // call's one argument is the count of a chosen video's figures.
  const stubs = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module))
    (stubs[name] ||= {})[field] = () => 0;
  const { exports } = new WebAssembly.Instance(module, stubs);
  assert.equal(exports.quorvel_fit_section.length, 1);
  assert.match(scripts[0][1], /type="application\/json"/);
  const data = JSON.parse(scripts[0][2]);
  assert.equal(data.caption, 'Quorvel 0.99a for DivX by Dalvenor');
  assert.equal(data.controls.length, 28);
  assert.deepEqual(data.orders.sectionTexts, [
    'target',
    'container',
    'margin',
    'input',
    'output',
    'audio_codecs',
    'height',
    'audio',
  ]);
  // The media worker's script, which the page starts only once a video is
  // chosen, from its text, and which says whose code it holds, of the
  // version the package lock pins, as the page's small print and the
  // notices do.
  const library = JSON.parse(readFileSync(new URL('../../package-lock.json', import.meta.url), 'utf8'))
    .packages['node_modules/mediabunny'];
  assert.equal(library.license, 'MPL-2.0');
  assert.match(scripts[3][1], /type="application\/gzip" id="media-worker"/);
  const worker = gunzipSync(Buffer.from(scripts[3][2], 'base64')).toString('utf8');
  assert.ok(
    worker.startsWith(
      `/* mediabunny ${library.version}, MPL-2.0; source: https://github.com/Vanilagy/mediabunny */\n`,
    ),
  );
  assert.match(worker, /Copyright \(c\) 2026-present, Vanilagy and contributors/);
  assert.ok(
    html.includes(
      `<footer class="notice">\n<p>A chosen video is read in this page, on this device, by mediabunny ${library.version} (licence MPL-2.0; its source: https://github.com/Vanilagy/mediabunny).`,
    ),
  );
  const notices = readFileSync(new URL('../../THIRD-PARTY-NOTICES', import.meta.url), 'utf8');
  assert.ok(
    notices.includes(`uses of mediabunny ${library.version}, a media library`) &&
      notices.includes(`the npm package mediabunny ${library.version} `),
    'THIRD-PARTY-NOTICES names another version',
  );
  const [, script] = scripts; // none of the other three runs as it stands, so the policy names none
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)];
  assert.equal(styles.length, 1);
  const sha = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)[1];
  assert.equal(
    policy,
    `default-src 'none'; script-src ${sha(script[2])} 'wasm-unsafe-eval'; style-src ${sha(styles[0][1])}; img-src data:; worker-src blob:; media-src blob:`,
  );
  assert.match(html, /<html lang="en">/);
  assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1">/);
  assert.match(html, /<link rel="icon" type="image\/png" href="data:image\/png;base64,/);
});

test('the first paint shows the maker, before the calculator starts; then the opening figures, the frames field focused and all of it selected', async () => {
  // The first animation frame in which the page has content comes just before
  // its first contentful paint: whatever it sees is what that paint shows.
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) =>
      page.addInitScript(() => {
        requestAnimationFrame(function look() {
          if (!document.querySelector('main')) return requestAnimationFrame(look);
          const inView = (id) => {
            const element = document.getElementById(id);
            return element !== null && element.getBoundingClientRect().bottom <= innerHeight;
          };
          window.firstFrame = {
            title: document.querySelector('main h1').textContent,
            maker: ['fit-video', 'fit-target', 'fit-medium', 'fit-make'].filter(inView),
            calculatorFields: document.querySelectorAll('#dialog input').length,
            painted: performance.getEntriesByType('paint').length,
          };
        });
      }),
  });
  const { page } = opened;
  const firstFrame = await page.evaluate(() => window.firstFrame);
  assert.deepEqual(firstFrame, {
    title: 'Quorvel: make a video fit a size limit, here in this browser',
    maker: ['fit-video', 'fit-target', 'fit-medium', 'fit-make'],
    calculatorFields: 0,
    painted: 0,
  });
  assert.deepEqual(await fieldTexts(page), opening);
  const focus = await page.evaluate(() => {
    const field = document.activeElement;
    return { id: field.id, selection: [field.selectionStart, field.selectionEnd], scrolled: scrollY };
  });
  assert.deepEqual(focus, { id: 'frames', selection: [0, opening.frames.length], scrolled: 0 });
  assert.equal(await page.title(), 'Quorvel 0.99a for DivX by Dalvenor');
  assert.equal(await page.textContent('#calculator-title'), await page.title());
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
    const fields = await page.$$eval('#dialog input', (inputs) =>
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
    const labels = [
      'Number of frames:',
      'Frames / sec:',
      'Clip length (min):',
      'and (sec):',
      'Audio (kBYTE):',
      'Audio (kBIT):',
      'Video (kBIT):',
      'Gain (%):',
      'Diskspace (MB):',
    ];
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
    const controls = await page.$$eval(
      '#dialog fieldset, #dialog label, #dialog input, #dialog output, #dialog p',
      (elements) =>
        elements.map((e) => {
          const text =
            e.tagName === 'FIELDSET'
              ? e.querySelector('legend').textContent
              : e.tagName === 'INPUT'
                ? ''
                : e.textContent.split('\n')[0];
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
    assert.deepEqual(
      notes.slice(0, 2).map((lines) => lines >= 3),
      [true, true],
    );
    assert.equal(await page.$$eval('#dialog :is(button, [type=submit], form)', (e) => e.length), 0);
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
      order.push(
        await page.evaluate(() =>
          document.activeElement === document.body ? 'body' : document.activeElement.id,
        ),
      );
    }
    assert.deepEqual(order.slice(0, 9), kEditKeys);
    assert.notEqual(order[9], 'frames', 'the focus is trapped in the dialog');
    assert.ok(!kEditKeys.includes(order[9]), `Tab from the disk space went to ${order[9]}`);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'gain');
  });
});

// Worked by hand from the font's measures, as Windows converts dialog units:
// the horizontal base unit is the 52 letters' run, rounded, (+ 26) / 52; the
// vertical one the font's height; then x * base / 4 and y * base / 8, each
// value on its own, halves rounded up.
// - 13 px (the browser's default of 16 px): a run of 394.44 px, 394 px:
//   (394 + 26) / 52 = 8.08, base 8; 15 px high. The frames field, 77, 16,
//   48 x 12 units: 154, 30, 96 x 22.5 -> 23 px.
// - 26 px (the browser set to 32 px): a run of 788.88 px, 789 px:
//   815 / 52 = 15.67, base 15; 31 px high. The frames field: 288.75 -> 289,
//   62, 180 x 46.5 -> 47 px; the dialog, 251 x 241 units: 941.25 -> 941 x
//   933.88 -> 934 px.
const kGeometry = [
  {
    browserFont: 16,
    font: { size: '13px', letterRun: 394, height: 15 },
    dialog: [502, 452],
    frames: [154, 30, 96, 23],
    fps: [388, 30, 96, 23],
    framesLabel: [20, 30, 128, 23],
    disk: [154, 223, 96, 23],
    bytes: [260, 225, 216, 21],
    contact: [354, 424, 134, 15],
    kilo: [14, 384, 474, 23],
  },
  {
    browserFont: 32,
    font: { size: '26px', letterRun: 789, height: 31 },
    dialog: [941, 934],
    frames: [289, 62, 180, 47],
    fps: [728, 62, 180, 47],
    framesLabel: [38, 62, 240, 47],
    disk: [289, 461, 180, 47],
    bytes: [488, 465, 405, 43],
    contact: [664, 876, 251, 31],
    kilo: [26, 794, 889, 47],
  },
];

for (const want of kGeometry) {
  test(`at ${want.font.size} every control stands at its place in dialog units, as the desktop dialogs convert them`, async () => {
    const context = await browser.newContext({ viewport: { width: 1200, height: 1000 } });
    const opened = await openPage(context, undefined, {
      beforeLoad: async (page) => {
        const session = await context.newCDPSession(page);
        await session.send('Page.setFontSizes', { fontSizes: { standard: want.browserFont } });
      },
    });
    const layout = await opened.page.evaluate(() => {
      const dialog = document.getElementById('dialog');
      // The font's measures, taken as the page takes them, in one column.
      dialog.classList.remove('units');
      const probe = document.createElement('span');
      probe.className = 'probe';
      probe.textContent = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
      dialog.append(probe);
      const run = probe.getBoundingClientRect();
      probe.remove();
      dialog.classList.add('units');
      const origin = dialog.getBoundingClientRect();
      const place = (selector, index = 0) => {
        const r = document.querySelectorAll(selector)[index].getBoundingClientRect();
        return [r.left - origin.left, r.top - origin.top, r.width, r.height].map(Math.round);
      };
      return {
        font: {
          size: getComputedStyle(dialog).fontSize,
          letterRun: Math.round(run.width),
          height: Math.round(run.height),
        },
        family: getComputedStyle(dialog).fontFamily,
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
    assert.match(layout.family, /^"Liberation Sans", Arimo, Arial/);
    const { browserFont, ...placed } = want;
    assert.deepEqual(layout, { ...placed, family: layout.family });
    await assertNoProblems(opened);
    await context.close();
  });
}

test('on a window wider than the dialog, the dialog stands centred with its caption above it', async () => {
  await withPage(browser.context, async (page) => {
    for (const width of [700, 1201]) {
      await page.setViewportSize({ width, height: 700 });
      const { dialog, heading, window } = await page.evaluate(() => ({
        dialog: document.getElementById('dialog').getBoundingClientRect().toJSON(),
        heading: document.getElementById('calculator-title').getBoundingClientRect().toJSON(),
        window: document.documentElement.clientWidth,
      }));
      assert.ok(
        Math.abs(dialog.left - (window - dialog.right)) <= 1,
        `at ${width} px: ${dialog.left} px left, ${window - dialog.right} px right`,
      );
      assert.equal(heading.left, dialog.left, `at ${width} px the caption does not start above the dialog`);
    }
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

test("a write of the calculator raises the field's input event inside the change, even for an equal text", async () => {
  await withPage(browser.context, async (page) => {
    const events = await page.evaluate(() => {
      const seen = [];
      let depth = 0;
      document.addEventListener(
        'input',
        (event) => seen.push(`${event.target.id}${depth > 0 ? ' inside' : ''}`),
        true,
      );
      const frames = document.getElementById('frames');
      frames.addEventListener(
        'input',
        () => {
          depth += 1;
        },
        true,
      );
      frames.addEventListener('input', () => {
        depth -= 1;
      });
      frames.value = '150025'; // 6001 s: the seconds change, the minutes stay "100"
      frames.dispatchEvent(new Event('input', { bubbles: true }));
      return seen;
    });
    // The byte count is a label and raises none.
    assert.deepEqual(events, ['frames', 'minutes inside', 'seconds inside', 'disk inside']);
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.minutes, texts.seconds], ['100', '1']);
  });
});

// A module of nothing but function imports, written out byte by byte.
function moduleImporting(imports) {
  const unsigned = (n) => (n < 0x80 ? [n] : [(n & 0x7f) | 0x80, ...unsigned(n >>> 7)]); // LEB128
  const name = (text) => [...unsigned(text.length), ...Buffer.from(text, 'latin1')];
  const entries = imports.flatMap(([from, field]) => [...name(from), ...name(field), 0x00, 0x00]);
  const section = (id, bytes) => [id, ...unsigned(bytes.length), ...bytes];
  return Buffer.from([
    0x00,
    0x61,
    0x73,
    0x6d,
    0x01,
    0x00,
    0x00,
    0x00,
    ...section(1, [0x01, 0x60, 0x00, 0x00]), // one type: () -> ()
    ...section(2, [...unsigned(imports.length), ...entries]),
  ]);
}

test('the build writes a page only for a module that imports what the page gives, and names any other import', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvel-make-page-'));
  try {
    const makePage = (imports) => {
      const module = join(scratch, 'module.wasm');
      writeFileSync(module, moduleImporting(imports));
      writeFileSync(join(scratch, 'data.json'), '{"caption":"c"}');
      writeFileSync(join(scratch, 'icon.png'), 'icon');
      writeFileSync(join(scratch, 'worker.js'), 'self.onmessage = () => {};');
      writeFileSync(join(scratch, 'notice.json'), '{"name":"n","version":"1","license":"l","source":"s"}');
      const source = fileURLToPath(new URL('../../web/page/', import.meta.url));
      const args = [
        '--source',
        source,
        '--module',
        module,
        '--data',
        join(scratch, 'data.json'),
        '--icon',
        join(scratch, 'icon.png'),
        '--worker',
        join(scratch, 'worker.js'),
        '--worker-notice',
        join(scratch, 'notice.json'),
        '--out',
        join(scratch, 'page.html'),
      ];
      rmSync(join(scratch, 'page.html'), { force: true });
      const makePageScript = fileURLToPath(new URL('../../web/build/make-page.mjs', import.meta.url));
      const run = spawnSync(process.execPath, [makePageScript, ...args], { encoding: 'utf8' });
      return {
        status: run.status,
        stderr: run.stderr,
        written:
          run.status === 0 && readFileSync(join(scratch, 'page.html'), 'utf8').includes('<title>c</title>'),
      };
    };
    const given = [
      ['quorvel', 'field_text_stage'],
      ['wasi_snapshot_preview1', 'fd_write'],
      ['wasi_snapshot_preview1', 'fd_seek'],
      ['wasi_snapshot_preview1', 'fd_close'],
    ];
    assert.deepEqual(makePage(given), { status: 0, stderr: '', written: true });
    const refused = makePage([...given, ['wasi_snapshot_preview1', 'path_open'], ['env', 'fd_write']]);
    assert.equal(refused.status, 1);
    assert.equal(refused.written, false);
    assert.match(
      refused.stderr,
      /^make-page: .* imports what the page does not provide: wasi_snapshot_preview1\.path_open \(function\), env\.fd_write \(function\)\n$/,
    );
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('a module built with its assertions imports from WASI, and its page starts and recalculates', async () => {
  const wasi = WebAssembly.Module.imports(moduleOf(readFileSync(assertionsPagePath, 'utf8'))).filter(
    (i) => i.module === 'wasi_snapshot_preview1',
  );
  assert.ok(
    wasi.some((i) => i.name === 'fd_write'),
    'the module imports no fd_write: the test shows nothing',
  );
  await withPage(browser.context, pageUrl(assertionsPagePath), async (page) => {
    assert.deepEqual(await fieldTexts(page), opening);
    assert.equal(await page.textContent('#failure'), '');
    await typeInto(page, 'disk', '650');
    const texts = await fieldTexts(page);
    assert.deepEqual([texts.video, texts.bytes], ['767', '681574400 Bytes']);
  });
});

test('on a desktop the maker comes first, then the calculator under its heading, then the commands, open', async () => {
  await withPage(browser.context, async (page) => {
    const parts = await page.$$eval('main > :is(section, details)', (elements) =>
      elements.map((e) => ({ id: e.id, open: e.tagName === 'DETAILS' ? e.open : null })),
    );
    assert.deepEqual(parts, [
      { id: 'fit', open: null },
      { id: 'calculator', open: null },
      { id: 'fit-commands', open: true },
    ]);
    assert.equal(await page.textContent('#fit-commands summary'), 'Commands for ffmpeg');
  });
});

test('a video dropped anywhere on the page is read as if chosen', async () => {
  const bytes = [...readFileSync(join(scratch, kClip.name))];
  await withPage(browser.context, async (page) => {
    const dropped = await page.evaluate(
      ([name, data]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], name, { type: 'video/mp4' }));
        // On the calculator, far from the chooser.
        const target = document.getElementById('dialog');
        const over = new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true });
        target.dispatchEvent(over);
        const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
        target.dispatchEvent(drop);
        return { overTaken: over.defaultPrevented, dropTaken: drop.defaultPrevented };
      },
      [kClip.name, bytes],
    );
    assert.deepEqual(dropped, { overTaken: true, dropTaken: true });
    await page.waitForFunction((name) => document.getElementById('fit-input').value === name, kClip.name);
    assert.equal(await page.$eval('#fit-video', (input) => input.files[0].name), kClip.name);
    assert.equal(
      await page.textContent('#fit-source-title'),
      `In "${kClip.name}", ${bytes.length.toLocaleString('en-US')} bytes`,
    );
    assert.ok(await page.isVisible('#fit-source'));
  });
});

test('text dragged over the page is left to the browser', async () => {
  await withPage(browser.context, async (page) => {
    const taken = await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', '700 MB');
      const over = new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true });
      document.getElementById('fit-target').dispatchEvent(over);
      return over.defaultPrevented;
    });
    assert.equal(taken, false);
  });
});

// navigator.canShare and share stand in for a phone's, which this browser
// has not; the call's files are kept to look at.
const shareLikeAPhone = (page) =>
  page.addInitScript(() => {
    window.shared = [];
    navigator.canShare = ({ files }) => files.length === 1 && files[0] instanceof File;
    navigator.share = async ({ files }) => {
      window.shared.push(...files.map((file) => ({ name: file.name, size: file.size, type: file.type })));
    };
  });

async function makeTheClip(page) {
  await page.fill('#fit-target', '300000 B');
  await page.setInputFiles('#fit-video', join(scratch, kClip.name));
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled, undefined, {
    timeout: 60000,
  });
  await makeItFit(page);
  assert.equal(await page.textContent('#fit-make-message'), '');
}

test('the file made plays in the preview beside its Save link, and Share hands it to the share sheet', async () => {
  const opened = await openPage(browser.context, undefined, { beforeLoad: shareLikeAPhone });
  const { page } = opened;
  await makeTheClip(page);
  const preview = () =>
    page.$eval('#fit-preview', async (video) => {
      // Without a file it would wait for ever.
      if (video.src && video.readyState < HTMLMediaElement.HAVE_METADATA)
        await new Promise((done) => {
          for (const event of ['loadedmetadata', 'error'])
            video.addEventListener(event, done, { once: true });
        });
      video.muted = true;
      await video.play();
      return { src: video.src, controls: video.controls, duration: video.duration, error: video.error };
    });
  const shown = await preview();
  const save = await page.$eval('#fit-save', (link) => ({ href: link.href, name: link.download }));
  assert.equal(shown.src, save.href, 'the preview plays another file than the one saved');
  assert.match(shown.src, /^blob:/);
  assert.equal(shown.controls, true);
  assert.equal(shown.error, null);
  assert.ok(Math.abs(shown.duration - kClip.seconds) < 0.2, `a preview of ${shown.duration} s`);
  await page.waitForFunction(() => !document.getElementById('fit-preview').paused);
  assert.ok(await page.isVisible('#fit-save'));
  await page.click('#fit-share');
  const shared = await page.evaluate(() => window.shared);
  assert.equal(shared.length, 1);
  assert.equal(shared[0].name, save.name);
  assert.ok(shared[0].size > 0 && shared[0].size <= 300000, `${shared[0].size} bytes shared`);
  // Made again, the first file's URL is let go.
  await page.click('#fit-make');
  await page.waitForFunction(
    (first) => {
      const { src } = document.getElementById('fit-preview');
      return src.startsWith('blob:') && src !== first;
    },
    shown.src,
    { timeout: 120000 },
  );
  // A URL plays only while it is not revoked (the policy lets the page
  // read a blob: URL as media only).
  const plays = (url) =>
    page.evaluate(
      (src) =>
        new Promise((done) => {
          const video = document.createElement('video');
          video.addEventListener('loadedmetadata', () => done(true));
          video.addEventListener('error', () => done(false));
          video.src = src;
        }),
      url,
    );
  assert.equal(await plays(await page.$eval('#fit-preview', (video) => video.src)), true);
  assert.equal(await plays(shown.src), false, "the first file's object URL is still readable");
  // The browser says so of the revoked one, and of nothing else.
  assert.deepEqual(
    opened.problems().filter((problem) => !problem.includes(shown.src)),
    [],
  );
  await page.close();
});

test('where the browser shares no files there is no Share button', async () => {
  await withPage(browser.context, async (page) => {
    await page.evaluate(() => {
      navigator.canShare = () => false;
    });
    await makeTheClip(page);
    assert.ok(await page.isVisible('#fit-preview'));
    assert.equal(await page.isVisible('#fit-share'), false);
  });
});

test("the target's refusal stands beside it and describes it; a disabled Make it fit looks disabled and says why beside it", async () => {
  await withPage(browser.context, async (page) => {
    const described = () =>
      page.$eval('#fit-target', (target) =>
        target
          .getAttribute('aria-describedby')
          .split(' ')
          .map((id) => document.getElementById(id))
          .filter((element) => element && element.textContent !== '' && !element.hidden)
          .map((element) => element.textContent),
      );
    assert.deepEqual(await described(), []);
    await typeInto(page, 'fit-target', '700 MB!');
    const [refusal, ...others] = await described();
    assert.match(refusal, /^Target: "700 MB!" is not a size above 0/);
    assert.deepEqual(others, []);
    const beside = await page.evaluate(() => {
      const field = document.getElementById('fit-target').getBoundingClientRect();
      const error = document.getElementById('fit-target-error').getBoundingClientRect();
      return error.top >= field.bottom && error.top - field.bottom < 10 && error.left === field.left;
    });
    assert.ok(beside, 'the refusal is not right under the field');
    await typeInto(page, 'fit-target', '');
    assert.deepEqual(await described(), []);

    const look = () =>
      page.evaluate(() => {
        const button = document.getElementById('fit-make');
        const note = document.getElementById('fit-make-note');
        const [b, n] = [button, note].map((e) => e.getBoundingClientRect());
        const style = getComputedStyle(button);
        return {
          disabled: button.disabled,
          style: [style.borderStyle, style.fontWeight],
          note: note.hidden ? '' : note.textContent,
          beside: n.left >= b.right && n.top < b.bottom && n.bottom > b.top,
        };
      });
    const disabled = await look();
    assert.deepEqual(disabled, {
      disabled: true,
      style: disabled.style,
      note: 'Choose a video to make the file here, in this browser.',
      beside: true,
    });
    await page.setInputFiles('#fit-video', join(scratch, kClip.name));
    await page.fill('#fit-target', '300000 B');
    await page.waitForFunction(() => !document.getElementById('fit-make').disabled, undefined, {
      timeout: 60000,
    });
    const enabled = await look();
    assert.equal(enabled.note, '');
    assert.notDeepEqual(enabled.style, disabled.style, 'the disabled button looks as the enabled one');
  });
});

test('how a target was read stands under the field and describes it, where that is not plain', async () => {
  await withPage(browser.context, async (page) => {
    const shown = () =>
      page.evaluate(() => {
        const target = document.getElementById('fit-target');
        const note = document.getElementById('fit-target-note');
        const [field, line] = [target, note].map((e) => e.getBoundingClientRect());
        return {
          note: note.hidden ? '' : note.textContent,
          describes: target.getAttribute('aria-describedby').split(' ').includes(note.id),
          under: line.top >= field.bottom && line.left === field.left,
        };
      });
    for (const [typed, note] of [
      ['700', /^700 read as 700 MB as the calculator counts them: 734,003,200 bytes/],
      ['1,5 MB', /^1,5 MB read as 1\.5 MB: 1,500,000 bytes$/],
      ['8 MB', /^$/],
    ]) {
      await typeInto(page, 'fit-target', typed);
      const { note: text, describes, under } = await shown();
      assert.match(text, note, typed);
      assert.ok(describes, typed);
      if (text !== '') assert.ok(under, `${typed}: the note is not under the field`);
    }
  });
});
