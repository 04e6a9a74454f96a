// "Make it fit" for a target above what the page holds in memory (1 GiB),
// in Chromium: the file is asked for in the click (showSaveFilePicker) and
// each attempt streams into a writable of it, which is closed only where
// the attempt fits and aborted otherwise, so the chosen file holds a whole
// file that fits or what it held before. The picker is stood in for by one
// whose writables keep their bytes apart until close(), as the browser's
// swap files do, and log every call. Without a picker, what counts is the
// planned file's size (make_it_fit.test.mjs).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import { makeSources, withPage } from './fixture.mjs';

const sine = ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'];
const kSources = [
  {
    name: 'clip.webm',
    make: [
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=160x90:rate=30',
      ...sine,
      '-t',
      '3',
      '-c:v',
      'libvpx-vp9',
      '-deadline',
      'realtime',
      '-cpu-used',
      '8',
      '-b:v',
      '1M',
      '-c:a',
      'libopus',
      '-b:a',
      '96k',
      '-shortest',
    ],
  },
  // Long enough to be canceled midway.
  {
    name: 'long noisy.mp4',
    make: [
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=160x90:rate=25,noise=alls=40:allf=t',
      '-t',
      '16',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '4',
    ],
  },
];
const kTarget = '1100 MiB';
const kTargetBytes = 1100 * 2 ** 20;

let browser;
let scratch;
const path = (name) => join(scratch, name);
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quorvel-write-to-file-'));
  makeSources(scratch, kSources);
  copyFileSync(path('clip.webm'), path('picked clip.webm'));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// What the chosen file held before.
const kHeld = 'what the file held\n';

// The stand-in picker, before the page's script runs: window.chosenFile
// holds its log (['pick', name], ['open', n], ['write', n, position,
// length], ['close', n, size], ['abort', n]) and the file's bytes, kHeld
// until a close() replaces them; its getFile() gives chosenFile.readFile
// where a test sets it. refuse: the user closes the picker; failWrites:
// every write fails, as on a full disk.
function standInPicker(page, { refuse = false, failWrites = false } = {}) {
  return page.addInitScript(
    ({ refuse, failWrites, held }) => {
      const file = { log: [], bytes: new TextEncoder().encode(held), readFile: null };
      window.chosenFile = file;
      let writables = 0;
      window.showSaveFilePicker = async ({ suggestedName } = {}) => {
        file.log.push(['pick', suggestedName]);
        if (refuse) throw new DOMException('The user aborted a request.', 'AbortError');
        return {
          kind: 'file',
          name: `chosen ${suggestedName}`,
          async getFile() {
            return file.readFile ?? new File([file.bytes], `chosen ${suggestedName}`);
          },
          async createWritable() {
            const n = ++writables;
            let swap = new Uint8Array(0);
            let open = true;
            file.log.push(['open', n]);
            return {
              async write({ type, position, data }) {
                if (!open || type !== 'write')
                  throw new TypeError(`writable ${n}: write after its end, or not a write`);
                if (failWrites) throw new DOMException('The disk is full.', 'QuotaExceededError');
                const bytes = new Uint8Array(data.buffer ?? data, data.byteOffset ?? 0, data.byteLength);
                if (position + bytes.length > swap.length) {
                  const grown = new Uint8Array(position + bytes.length);
                  grown.set(swap);
                  swap = grown;
                }
                swap.set(bytes, position);
                file.log.push(['write', n, position, bytes.length]);
              },
              async close() {
                if (!open) throw new TypeError(`writable ${n}: closed twice`);
                open = false;
                file.bytes = swap;
                file.log.push(['close', n, swap.length]);
              },
              async abort() {
                open = false;
                file.log.push(['abort', n]);
              },
            };
          },
        };
      };
    },
    { refuse, failWrites, held: kHeld },
  );
}
const chosenFile = (page) =>
  page.evaluate(() => {
    let binary = '';
    for (const byte of window.chosenFile.bytes) binary += String.fromCharCode(byte);
    return { log: window.chosenFile.log, base64: btoa(binary) };
  });

