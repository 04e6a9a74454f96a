// "Make it fit", in Chromium: the page encodes a chosen video in its worker
// in each profile this browser encodes, checks each attempt's bytes against
// the target and encodes again as the fit's rule says, and offers the file
// only where it fits: the saved file (through the download) is at most the
// target, ffmpeg decodes it without a word, and it holds the source's
// frames over the source's length. Cancel leaves no file and a page ready
// to encode again, and so does a change of what the file is made for, which
// also clears a file made before it; the dialog stays as quick to type in
// during an encode; nothing leaves the page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import {
  audioPacketSizes,
  fieldTexts,
  makeItFit,
  makeSources,
  openPage,
  assertNoProblems,
  typeInto,
  withPage,
} from './fixture.mjs';

const sine = ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'];
// Noise in every frame, which an encoder can spend any rate on; kept nearly
// lossless, so that the source's own rate caps nothing here.
const noisy = (rate) => ['-f', 'lavfi', '-i', `testsrc2=size=160x90:rate=${rate},noise=alls=40:allf=t`];
const clean = (rate) => ['-f', 'lavfi', '-i', `testsrc2=size=160x90:rate=${rate}`];
const kSources = [
  {
    name: 'noisy.mp4',
    make: [
      ...noisy(25),
      ...sine,
      '-t',
      '4',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '4',
      '-c:a',
      'aac',
      '-b:a',
      '128k',
      '-shortest',
    ],
  },
  {
    name: 'noisy silent.webm',
    make: [
      ...noisy(30),
      '-t',
      '3',
      '-c:v',
      'libvpx-vp9',
      '-deadline',
      'realtime',
      '-cpu-used',
      '8',
      '-b:v',
      '3M',
    ],
  },
  {
    name: 'clean.mkv',
    make: [
      ...clean(25),
      ...sine,
      '-t',
      '4',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '0',
      '-c:a',
      'aac',
      '-shortest',
    ],
  },
  {
    name: 'clip.webm',
    make: [
      ...clean(30),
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
  // Long enough that an encode outlasts a few keystrokes.
  {
    name: 'long noisy.mp4',
    make: [...noisy(25), '-t', '16', '-c:v', 'libx264', '-preset', 'ultrafast', '-qp', '4'],
  },
  // Long enough to change what it is made for midway, with heights below its own.
  {
    name: 'long tall noisy.mp4',
    make: [
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=320x240:rate=25,noise=alls=40:allf=t',
      '-t',
      '12',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '4',
    ],
  },
  // 240 lines, for a picture scaled to a standard height below.
  {
    name: 'tall noisy.mp4',
    make: [
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=320x240:rate=25,noise=alls=40:allf=t',
      ...sine,
      '-t',
      '2',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '4',
      '-c:a',
      'aac',
      '-shortest',
    ],
  },
  // Frames dropped from 60 fps, a varying rate.
  {
    name: 'dropped frames.mp4',
    make: [
      ...noisy(60),
      ...sine,
      '-t',
      '2',
      '-vf',
      'select=lt(mod(n\\,60)\\,20)+not(mod(n\\,3))',
      '-fps_mode',
      'vfr',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '4',
      '-c:a',
      'aac',
      '-shortest',
    ],
  },
];

let browser;
let scratch;
const path = (name) => join(scratch, name);
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quorvel-make-it-fit-'));
  makeSources(scratch, kSources);
  // A phone's upright clip: the tall one's frames (stored 320x240), shown
  // turned a quarter; ffmpeg writes the turn only as it copies.
  makeSources(scratch, [
    {
      name: 'upright.mp4',
      make: ['-i', path('tall noisy.mp4'), '-c', 'copy', '-metadata:s:v:0', 'rotate=90'],
    },
  ]);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The file's bytes besides its packets': what the library's muxer adds.
function containerBytes(file) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'packet=size', '-of', 'csv=p=0', file], {
    encoding: 'utf8',
    maxBuffer: 1 << 26,
  });
  assert.equal(run.status, 0, run.stderr);
  const packets = run.stdout
    .split('\n')
    .filter((line) => line !== '')
    .reduce((total, line) => total + Number(line.replace(/,$/, '')), 0);
  return statSync(file).size - packets;
}

