// The same page, byte for byte, in the browser engine $QUORVEL_ENGINE
// (chromium, firefox or webkit: scripts/engines.mjs): the calculator at
// every checkpoint of the shared edit sequences, the fit section's states
// as quorvel-cli prints them, a clip read through the chooser as
// quorvel-cli --probe reads it, the worker's encoders, and Make it fit in
// what the engine does right; no console error.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pageUrl } from '../../scripts/browser.mjs';
import { engineMissing, openEngine, waitFor } from '../../scripts/engines.mjs';
import { cliPath, fieldTexts, kFieldKeys, loadEditSequences, makeSources, sectionShown } from './fixture.mjs';

const engine = process.env.QUORVEL_ENGINE || 'chromium';
const missing = engineMissing(engine);

// The line under Make it fit where the page leaves out what the engine is
// known to fail at (web/page/engine-faults.js), the profiles it may offer,
// and the codecs of a file made of a source whose sound must be encoded.
const kKnownFaults = {
  chromium: { note: '', offers: null, codecs: / \+ (Opus|AAC), / },
  firefox: { note: '', offers: null, codecs: / \+ (Opus|AAC), / },
  webkit: {
    note: /^In WebKitGTK the page makes no encoded sound, AV1, VP9: /,
    offers: ['browser-mp4', 'browser-mp4-opus'],
    codecs: /\(H\.264, /,
  },
}[engine];

const h264 = ['-c:v', 'libx264', '-preset', 'ultrafast'];
const kSources = [
  {
    name: 'clip 25.mp4',
    make: [
      ...['-f', 'lavfi', '-i', 'testsrc2=size=96x54:rate=25'],
      ...['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'],
      ...['-frames:v', '25', ...h264, '-c:a', 'aac', '-b:a', '64k', '-shortest'],
    ],
  },
  // A clean picture, which every engine's encoders meet a rate on, in
  // 4:2:0 (Firefox decodes no 4:4:4 H.264); no sound.
  {
    name: 'silent.mp4',
    make: [
      ...['-f', 'lavfi', '-i', 'testsrc2=size=160x90:rate=25'],
      ...['-t', '2', ...h264, '-crf', '8', '-pix_fmt', 'yuv420p'],
    ],
  },
  {
    name: 'pcm sound.mov',
    make: [
      ...['-f', 'lavfi', '-i', 'testsrc2=size=160x90:rate=25'],
      ...['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'],
      ...[
        '-t',
        '2',
        ...h264,
        '-crf',
        '8',
        '-pix_fmt',
        'yuv420p',
        '-c:a',
        'pcm_s16le',
        '-ac',
        '2',
        '-shortest',
      ],
    ],
  },
];

let page;
let scratch;
before(async () => {
  // As the Chromium suites fail without chromium: a missing engine is a machine not set up.
  if (missing) throw new Error(`${engine}: ${missing}`);
  scratch = mkdtempSync(join(tmpdir(), `quorvel-engines-${engine}-`));
  makeSources(scratch, kSources);
  page = await openEngine(engine);
});
after(async () => {
  await page?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A field's whole text replaced at once, as autofill does; a list's choice
// as a user makes it.
function setFields(values) {
  return page.evaluate((entries) => {
    for (const [id, value] of entries) {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }, values);
}

// The page opened afresh, once its module built the dialog and the section.
async function openPage() {
  await page.open(pageUrl());
  await waitFor(
    page,
    (ids) => ids.every((id) => document.getElementById(id) !== null),
    [...kFieldKeys, 'fit-target', 'fit-video'],
    { what: 'the dialog and the section built' },
  );
}

async function assertNoProblems() {
  assert.deepEqual(await page.problems(), []);
}

// quorvel-cli's JSON for those options and the section's state, run beside the sources.
function cli(options, { target, container, margin, input, output }) {
  const args = ['--json', ...options];
  if (target !== '') args.push('--target', target);
  args.push('--container', container, '--margin', margin, '--ffmpeg', input, output);
  const run = spawnSync(cliPath, args, { encoding: 'utf8', cwd: scratch });
  assert.ok(run.status === 0 || run.status === 3, `${cliPath} ${args.join(' ')}: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

async function assertSameAsCli(options) {
  const shown = await sectionShown(page);
  const printed = cli(options, shown.state);
  const { fit } = printed;
  assert.deepEqual(await fieldTexts(page), Object.fromEntries(kFieldKeys.map((key) => [key, printed[key]])));
  assert.deepEqual(
    { budget: shown.budget, rate: shown.rate, plan: shown.plan, notes: shown.notes, ffmpeg: shown.ffmpeg },
    { budget: fit.budget, rate: fit.rate, plan: fit.plan, notes: fit.notes, ffmpeg: fit.ffmpeg },
  );
}

// Every case runs in every engine: what one is known to fail at, the page
// leaves out there (kKnownFaults), and the case holds it to that.
test(`${engine}: the shared edit sequences give each checkpoint's texts`, async () => {
  const { rows } = loadEditSequences();
  let checkpoints = 0;
  for (const row of rows.filter((candidate) => candidate.typeable)) {
    await openPage();
    for (const [index, { field, text, expected }] of row.steps.entries()) {
      await setFields([[field, text]]);
      if (!expected) continue;
      assert.deepEqual(await fieldTexts(page), expected, `${row.name} after set ${index + 1}`);
      checkpoints += 1;
    }
  }
  assert.ok(checkpoints > 0);
  await assertNoProblems();
});

// Each state: the dialog's edits and the section's fields, as quorvel-cli's options.
const kSectionStates = [
  { name: 'as the page opens', fields: [], options: [] },
  {
    name: 'a target in MB, Matroska, a margin of 2.5',
    fields: [
      ['fit-target', '8 MB'],
      ['fit-container', 'mkv'],
      ['fit-margin', '2.5'],
    ],
    options: [],
  },
  {
    name: 'the dialog edited, odd names',
    fields: [
      ['minutes', '90'],
      ['audio_kbit', '96'],
      ['fit-target', '700 MiB'],
      ['fit-input', "it's a film.mov"],
      ['fit-output', 'out $HOME.mp4'],
    ],
    options: ['--minutes', '90', '--audio-kbit', '96'],
  },
  { name: 'a target too small to fit', fields: [['fit-target', '1000 B']], options: [] },
  {
    name: 'a target in KiB, WebM, no margin',
    fields: [
      ['fit-target', '4500 KiB'],
      ['fit-container', 'webm'],
      ['fit-margin', '0'],
    ],
    options: [],
  },
];

test(`${engine}: the fit section's states are quorvel-cli's`, async () => {
  for (const state of kSectionStates) {
    await openPage();
    await setFields(state.fields);
    await assertSameAsCli(state.options).catch((error) => {
      error.message = `${state.name}: ${error.message}`;
      throw error;
    });
  }
  await assertNoProblems();
});

async function choose(name) {
  await page.setFile('#fit-video', join(scratch, name));
  await waitFor(
    page,
    (chosen) =>
      document.getElementById('fit-input').value === chosen ||
      /Nothing changed/.test(document.getElementById('fit-video-message').textContent),
    name,
    { what: `"${name}" read` },
  );
  assert.equal(await page.evaluate(() => document.getElementById('fit-video-message').textContent), '');
}

test(`${engine}: a clip chosen is read as quorvel-cli --probe reads it`, async () => {
  await openPage();
  await choose('clip 25.mp4');
  await assertSameAsCli(['--probe', 'clip 25.mp4']);
  await assertNoProblems();
});

// The page's worker started as the page starts it, and asked which of the
// page data's profiles it encodes before it read any video: WebKitGTK 2.50
// crashes where an encoder's check is the first media call.
test(`${engine}: the worker names the profiles it encodes though no video was read`, async () => {
  await openPage();
  const answer = await page.evaluate(async () => {
    const text = document.getElementById('media-worker').textContent.trim();
    const packed = new Blob([Uint8Array.from(atob(text), (c) => c.charCodeAt(0))]);
    const code = await new Response(packed.stream().pipeThrough(new DecompressionStream('gzip'))).blob();
    const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const rows = JSON.parse(document.getElementById('page-data').textContent).fit.madeHere;
    const reply = await new Promise((resolve) => {
      worker.addEventListener('message', ({ data }) => resolve(data));
      worker.postMessage({ id: 1, kind: 'encoders', rows });
    });
    worker.terminate();
    return { reply, keys: rows.map((row) => row.key) };
  });
  assert.ok(answer.reply.encodable.length > 0, JSON.stringify(answer.reply));
  assert.ok(answer.reply.encodable.every((key) => answer.keys.includes(key)));
  await assertNoProblems();
});

// Presses Make it fit on a video chosen, once it may be pressed: what the
// page offered, and the line of the file made (or its message).
async function makeItFit(name, target) {
  await openPage();
  await setFields([
    ['fit-target', `${target} B`],
    ['fit-margin', '1'],
  ]);
  await choose(name);
  await waitFor(page, () => !document.getElementById('fit-make').disabled, undefined, {
    what: 'Make it fit enabled',
  });
  const offered = await page.evaluate(() => ({
    keys: [...document.getElementById('fit-made-as').options].map((option) => option.value),
    note: document.getElementById('fit-make-note').textContent,
    sounds: [...document.getElementById('fit-audio').options].map((option) => option.value),
    plain: document.getElementById('fit-made-rate').textContent,
  }));
  await page.click('#fit-make');
  const made = await waitFor(
    page,
    () => {
      const message = document.getElementById('fit-make-message').textContent;
      if (message !== '') return { message };
      const save = document.getElementById('fit-save');
      return save.hidden ? null : { line: document.getElementById('fit-made').textContent };
    },
    undefined,
    { timeout: 240000, what: 'a file made, or a message' },
  );
  assert.equal(made.message, undefined, made.message);
  const bytes = Number(/: ([\d,]+) bytes/.exec(made.line)[1].replaceAll(',', ''));
  assert.ok(bytes > 0 && bytes <= target, made.line);
  return { offered, line: made.line };
}

test(`${engine}: Make it fit offers what the engine does right and makes a file at most the target`, async () => {
  const { offered } = await makeItFit('silent.mp4', 60000);
  assert.ok(offered.keys.length > 0);
  if (kKnownFaults.offers)
    assert.ok(
      offered.keys.every((key) => kKnownFaults.offers.includes(key)),
      offered.keys,
    );
  if (typeof kKnownFaults.note === 'string') assert.equal(offered.note, kKnownFaults.note);
  else assert.match(offered.note, kKnownFaults.note);
  await assertNoProblems();
});

// A sound no container made here holds as it is: encoded, or where the
// engine is known to crash on that, left out.
test(`${engine}: a video whose sound must be encoded is made`, async () => {
  const { offered, line } = await makeItFit('pcm sound.mov', 200000);
  assert.match(line, kKnownFaults.codecs, line);
  // Where the engine cannot encode sound, no rate is offered or planned.
  const rates = offered.sounds.filter((value) => /^\d+$/.test(value));
  if (kKnownFaults.note) {
    assert.deepEqual(rates, [], offered.sounds.join());
    assert.match(offered.plain, /no sound/, offered.plain);
  } else assert.ok(rates.length > 0, offered.sounds.join());
  await assertNoProblems();
});