async function ready(page, name) {
  await page.selectOption('#fit-container', 'webm');
  await page.fill('#fit-target', kTarget);
  await page.setInputFiles('#fit-video', path(name));
  await page.waitForFunction((chosen) => document.getElementById('fit-input').value === chosen, name);
  await page.waitForFunction(() => document.getElementById('fit-made-as').options.length > 0);
  await page.selectOption('#fit-made-as', 'browser-webm');
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
}
const finished = (page) =>
  page.waitForFunction(
    () =>
      !document.getElementById('fit-made').hidden ||
      document.getElementById('fit-make-message').textContent !== '',
    undefined,
    { timeout: 120000 },
  );

// Each writable opened is closed or aborted, once.
function assertEveryWritableEnded(log) {
  const opened = log.filter(([call]) => call === 'open').map(([, n]) => n);
  const ended = log.filter(([call]) => call === 'close' || call === 'abort').map(([, n]) => n);
  assert.deepEqual(ended.toSorted(), opened, JSON.stringify(log));
}

test('a target above 1 GiB: the file is asked for once, the attempt streams into it and is committed once, and it decodes', async () => {
  await withPage(browser.context, async (page) => {
    await standInPicker(page);
    await page.reload();
    await ready(page, 'clip.webm');
    await page.click('#fit-make');
    await finished(page);
    assert.equal(await page.textContent('#fit-make-message'), '');
    const { log, base64 } = await chosenFile(page);
    const bytes = Buffer.from(base64, 'base64');
    assert.deepEqual(log[0], ['pick', 'clip-fit.webm']);
    assert.equal(log.filter(([call]) => call === 'pick').length, 1);
    assertEveryWritableEnded(log);
    const closes = log.filter(([call]) => call === 'close');
    assert.equal(closes.length, 1, JSON.stringify(log));
    assert.equal(closes[0][2], bytes.length);
    assert.ok(bytes.length > 0 && bytes.length <= kTargetBytes);
    // Written through that writable at the muxer's places (in pieces of up
    // to 16 MiB: one here), from the file's start, none past its end.
    const writes = log.filter(([call, n]) => call === 'write' && n === closes[0][1]);
    assert.ok(writes.some(([, , position]) => position === 0));
    assert.ok(writes.every(([, , position, length]) => position + length <= bytes.length));
    assert.equal(await page.isHidden('#fit-save'), true, 'no link: the file is written');
    // The preview plays the file read back from the handle.
    const preview = await page.$eval('#fit-preview', async (video) => {
      // Without a file it would wait for ever.
      if (video.src && video.readyState < HTMLMediaElement.HAVE_METADATA)
        await new Promise((done) => {
          for (const event of ['loadedmetadata', 'error'])
            video.addEventListener(event, done, { once: true });
        });
      return { hidden: video.hidden, src: video.src, duration: video.duration };
    });
    assert.equal(preview.hidden, false);
    assert.match(preview.src, /^blob:/);
    assert.ok(Math.abs(preview.duration - 3) < 0.2, `a preview of ${preview.duration} s`);
    const made = await page.textContent('#fit-made');
    const share = ((bytes.length / kTargetBytes) * 100).toFixed(2);
    assert.match(
      made,
      new RegExp(
        `^Made chosen clip-fit\\.webm in webm \\(VP9 \\+ Opus, 160x90\\): ${bytes.length.toLocaleString('en-US')} bytes, ${share.replace('.', '\\.')} % of the target, `,
      ),
    );
    assert.match(made, /; written into the file chosen, "chosen clip-fit\.webm"\.$/);
    const attempts = await page.$$eval('#fit-attempts li', (items) => items.map((item) => item.textContent));
    assert.ok(
      attempts.length >= 1 && attempts.every((line) => /at most the target$/.test(line)),
      attempts.join('; '),
    );
    console.log(
      `streamed: ${bytes.length} bytes, ${share} % of ${kTargetBytes}; ${attempts.join('; ')}; ${log.filter(([call]) => call === 'write').length} writes`,
    );

    const saved = path('streamed.webm');
    writeFileSync(saved, bytes);
    const decoded = spawnSync('ffmpeg', ['-v', 'error', '-i', saved, '-f', 'null', '-'], {
      encoding: 'utf8',
    });
    assert.equal(decoded.status, 0);
    assert.equal(decoded.stderr, '');
    const count = (file) =>
      spawnSync(
        'ffprobe',
        [
          '-v',
          'error',
          '-select_streams',
          'v:0',
          '-count_packets',
          '-show_entries',
          'stream=nb_read_packets',
          '-of',
          'csv=p=0',
          file,
        ],
        { encoding: 'utf8' },
      ).stdout.trim();
    assert.equal(count(saved), count(path('clip.webm')));
  });
});