// The video's frames and its length, as ffprobe counts them.
function framesAndLength(file) {
  const run = spawnSync(
    'ffprobe',
    [
      '-v',
      'error',
      '-select_streams',
      'v:0',
      '-count_packets',
      '-show_entries',
      'stream=nb_read_packets:format=duration',
      '-of',
      'json',
      file,
    ],
    { encoding: 'utf8' },
  );
  assert.equal(run.status, 0, run.stderr);
  const answer = JSON.parse(run.stdout);
  return { frames: Number(answer.streams[0].nb_read_packets), seconds: Number(answer.format.duration) };
}

async function choose(page, name) {
  await page.setInputFiles('#fit-video', path(name));
  await page.waitForFunction((chosen) => document.getElementById('fit-input').value === chosen, name);
}

// Sets the section, chooses the video and the profile to make it in
// (the commands' container too, where given), and waits until the button
// may be pressed.
async function ready(page, { name, container, madeAs = 'browser-webm', target, margin = '1' }) {
  if (container) await page.selectOption('#fit-container', container);
  await page.fill('#fit-target', `${target} B`);
  await page.fill('#fit-margin', margin);
  await choose(page, name);
  await page.waitForFunction(() => document.getElementById('fit-made-as').options.length > 0);
  await page.selectOption('#fit-made-as', madeAs);
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
}

// The profiles the page should offer, asked of this browser's encoders
// directly: MP4 with AAC or else with Opus first (what phones open), WebM
// with VP9, WebM with AV1.
async function encodableProfiles(page) {
  return page.evaluate(async () => {
    const video = (codec) =>
      VideoEncoder.isConfigSupported({ codec, width: 640, height: 360, bitrate: 500000 }).then(
        (r) => r.supported,
        () => false,
      );
    const audio = (codec) =>
      AudioEncoder.isConfigSupported({ codec, numberOfChannels: 2, sampleRate: 48000, bitrate: 64000 }).then(
        (r) => r.supported,
        () => false,
      );
    const opus = await audio('opus');
    const keys = [];
    if (await video('avc1.42001f')) {
      if (await audio('mp4a.40.2')) keys.push('browser-mp4');
      else if (opus) keys.push('browser-mp4-opus');
    }
    if ((await video('vp09.00.10.08')) && opus) keys.push('browser-webm');
    if ((await video('av01.0.04M.08')) && opus) keys.push('browser-av1');
    return keys;
  });
}
const offeredProfiles = (page) =>
  page.$$eval('#fit-made-as option', (options) => options.map((option) => option.value));

