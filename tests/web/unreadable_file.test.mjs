// A chosen file the page's worker may not read, as WebKit's worker of a
// page opened from a file may not (NotReadableError on every read of it),
// forced here in Chromium: the page reads the file's slices for the worker,
// so the video is read and made as anywhere else; where the page may not
// read it either, the message says what to do rather than blame the file.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import { fieldTexts, makeItFit, makeSources, openPage, assertNoProblems } from './fixture.mjs';

const kSources = [
  {
    name: 'clip.mp4',
    make: [
      ...['-f', 'lavfi', '-i', 'testsrc2=size=160x90:rate=25'],
      ...['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'],
      ...['-t', '2', '-c:v', 'libx264', '-preset', 'ultrafast', '-c:a', 'aac', '-shortest'],
    ],
  },
];

// Every read of a File, or of a slice of one, refused as WebKit refuses it.
function refuseFileReads() {
  const refusal = () => new DOMException('The file could not be read.', 'NotReadableError');
  const ofFile = new WeakSet();
  const isOfFile = (blob) => blob instanceof File || ofFile.has(blob);
  const slice = Blob.prototype.slice;
  Blob.prototype.slice = function (...args) {
    const part = slice.apply(this, args);
    if (isOfFile(this)) ofFile.add(part);
    return part;
  };
  for (const name of ['arrayBuffer', 'text', 'bytes']) {
    const read = Blob.prototype[name];
    if (!read) continue;
    Blob.prototype[name] = function (...args) {
      return isOfFile(this) ? Promise.reject(refusal()) : read.apply(this, args);
    };
  }
  const stream = Blob.prototype.stream;
  Blob.prototype.stream = function () {
    if (!isOfFile(this)) return stream.call(this);
    return new ReadableStream({ pull: (controller) => controller.error(refusal()) });
  };
}

// Before the page loads: its worker's script (the one object URL made of
// JavaScript) starts by refusing file reads, and where `page` is set, the
// page refuses them too.
const refusing = ({ page: alsoPage }) =>
  `const refuse = ${JSON.stringify(`(${refuseFileReads})();\n`)};` +
  'const objectUrl = URL.createObjectURL;' +
  'URL.createObjectURL = (blob) =>' +
  "  objectUrl(blob instanceof Blob && blob.type === 'text/javascript' ? new Blob([refuse, blob], { type: blob.type }) : blob);" +
  (alsoPage ? `(${refuseFileReads})();` : '');

let browser;
let scratch;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quorvel-unreadable-'));
  makeSources(scratch, kSources);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function open(refused) {
  return openPage(browser.context, undefined, {
    beforeLoad: refused ? (page) => page.addInitScript(refusing(refused)) : undefined,
  });
}

async function choose(page, name) {
  await page.setInputFiles('#fit-video', join(scratch, name));
  await page.waitForFunction(
    (chosen) =>
      document.getElementById('fit-input').value === chosen ||
      /Nothing changed/.test(document.getElementById('fit-video-message').textContent),
    name,
  );
}

const shown = (page) =>
  page.evaluate(() => ({
    message: document.getElementById('fit-video-message').textContent,
    source: [...document.querySelectorAll('#fit-source li')].map((item) => item.textContent),
  }));

test('a file the worker may not read is read through the page, as the worker reads it elsewhere, and made', async () => {
  const plain = await open(null);
  await choose(plain.page, 'clip.mp4');
  const expected = { texts: await fieldTexts(plain.page), shown: await shown(plain.page) };
  assert.equal(expected.shown.message, '');
  await assertNoProblems(plain);
  await plain.page.close();

  const opened = await open({ page: false });
  const { page } = opened;
  // The worker does refuse: a File read in it fails as in WebKit.
  await choose(page, 'clip.mp4');
  assert.deepEqual(await shown(page), expected.shown);
  assert.deepEqual(await fieldTexts(page), expected.texts);

  await page.fill('#fit-target', '200000 B');
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
  await makeItFit(page);
  assert.equal(await page.textContent('#fit-make-message'), '');
  assert.match(await page.textContent('#fit-made'), /^Made \S+ in /);
  await assertNoProblems(opened);
  await opened.page.close();
});

test('where the page may not read the file either, the message says what to do, not that the file is broken', async () => {
  const opened = await open({ page: true });
  await choose(opened.page, 'clip.mp4');
  assert.equal(
    (await shown(opened.page)).message,
    'This browser would not let the page read "clip.mp4" (The file could not be read.). Choose it again; ' +
      'where that fails, open the page from a web address or in another browser. Nothing changed.',
  );
  assert.equal(await opened.page.inputValue('#fit-input'), 'input.mkv', 'nothing changed');
  await assertNoProblems(opened);
  await opened.page.close();
});
