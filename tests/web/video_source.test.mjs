// A video chosen in the section "Will it fit?", in Chromium: the page's
// media worker reads it, and the dialog and the section then show exactly
// what `quorvel-cli --probe FILE` prints for the same file (the native
// build's quorvel-cli, run here on sources this test makes with ffmpeg),
// with the source's figures as ffprobe reads them; a file the browser cannot
// read or decode gives one message and changes nothing. The worker starts
// only once a video is chosen, and nothing leaves the page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import {
  cliPath,
  fieldTexts,
  kFieldKeys,
  makeSources,
  openPage,
  assertNoProblems,
  sectionShown,
  withPage,
} from './fixture.mjs';
import { readableFps } from '../../web/page/messages.js';

const picture = (rate) => ['-f', 'lavfi', '-i', `testsrc2=size=96x54:rate=${rate}`];
const sine = ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'];
const h264 = ['-c:v', 'libx264', '-preset', 'veryfast']; // with B-frames, so that decoding and showing order differ

// Each readable source: how ffmpeg makes it, the container the section is
// set to, and whether its rate varies. 271 frames at 24000/1001 is a film
// trailer's length at a film's rate, which no whole number of frames per
// second gives; Matroska and WebM round their time stamps to milliseconds.
const kSources = [
  {
    name: 'film 23.976.mp4',
    container: 'mp4',
    variable: false,
    make: [
      ...picture('24000/1001'),
      ...sine,
      '-frames:v',
      '271',
      ...h264,
      '-c:a',
      'aac',
      '-ac',
      '2',
      '-b:a',
      '64k',
      '-shortest',
    ],
  },
  {
    name: 'film 23.976.mkv',
    container: 'mkv',
    variable: false,
    make: [
      ...picture('24000/1001'),
      ...sine,
      '-frames:v',
      '271',
      ...h264,
      '-c:a',
      'aac',
      '-b:a',
      '64k',
      '-shortest',
    ],
  },
  {
    name: 'clip 29.97.webm',
    container: 'webm',
    variable: false,
    make: [
      ...picture('30000/1001'),
      ...sine,
      '-frames:v',
      '60',
      '-c:v',
      'libvpx-vp9',
      '-deadline',
      'realtime',
      '-cpu-used',
      '8',
      '-b:v',
      '100k',
      '-c:a',
      'libopus',
      '-b:a',
      '48k',
      '-shortest',
    ],
  },
  {
    name: 'screen 30.mp4',
    container: 'webm',
    variable: false,
    make: [...picture(30), '-frames:v', '60', ...h264],
  },
  // Frames dropped from 60 fps: 66 of 120 kept, on 60 fps's lattice. Without
  // B-frames: with them ffmpeg's MP4 muxer writes the track's length from
  // the decoding times, which here end 0.1 s before the last frame does, so
  // that ffprobe's average (66 / 1.9 s) is not the stamps' (66 / 2 s).
  {
    name: 'dropped frames.mp4',
    container: 'mkv',
    variable: true,
    make: [
      ...picture(60),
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
      '-c:a',
      'aac',
      '-shortest',
    ],
  },
];

const cannotDecode = (name, codec) =>
  `This browser cannot decode the video of "${name}" (${codec}). Open this page in another browser, which may ` +
  'decode it, or make the file on a computer with Quorvel (quorvel, or quorvel-cli --encode). Nothing changed.';