test('the button is offered only for a profile this browser encodes, once a video is chosen and the plan fits', async () => {
  await withPage(browser.context, async (page) => {
    const encodable = await encodableProfiles(page);
    assert.ok(encodable.includes('browser-webm'), 'this Chromium encodes VP9 and Opus');
    assert.equal(await page.isDisabled('#fit-make'), true, 'no video chosen');
    assert.equal(
      await page.textContent('#fit-make-note'),
      'Choose a video to make the file here, in this browser.',
    );
    assert.equal(await page.isHidden('#fit-made-as'), true, 'nothing asked of the encoders yet');
    await page.fill('#fit-target', '200000 B');
    await choose(page, 'noisy.mp4');
    await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
    assert.deepEqual(await offeredProfiles(page), encodable);
    assert.match(encodable[0], /^browser-mp4/, 'this Chromium encodes H.264');
    assert.equal(await page.inputValue('#fit-made-as'), encodable[0], 'the default: MP4 where it can');
    // The file made here is planned in the browser row chosen, whatever
    // the commands' container.
    for (const key of ['mp4', 'mkv', 'avi', 'webm']) {
      await page.selectOption('#fit-container', key);
      assert.equal(await page.isDisabled('#fit-make'), false, key);
    }
    // What it will make, in plain words: no figure of the commands' part.
    for (const key of encodable) {
      await page.selectOption('#fit-made-as', key);
      assert.equal(await page.isDisabled('#fit-make'), false, key);
      const sound =
        key === 'browser-webm' || key === 'browser-av1' ? 'sound at 96 kbit/s' : 'the sound copied as it is';
      assert.equal(
        await page.textContent('#fit-made-rate'),
        `About 198 kB: 160x90 at 25 fps, ${sound}, 4 s`,
        key,
      );
      const maker = await page.textContent('#fit-make-area');
      assert.doesNotMatch(maker, /bits per pixel|above its rate|bytes \(no sound\)|\d\.\d{5}|plan in/, key);
    }
    await page.selectOption('#fit-made-as', 'browser-webm');
    // More than the page can hold in memory, which this browser writes
    // into a file the user chooses (write_to_file.test.mjs).
    assert.equal(await page.evaluate(() => typeof window.showSaveFilePicker), 'function');
    await page.fill('#fit-target', '1025 MiB');
    assert.equal(await page.isDisabled('#fit-make'), false, 'above 1 GiB, into a chosen file');
    assert.equal(await page.textContent('#fit-make-note'), '');
    await page.fill('#fit-target', '1 GiB');
    assert.equal(await page.isDisabled('#fit-make'), false, '1 GiB itself');
    // A target the plan cannot fit in, and another input's name.
    await page.fill('#fit-target', '1000 B');
    assert.equal(await page.isDisabled('#fit-make'), true, 'the plan does not fit');
    await page.fill('#fit-target', '200000 B');
    await page.fill('#fit-input', 'other.mkv');
    assert.equal(await page.isDisabled('#fit-make'), true, 'the input names another file');
  });
});

// Each case: the source, the profile made here ('mp4': the MP4 row this
// browser is offered), the target and margin, and the streams the file
// holds; it must come out at most the target, and (where the encoder can
// spend the rate) at least the target less the margin less 3 %. Where the
// first attempt comes out over the target (measured here with Chromium's
// VP9: a noisy picture without sound, and one whose rate varies), it is
// encoded again. Where the container holds the source's sound as it is,
// the sound is copied, byte for byte.
const kCases = [
  { name: 'noisy.mp4', madeAs: 'browser-webm', target: '150000', spends: true, streams: ['vp9', 'opus'] },
  {
    name: 'noisy silent.webm',
    madeAs: 'browser-webm',
    target: '120000',
    spends: true,
    firstOver: true,
    streams: ['vp9'],
  },
  { name: 'clean.mkv', madeAs: 'browser-webm', target: '120000', spends: false, streams: ['vp9', 'opus'] },
  {
    name: 'dropped frames.mp4',
    madeAs: 'browser-webm',
    target: '120000',
    spends: true,
    firstOver: true,
    streams: ['vp9', 'opus'],
  },
  {
    name: 'noisy.mp4',
    madeAs: 'browser-webm',
    target: '150000',
    margin: '0',
    spends: true,
    streams: ['vp9', 'opus'],
  },
  {
    name: 'clip.webm',
    madeAs: 'browser-webm',
    target: '100000',
    spends: false,
    streams: ['vp9', 'opus'],
    copied: true,
  },
  // Chromium's H.264 writes no less than about 220 KB for these 100 noisy
  // frames whatever the rate asked, so its target is above that.
  {
    name: 'noisy.mp4',
    madeAs: 'mp4',
    target: '350000',
    spends: true,
    streams: ['h264', 'aac'],
    copied: true,
  },
  {
    name: 'clip.webm',
    madeAs: 'mp4',
    target: '100000',
    spends: false,
    streams: ['h264', 'opus'],
    copied: true,
  },
  // Chromium's AV1 writes no less than about 160 KB for these 100 noisy
  // frames, so its target is above that.
  { name: 'noisy.mp4', madeAs: 'browser-av1', target: '300000', spends: true, streams: ['av1', 'opus'] },
];
const kCodecNames = { vp9: 'VP9', h264: 'H.264', av1: 'AV1', opus: 'Opus', aac: 'AAC' };

