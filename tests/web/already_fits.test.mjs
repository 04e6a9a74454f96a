// A video that already fits, in Chromium: the page says so, offers the
// video's own bytes as they are, and "Make it fit anyway" encodes it as any
// other; where the row's container does not hold its codec it says so and
// encodes; a video over the target is planned as before.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import { makeItFit, makeSources, withPage } from './fixture.mjs';

const picture = [
  '-f',
  'lavfi',
  '-i',
  'testsrc2=size=160x90:rate=25',
  '-f',
  'lavfi',
  '-i',
  'sine=frequency=440',
];
const kSources = [
  {
    name: 'clip.webm',
    make: [...picture, '-t', '2', '-c:v', 'libvpx-vp9', '-b:v', '200k', '-c:a', 'libopus', '-shortest'],
  },
  {
    name: 'clip.mkv',
    make: [...picture, '-t', '2', '-c:v', 'libvpx-vp9', '-b:v', '200k', '-c:a', 'libopus', '-shortest'],
  },
  {
    name: 'clip.mp4',
    make: [...picture, '-t', '2', '-c:v', 'libx264', '-b:v', '200k', '-c:a', 'aac', '-shortest'],
  },
];

let browser;
let context;
let folder;
const path = (name) => join(folder, name);
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quorvel-already-fits-'));
  makeSources(folder, kSources);
  browser = await launchBrowser();
  context = await browser.newContext({ acceptDownloads: true });
});
after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// Chooses the video at that target in the page's WebM row, and waits for the plan.
async function ready(page, name, target) {
  await page.fill('#fit-target', `${target} B`);
  await page.setInputFiles('#fit-video', path(name));
  await page.waitForFunction((chosen) => document.getElementById('fit-input').value === chosen, name);
  await page.waitForFunction(() => document.getElementById('fit-made-as').options.length > 0);
  await page.selectOption('#fit-made-as', 'browser-webm');
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
}

const shown = (page) =>
  page.evaluate(() => {
    const fits = document.getElementById('fit-already-fits');
    const save = document.getElementById('fit-kept-save');
    return {
      fits: fits.hidden ? null : fits.textContent,
      save: save.hidden ? null : save.textContent,
      make: document.getElementById('fit-make').textContent,
    };
  });

test('a WebM that fits is offered as it is, and "Make it fit anyway" encodes it', async () => {
  await withPage(context, async (page) => {
    const bytes = statSync(path('clip.webm')).size;
    const target = bytes * 4;
    await ready(page, 'clip.webm', target);
    const share = ((bytes / target) * 100).toFixed(2);
    assert.deepEqual(await shown(page), {
      fits: `Already fits: clip.webm, ${bytes.toLocaleString('en-US')} bytes, ${share} % of the target. "Make it fit anyway" encodes it again, smaller.`,
      save: 'Save clip.webm as it is',
      make: 'Make it fit anyway',
    });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-kept-save')]);
    const saved = path('saved.webm');
    await download.saveAs(saved);
    assert.ok(readFileSync(saved).equals(readFileSync(path('clip.webm'))), 'not the video as it is');

    await makeItFit(page);
    assert.equal(await page.textContent('#fit-make-message'), '');
    assert.equal(await page.textContent('#fit-save'), 'Save clip-fit.webm');
    assert.equal((await page.locator('#fit-attempts li').count()) > 0, true);
    assert.deepEqual(await shown(page), { fits: null, save: null, make: 'Make it fit' });
  });
});

// Each stream's codec and its packets' sizes, as ffprobe reads the file; and its container.
function streamsOf(file) {
  const run = spawnSync(
    'ffprobe',
    [
      '-v',
      'error',
      '-show_entries',
      'stream=codec_name:packet=stream_index,size:format=format_name',
      '-of',
      'json',
      file,
    ],
    { encoding: 'utf8', maxBuffer: 1 << 26 },
  );
  assert.equal(run.status, 0, run.stderr);
  const answer = JSON.parse(run.stdout);
  return {
    codecs: answer.streams.map((stream) => stream.codec_name),
    packets: answer.streams.map((_, index) =>
      answer.packets.filter((packet) => packet.stream_index === index).map((packet) => packet.size),
    ),
  };
}

test('a Matroska VP9 and Opus video that fits is offered copied into WebM, its packets unchanged', async () => {
  await withPage(context, async (page) => {
    const target = statSync(path('clip.mkv')).size * 4;
    await ready(page, 'clip.mkv', target);
    await page.waitForFunction(() => !document.getElementById('fit-kept-save').hidden);
    const { fits, save, make } = await shown(page);
    assert.match(
      fits,
      /^Already fits: clip\.mkv, .* % of the target\. "Make it fit anyway" encodes it again, smaller\.$/,
    );
    assert.equal(save, 'Save clip.webm');
    assert.equal(make, 'Make it fit anyway');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-kept-save')]);
    const saved = path('copied.webm');
    await download.saveAs(saved);
    assert.ok(statSync(saved).size <= target);
    assert.deepEqual(streamsOf(saved), streamsOf(path('clip.mkv')));
    // WebM's DocType in the EBML header, where the source's says Matroska.
    assert.ok(readFileSync(saved).subarray(0, 64).includes('webm'), 'not a WebM file');
  });
});

test('an H.264 MP4 that fits is encoded into WebM, which does not hold its codec, and the page says so', async () => {
  await withPage(context, async (page) => {
    const bytes = statSync(path('clip.mp4')).size;
    await ready(page, 'clip.mp4', bytes * 4);
    const { fits, save, make } = await shown(page);
    assert.match(
      fits,
      /^Already fits: clip\.mp4, .*; WEBM does not hold its h264 as it is, so "Make it fit" encodes it\.$/,
    );
    assert.equal(save, null);
    assert.equal(make, 'Make it fit');
  });
});

test('a video over the target is not said to fit', async () => {
  await withPage(context, async (page) => {
    await ready(page, 'clip.webm', Math.floor(statSync(path('clip.webm')).size * 0.8));
    assert.deepEqual(await shown(page), { fits: null, save: null, make: 'Make it fit' });
  });
});