test('Cancel, a failing write, a closed picker and the video itself chosen each leave the chosen file as it was, every writable aborted', async (t) => {
  const cases = [
    {
      what: 'Cancel',
      name: 'long noisy.mp4',
      picker: {},
      cancel: true,
      message: 'Canceled: nothing was written into "chosen long noisy-fit.webm".',
    },
    {
      what: 'a full disk',
      name: 'clip.webm',
      picker: { failWrites: true },
      message:
        'This browser could not write into "chosen clip-fit.webm" (The disk is full.); nothing was written into "chosen clip-fit.webm".',
    },
    {
      what: 'no file chosen',
      name: 'clip.webm',
      picker: { refuse: true },
      message: 'No file chosen: nothing was made.',
    },
    // Its second attempt would read what its first wrote: the same file, or
    // the video emptied on the disk, as a save picker empties the file it gives.
    {
      what: 'the video being read',
      name: 'clip.webm',
      picker: {},
      chooseSource: true,
      message:
        '"chosen clip-fit.webm" is the video being read, or it changed since: choose another file to write into. Nothing was made.',
    },
    {
      what: 'the video emptied by the picker',
      name: 'picked clip.webm',
      picker: {},
      emptySource: true,
      message:
        '"chosen picked clip-fit.webm" is the video being read, or it changed since: choose another file to write into. Nothing was made.',
    },
  ];
  for (const kase of cases) {
    await t.test(kase.what, () =>
      withPage(browser.context, async (page) => {
        await standInPicker(page, kase.picker);
        await page.reload();
        await ready(page, kase.name);
        if (kase.chooseSource)
          await page.evaluate(
            () => (window.chosenFile.readFile = document.getElementById('fit-video').files[0]),
          );
        if (kase.emptySource) truncateSync(path(kase.name), 0);
        await page.click('#fit-make');
        if (kase.cancel) {
          await page.waitForFunction(() => document.getElementById('fit-progress').value > 0);
          await page.click('#fit-cancel');
        }
        await finished(page);
        assert.equal(await page.textContent('#fit-make-message'), kase.message);
        const { log, base64 } = await chosenFile(page);
        assert.equal(Buffer.from(base64, 'base64').toString(), kHeld, 'nothing committed');
        assert.ok(!log.some(([call]) => call === 'close'), JSON.stringify(log));
        assertEveryWritableEnded(log);
        const opened = !kase.picker.refuse && !kase.chooseSource && !kase.emptySource;
        assert.equal(
          log.some(([call]) => call === 'abort'),
          opened,
          JSON.stringify(log),
        );
        assert.equal(await page.isHidden('#fit-made'), true);
        assert.equal(await page.isHidden('#fit-save'), true);
        assert.equal(await page.isHidden('#fit-cancel'), true);
        assert.equal(await page.isDisabled('#fit-make'), false, 'ready to make it again');
      }),
    );
  }
});