const results = [];
for (const kase of kCases) {
  test(`"${kase.name}" made as ${kase.madeAs} for ${kase.target} bytes, margin ${kase.margin ?? '1'} %: the saved file fits and holds the source's frames`, async (t) => {
    await withPage(browser.context, async (page) => {
      const encodable = await encodableProfiles(page);
      const madeAs =
        kase.madeAs === 'mp4' ? encodable.find((key) => key.startsWith('browser-mp4')) : kase.madeAs;
      if (!encodable.includes(madeAs)) {
        t.skip(`this browser does not encode ${kase.madeAs}`);
        return;
      }
      await ready(page, { ...kase, madeAs });
      await makeItFit(page);
      assert.equal(await page.textContent('#fit-make-message'), '');
      const target = Number(kase.target);
      const extension = madeAs.includes('mp4') ? 'mp4' : 'webm';
      const linkText = await page.textContent('#fit-save');
      const madeName = `${kase.name.replace(/\.[^.]*$/, '')}-fit.${extension}`;
      assert.equal(linkText, `Save ${madeName}`);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-save')]);
      const saved = path(`saved ${results.length}.${extension}`);
      await download.saveAs(saved);
      const bytes = statSync(saved).size;
      const made = await page.textContent('#fit-made');
      const attempts = await page.$$eval('#fit-attempts li', (items) =>
        items.map((item) => item.textContent),
      );
      results.push({
        ...kase,
        madeAs,
        bytes,
        made,
        attempts,
        overhead: containerBytes(saved),
        frames: framesAndLength(saved).frames,
      });
      // Every attempt over the target was followed by another, and the one
      // offered is the largest that fits.
      const sizes = attempts.map((line) => Number(/, ([\d,]+) bytes, /.exec(line)[1].replaceAll(',', '')));
      attempts.forEach((line, i) => assert.equal(/over the target$/.test(line), sizes[i] > target, line));
      assert.ok(!/over the target$/.test(attempts.at(-1)) || sizes.some((size) => size <= target));
      assert.equal(bytes, Math.max(...sizes.filter((size) => size <= target)));
      if (kase.firstOver) assert.ok(sizes[0] > target && sizes.length >= 2, attempts.join('; '));
      assert.ok(bytes <= target, `${bytes} bytes over the target ${target}`);
      if (kase.spends) {
        const least = target * (1 - (Number(kase.margin ?? '1') + 3) / 100);
        assert.ok(bytes >= least, `${bytes} bytes, less than ${least}`);
      }
      const described = `${kase.streams.map((codec) => kCodecNames[codec]).join(' \\+ ')}, 160x90`;
      assert.match(
        made,
        new RegExp(
          `^Made ${madeName.replaceAll('.', '\\.')} in ${extension} \\(${described}\\): ${bytes.toLocaleString('en-US')} bytes, `,
        ),
      );
      // The streams are those the line names.
      const streams = spawnSync(
        'ffprobe',
        ['-v', 'error', '-show_entries', 'stream=codec_name', '-of', 'csv=p=0', saved],
        { encoding: 'utf8' },
      )
        .stdout.trim()
        .split('\n');
      assert.deepEqual(streams, kase.streams);
      if (kase.copied) {
        // The source's packets, one after the other, bar one that lies past
        // the picture's end.
        const written = audioPacketSizes(saved);
        const read = audioPacketSizes(path(kase.name));
        assert.ok(
          written.length >= read.length - 1 && read.join().includes(written.join()),
          'the sound copied as it is',
        );
      }
      const decoded = spawnSync('ffmpeg', ['-v', 'error', '-i', saved, '-f', 'null', '-'], {
        encoding: 'utf8',
      });
      assert.equal(decoded.status, 0);
      assert.equal(decoded.stderr, '');
      const source = framesAndLength(path(kase.name));
      const output = framesAndLength(saved);
      assert.equal(output.frames, source.frames);
      assert.ok(
        Math.abs(output.seconds - source.seconds) <= 0.05,
        `${output.seconds} s against the source's ${source.seconds} s`,
      );
    });
  });
}