// What this browser cannot read or decode, with the message it gives; each
// but the last is a video that quorvel-cli reads.
const kUnreadable = [
  {
    name: 'xvid.avi',
    make: [
      ...picture(25),
      ...sine,
      '-frames:v',
      '50',
      '-c:v',
      'mpeg4',
      '-vtag',
      'xvid',
      '-c:a',
      'libmp3lame',
      '-shortest',
    ],
    message:
      'This page cannot read "xvid.avi": it reads MP4, MOV, Matroska and WebM files, not AVI. quorvel-cli --encode can. Nothing changed.',
  },
  {
    name: 'xvid.mkv',
    make: [...picture(25), '-frames:v', '50', '-c:v', 'mpeg4'],
    message: cannotDecode('xvid.mkv', 'MPEG-4 Part 2'),
  },
  // Many phones' own codec, which this Chromium does not decode: the
  // message names a way through on this device, not a command alone.
  {
    name: 'phone hevc.mp4',
    make: [
      ...picture(25),
      '-frames:v',
      '25',
      '-c:v',
      'libx265',
      '-x265-params',
      'log-level=none',
      '-tag:v',
      'hvc1',
    ],
    message: cannotDecode('phone hevc.mp4', 'HEVC (H.265)'),
  },
  {
    name: 'not a video.webm',
    text: 'this is no video at all\n',
    message:
      'This page cannot read "not a video.webm": it is no MP4, MOV, Matroska or WebM file. quorvel-cli --encode reads what ffmpeg reads. Nothing changed.',
  },
];

// A picture with standard heights below its own, for the height choice.
const kTall = {
  name: 'tall 4x3.mp4',
  make: [
    '-f',
    'lavfi',
    '-i',
    'testsrc2=size=480x360:rate=25',
    ...sine,
    '-t',
    '2',
    '-c:v',
    'libx264',
    '-preset',
    'ultrafast',
    '-c:a',
    'aac',
    '-shortest',
  ],
};

let browser;
let scratch;
const path = (name) => join(scratch, name);
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quorvel-video-source-'));
  makeSources(scratch, [...kSources, ...kUnreadable, kTall]);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// quorvel-cli's JSON for those options and the section's state, run beside