// The stored picture and its turn (ffprobe's rotation side data, 0 without).
function storedPicture(file) {
  const run = spawnSync(
    'ffprobe',
    [
      '-v',
      'error',
      '-select_streams',
      'v:0',
      '-show_entries',
      'stream=width,height:stream_side_data=rotation',
      '-of',
      'json',
      file,
    ],
    { encoding: 'utf8' },
  );
  assert.equal(run.status, 0, run.stderr);
  const stream = JSON.parse(run.stdout).streams[0];
  const rotation = (stream.side_data_list || []).find((data) => data.rotation !== undefined)?.rotation ?? 0;
  return { width: stream.width, height: stream.height, rotation };
}
const storedTurn = (file) => storedPicture(file).rotation;
// The picture as a player shows it: the stored one, turned by its rotation.
function shownPicture(file) {
  const { width, height, rotation } = storedPicture(file);
  return rotation % 180 === 0 ? `${width}x${height}` : `${height}x${width}`;
}

// The picture as it is shown, as the fit plans it: a clip shown turned a
// quarter (a phone's upright video) counts its stored width as its lines,
// and the file made and its line have the shape shown. MP4 keeps such a
// clip's rotation where its picture keeps its size (the library writes a
// scaled picture, and WebM's, upright).
const kShapes = [
  {
    name: 'tall noisy.mp4',
    source: '320x240',
    own: 240,
    height: '144',
    madeAs: 'browser-webm',
    target: '150000',
    shown: '192x144',
  },
  {
    name: 'upright.mp4',
    source: '240x320',
    own: 320,
    height: '240',
    madeAs: 'browser-webm',
    target: '150000',
    shown: '180x240',
  },
  {
    name: 'upright.mp4',
    source: '240x320',
    own: 320,
    height: '',
    madeAs: 'mp4',
    // Chromium's H.264 writes well above its rate for these 50 noisy frames
    // at their own size: 650 KB at 2.3 Mbit/s.
    target: '1500000',
    shown: '240x320',
    turned: true,
  },
];
for (const { name, source, own, height, madeAs, target, shown, turned } of kShapes) {
  test(`"${name}" (shown ${source}) at ${height || 'its own'} lines as ${madeAs}: the saved file and its line have the picture shown, ${shown}, and it fits`, async (t) => {
    await withPage(browser.context, async (page) => {
      const encodable = await encodableProfiles(page);
      const key = madeAs === 'mp4' ? encodable.find((row) => row.startsWith('browser-mp4')) : madeAs;
      if (!encodable.includes(key)) {
        t.skip(`this browser does not encode ${madeAs}`);
        return;
      }
      await ready(page, { name, container: 'webm', madeAs: key, target });
      assert.equal(
        await page.$eval('#fit-height option', (option) => option.textContent),
        `${own} lines, the source's`,
      );
      await page.selectOption('#fit-height', height);
      const [width, lines] = shown.split('x');
      assert.match(await page.textContent('#fit-picture'), new RegExp(`^Picture: +${shown} at 25 fps: `));
      if (height)
        assert.match(
          await page.textContent('#fit-pass2'),
          new RegExp(`-vf scale=${width}:${lines},setsar=1 `),
        );
      await makeItFit(page);
      assert.equal(await page.textContent('#fit-make-message'), '');
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-save')]);
      const saved = path(`saved ${name} at ${height || 'its own'} lines as ${key}`);
      await download.saveAs(saved);
      const bytes = statSync(saved).size;
      assert.ok(bytes <= Number(target), `${bytes} bytes over the target`);
      assert.equal(shownPicture(saved), shown);
      assert.equal(shownPicture(path(name)), source, 'the source as made');
      assert.equal(
        storedTurn(saved),
        turned ? storedTurn(path(name)) : 0,
        'the turn kept where the picture is',
      );
      assert.match(await page.textContent('#fit-made'), new RegExp(`^Made [^(]+ \\([^)]*, ${shown}\\): `));
      assert.equal(framesAndLength(saved).frames, framesAndLength(path(name)).frames);
      results.push({
        name: `${name} at ${height || 'its own'} lines`,
        madeAs: key,
        target,
        bytes,
        made: await page.textContent('#fit-made'),
        attempts: await page.$$eval('#fit-attempts li', (items) => items.map((item) => item.textContent)),
        overhead: containerBytes(saved),
        frames: framesAndLength(saved).frames,
      });
    });
  });
}

// Chromium's VP9 writes no less than about 70 KB for these 66 noisy frames
// whatever the rate asked: four attempts over, none offered.
test('where no attempt fits, no file is offered and the section says so, with each attempt', async () => {
  await withPage(browser.context, async (page) => {
    await ready(page, { name: 'dropped frames.mp4', container: 'webm', target: '60000' });
    await makeItFit(page);
    assert.equal(await page.isHidden('#fit-save'), true);
    assert.equal(await page.getAttribute('#fit-save', 'href'), null);
    const message = await page.textContent('#fit-make-message');
    assert.match(
      message,
      /^No attempt fits in 60,000 bytes \(most attempts over target\): attempt 1 at [\d,]+ bit\/s made [\d,]+ bytes; .*attempt 4 at /,
    );
    const attempts = await page.$$eval('#fit-attempts li', (items) => items.map((item) => item.textContent));
    assert.equal(attempts.length, 4);
    for (const line of attempts) assert.match(line, /over the target$/);
    assert.equal(await page.isDisabled('#fit-make'), false, 'ready to try another target');
  });
});

test('Cancel stops the encode: no link, a message, and the page encodes again afterwards', async () => {
  await withPage(browser.context, async (page) => {
    await ready(page, { name: 'noisy.mp4', container: 'webm', target: '150000' });
    await page.click('#fit-make');
    await page.waitForFunction(() => !document.getElementById('fit-cancel').hidden);
    await page.click('#fit-cancel');
    await page.waitForFunction(() => document.getElementById('fit-make-message').textContent !== '');
    assert.equal(await page.textContent('#fit-make-message'), 'Canceled: nothing was made.');
    assert.equal(await page.isHidden('#fit-save'), true);
    assert.equal(await page.isHidden('#fit-cancel'), true);
    assert.equal(await page.isDisabled('#fit-make'), false);
    await makeItFit(page);
    assert.equal(await page.isHidden('#fit-save'), false);
  });
});

// Each change of what the file is made for, during its encode: the encode
// stops, the status line names the change, and nothing is offered.
const kChanges = [
  { words: 'the video', change: (page) => page.setInputFiles('#fit-video', path('noisy.mp4')) },
  {
    words: 'the profile',
    change: async (page) =>
      page.selectOption('#fit-made-as', await page.$eval('#fit-made-as option', (first) => first.value)),
  },
  { words: 'the height', change: (page) => page.selectOption('#fit-height', '144') },
  { words: 'the margin', change: (page) => page.fill('#fit-margin', '2') },
  { words: 'the target', change: (page) => page.fill('#fit-target', '390000 B') },
];
test('a change of the video, the profile, the height, the margin or the target during an encode cancels it, saying which', async () => {
  await withPage(browser.context, async (page) => {
    for (const { words, change } of kChanges) {
      await page.reload();
      await ready(page, { name: 'long tall noisy.mp4', madeAs: 'browser-webm', target: '400000' });
      await page.click('#fit-make');
      await page.waitForFunction(() => document.getElementById('fit-progress').value > 0);
      await change(page);
      await page.waitForFunction(() => document.getElementById('fit-make-message').textContent !== '');
      assert.equal(
        await page.textContent('#fit-make-message'),
        `Canceled: ${words} changed; nothing was made.`,
        words,
      );
      assert.equal(await page.isHidden('#fit-save'), true, words);
      assert.equal(await page.isHidden('#fit-progress'), true, words);
    }
  });
});

test("a file made is cleared once what it was made for changes, and kept while only the commands' names change", async () => {
  await withPage(browser.context, async (page) => {
    await ready(page, { name: 'noisy.mp4', madeAs: 'browser-webm', target: '150000' });
    await makeItFit(page);
    assert.equal(await page.isHidden('#fit-save'), false);
    await page.fill('#fit-output', 'other.mkv');
    assert.equal(await page.isHidden('#fit-save'), false, "the commands' output name is not the file's");
    await page.fill('#fit-target', '140000 B');
    for (const id of ['#fit-save', '#fit-made', '#fit-attempts'])
      assert.equal(await page.isHidden(id), true, id);
    assert.equal(await page.getAttribute('#fit-save', 'href'), null);
    assert.equal(await page.isDisabled('#fit-make'), false, 'ready to make it for the new target');
  });
});