// the sources, so that a probe and the commands name a file as the page does.
function planned(options, state) {
  return JSON.parse(printed(['--json', ...options], state));
}
function printed(options, { target, container, margin, input, output }) {
  const args = [...options];
  if (target !== '') args.push('--target', target);
  args.push('--container', container, '--margin', margin, '--ffmpeg', input, output);
  const run = spawnSync(cliPath, args, { encoding: 'utf8', cwd: scratch });
  assert.equal(run.status, 0, `${cliPath} ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// ffprobe's own answer for the file, as --probe asks it.
function ffprobe(name, entries) {
  const run = spawnSync('ffprobe', ['-v', 'error', ...entries, '-of', 'json', path(name)], {
    encoding: 'utf8',
  });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

const kCodecNames = { h264: 'H.264', vp9: 'VP9', aac: 'AAC', opus: 'Opus' };

// The figures the page shows of the source, line by line, as ffprobe gives
// them: the picture, the frames and their rate as quorvel-cli applies them,
// the length, and each sound stream with its bytes (the sum of its packets).
function expectedFigures(name, printed, variable) {
  const { streams } = ffprobe(name, [
    '-show_entries',
    'stream=codec_type,codec_name,width,height,sample_rate,channels,bit_rate',
  ]);
  const video = streams.find((stream) => stream.codec_type === 'video');
  const sounds = streams
    .map((stream, index) => ({ ...stream, index }))
    .filter((stream) => stream.codec_type === 'audio');
  const lines = [
    `Picture: ${video.width} × ${video.height}, ${kCodecNames[video.codec_name]}`,
    `Frames: ${printed.frames} at ${readableFps(printed.fps)} fps, ${variable ? 'a variable' : 'a constant'} rate`,
  ];
  const soundLines = sounds.map((sound, i) => {
    const { packets } = ffprobe(name, [
      '-select_streams',
      String(sound.index),
      '-show_entries',
      'packet=size',
    ]);
    const bytes = packets.reduce((total, packet) => total + Number(packet.size), 0);
    const rate = sound.bit_rate === undefined ? '\\d+' : sound.bit_rate;
    return new RegExp(
      `^Sound ${i + 1}: ${kCodecNames[sound.codec_name]}, ${sound.sample_rate} Hz, ${sound.channels} channels?, ${rate} bit/s, ${bytes} bytes$`,
    );
  });
  return { lines, soundLines: sounds.length === 0 ? [/^Sound: none$/] : soundLines };
}

const sourceFigures = (page) =>
  page.$$eval('#fit-source li', (items) => items.map((item) => item.textContent));

// Chooses the file and waits for the page's answer: its name in the input,
// or a message.
async function choose(page, name) {
  await page.setInputFiles('#fit-video', path(name));
  await page.waitForFunction(
    (chosen) =>
      document.getElementById('fit-input').value === chosen ||
      /Nothing changed/.test(document.getElementById('fit-video-message').textContent),
    name,
  );
}

for (const source of kSources) {
  test(`"${source.name}" sets the dialog and the section as quorvel-cli --probe does, and shows ffprobe's figures`, async () => {
    await withPage(browser.context, async (page) => {
      await page.selectOption('#fit-container', source.container);
      await page.evaluate(() => {
        window.edits = [];
        for (const id of ['fps', 'frames'])
          document.getElementById(id).addEventListener('input', () => window.edits.push(id));
      });
      await choose(page, source.name);
      assert.equal(await page.textContent('#fit-video-message'), '');
      // Two edits, the frame rate first, as the probe's options are applied.
      assert.deepEqual(await page.evaluate(() => window.edits), ['fps', 'frames']);

      const shown = await sectionShown(page);
      assert.equal(shown.state.input, source.name);
      const printed = planned(['--probe', source.name], shown.state);
      const { fit } = printed;
      assert.deepEqual(
        await fieldTexts(page),
        Object.fromEntries(kFieldKeys.map((key) => [key, printed[key]])),
      );
      assert.deepEqual(
        {
          budget: shown.budget,
          rate: shown.rate,
          plan: shown.plan,
          notes: shown.notes,
          ffmpeg: shown.ffmpeg,
        },
        { budget: fit.budget, rate: fit.rate, plan: fit.plan, notes: fit.notes, ffmpeg: fit.ffmpeg },
      );
      assert.equal(fit.ffmpeg.length, 2);

      const figures = await sourceFigures(page);
      const { lines, soundLines } = expectedFigures(source.name, printed, source.variable);
      assert.deepEqual(figures.slice(0, 2), lines);
      const length = /^Length: (\d+\.\d{3}) s$/.exec(figures[2]);
      assert.ok(length, figures[2]);
      assert.ok(
        Math.abs(Number(length[1]) - fit.seconds) <= 0.0015,
        `${figures[2]} against ${fit.seconds} s`,
      );
      assert.equal(figures.length, 3 + soundLines.length, figures.join('\n'));
      soundLines.forEach((line, i) => assert.match(figures[3 + i], line));
    });
  });
}

test('a file this browser cannot read or decode gives one message and changes nothing; quorvel-cli reads the videos among them', async () => {
  for (const { name, text } of kUnreadable) {
    if (text !== undefined) continue;
    const run = spawnSync(cliPath, ['--probe', name], { encoding: 'utf8', cwd: scratch });
    assert.equal(run.status, 0, `${name}: ${run.stderr}`);
  }
  await withPage(browser.context, async (page) => {
    await choose(page, 'screen 30.mp4');
    const state = async () => ({
      fields: await fieldTexts(page),
      section: await sectionShown(page),
      source: await sourceFigures(page),
    });
    const before = await state();
    for (const { name, message } of kUnreadable) {
      await choose(page, name);
      assert.equal(await page.textContent('#fit-video-message'), message);
      assert.deepEqual(await state(), before, name);
    }
    // A readable one afterwards is read, and the message goes.
    await choose(page, 'clip 29.97.webm');
    assert.equal(await page.textContent('#fit-video-message'), '');
    assert.equal((await fieldTexts(page)).fps, '29.97002997002997');
  });
});