// Without a save picker (Firefox, Safari) the file is held in memory: what
// counts is the file the plan makes, not its target, so a disc's target for
// a clip its own rate caps far below it is made.
test('without a file picker, a target above 1 GiB whose plan is far smaller is made in memory', async () => {
  const opened = await openPage(browser.context, undefined, {
    beforeLoad: (page) =>
      page.addInitScript(() => {
        delete window.showSaveFilePicker;
        delete Window.prototype.showSaveFilePicker;
      }),
  });
  const { page } = opened;
  try {
    await ready(page, { name: 'clip.webm', madeAs: 'browser-webm', target: '4700000000' });
    assert.equal(await page.evaluate(() => typeof window.showSaveFilePicker), 'undefined');
    assert.equal(await page.textContent('#fit-make-note'), '');
    await makeItFit(page);
    assert.equal(await page.textContent('#fit-make-message'), '');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-save')]);
    const saved = path('saved for a disc.webm');
    await download.saveAs(saved);
    assert.ok(statSync(saved).size < 2 ** 20, `${statSync(saved).size} bytes`);
    await assertNoProblems(opened);
  } finally {
    await page.close();
  }
});

test('during an encode a keystroke in the dialog updates every field, the progress is spoken at each tenth, and no request leaves the page', async () => {
  const opened = await openPage(browser.context);
  const { page } = opened;
  try {
    await ready(page, { name: 'long noisy.mp4', container: 'webm', target: '400000' });
    // What a screen reader hears of the progress: each text the polite
    // status takes on.
    await page.evaluate(() => {
      window.spoken = [];
      const status = document.getElementById('fit-progress-spoken');
      new MutationObserver(() => window.spoken.push(status.textContent)).observe(status, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await page.click('#fit-make');
    await page.waitForFunction(() => document.getElementById('fit-progress').value > 0);
    const before = await fieldTexts(page);
    await typeInto(page, 'frames', '90000');
    const after = await fieldTexts(page);
    assert.equal(after.frames, '90000');
    assert.notEqual(
      after.minutes + after.seconds,
      before.minutes + before.seconds,
      'the length follows the frames',
    );
    assert.equal(await page.isHidden('#fit-progress'), false, 'the encode still runs');
    await page.waitForFunction(() => document.getElementById('fit-progress').hidden, undefined, {
      timeout: 120000,
    });
    // At most once a tenth of each attempt, each with the share and, once
    // its pace is known, the time left, up to the attempts that may follow.
    const spoken = await page.evaluate(() => window.spoken);
    const attempts = await page.$$eval('#fit-attempts li', (items) => items.length);
    assert.ok(spoken.length >= 2 && spoken.length <= 11 * attempts, spoken.join(' | '));
    const duration = '(\\d+ h )?(\\d+ min )?\\d+ s';
    const left = `, about ${duration} left(, up to ${duration} if it must encode again)?`;
    for (const text of spoken) assert.match(text, new RegExp(`^Attempt \\d: \\d+ %(${left})?$`));
    assert.ok(
      spoken.some((text) => / if it must encode again$/.test(text)),
      `the attempts that may follow counted: ${spoken.join(' | ')}`,
    );
    const tenths = spoken.map(
      (text) => `${text.slice(0, 9)}${Math.floor(Number(/: (\d+) %/.exec(text)[1]) / 10)}`,
    );
    assert.equal(new Set(tenths).size, tenths.length, `one text a tenth: ${spoken.join(' | ')}`);
    await assertNoProblems(opened);
  } finally {
    await page.close();
  }
});

after(() => {
  // The table of cases, for the report.
  for (const { name, madeAs, target, margin, bytes, made, attempts, overhead, frames } of results) {
    console.log(
      `${name} | ${madeAs} | ${target} | margin ${margin ?? '1'} | ${bytes} | ${made} | ${attempts.join('; ')} | ` +
        `container ${overhead} bytes over ${frames} frames`,
    );
  }
});