test('the media worker starts at the first video chosen, once, and no request leaves the page', async () => {
  const opened = await openPage(browser.context);
  const { page } = opened;
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('worker', (worker) => requests.push(`worker ${worker.url().slice(0, 5)}`));
  try {
    await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
    assert.deepEqual(requests, []);
    await choose(page, 'film 23.976.mkv');
    await choose(page, 'dropped frames.mp4');
    assert.deepEqual(
      requests.map((url) => url.replace(/^blob:null\/[0-9a-f-]+$/, 'blob')),
      ['blob', 'worker blob:'],
    );
    await assertNoProblems(opened);
  } finally {
    await page.close();
  }
});

test("what a video holds of sound counts while the commands' input names it", async () => {
  await withPage(browser.context, async (page) => {
    const block = ({ budget, rate, plan, notes, ffmpeg }) => ({ budget, rate, plan, notes, ffmpeg });
    await choose(page, 'screen 30.mp4');
    const read = await sectionShown(page);
    assert.deepEqual(block(read), block(planned(['--probe', 'screen 30.mp4'], read.state).fit));
    // Another name is another file, of which nothing is known.
    await page.fill('#fit-input', 'other.mkv');
    const typed = await sectionShown(page);
    assert.deepEqual(block(typed), block(planned(['--fps', '30', '--frames', '60'], typed.state).fit));
    assert.notDeepEqual(typed.notes, read.notes);
    await page.fill('#fit-input', 'screen 30.mp4');
    assert.deepEqual(await sectionShown(page), read);
  });
});

test('once a video is read, a height chosen goes to the fit as quorvel-cli --height: the plan, its picture line and the commands; another video starts at its own', async () => {
  await withPage(browser.context, async (page) => {
    const block = ({ budget, rate, plan, notes, ffmpeg }) => ({ budget, rate, plan, notes, ffmpeg });
    assert.equal(await page.isHidden('#fit-height'), true, 'no video read');
    await page.selectOption('#fit-container', 'webm');
    await page.fill('#fit-target', '300000 B');
    await choose(page, kTall.name);
    assert.equal(await page.isHidden('#fit-height'), false);
    // The source's height, then the standard ones below it (fit::CandidateHeights).
    assert.deepEqual(
      await page.$$eval('#fit-height option', (options) =>
        options.map((option) => [option.value, option.textContent]),
      ),
      [
        ['', "360 lines, the source's"],
        ['288', '288 lines'],
        ['240', '240 lines'],
        ['144', '144 lines'],
      ],
    );
    const pictures = [];
    for (const height of ['240', '144', '']) {
      await page.selectOption('#fit-height', height);
      const shown = await sectionShown(page);
      const options = ['--probe', kTall.name, ...(height === '' ? [] : ['--height', height])];
      assert.deepEqual(block(shown), block(planned(options, shown.state).fit), height);
      const line = printed(options, shown.state)
        .split('\n')
        .map((text) => text.trim())
        .find((text) => text.startsWith('Picture:'));
      pictures.push(await page.textContent('#fit-picture'));
      assert.equal(pictures.at(-1), line, height);
    }
    assert.match(pictures[0], /^Picture: +320x240 at 25 fps: /);
    assert.match(pictures[1], /^Picture: +192x144 at 25 fps: /);
    assert.match(pictures[2], /^Picture: +480x360 at 25 fps: /);
    // The height is the video's, not the link's.
    await page.selectOption('#fit-height', '144');
    await page.waitForFunction(() => location.hash.includes('target='));
    assert.doesNotMatch(await page.evaluate(() => location.hash), /height/);
    await choose(page, 'clip 29.97.webm');
    assert.equal(await page.inputValue('#fit-height'), '');
    assert.deepEqual(
      await page.$$eval('#fit-height option', (options) => options.map((option) => option.value)),
      [''],
    );
    // Another name is another file: no height to choose, none passed.
    await page.fill('#fit-input', 'other.mkv');
    assert.equal(await page.isHidden('#fit-height'), true);
  });
});
