// The browser's rows' overheads hold in the browser: a few copies at
// lengths the fit did not see, muxed as scripts/measure-browser-overheads.mjs
// muxes them, held to the table by the overhead script's own check and
// tolerance (the model at most 2 KiB + 0.02 % of the file below the
// overhead, at most 2 KiB + 0.5 % above). The rows are the page's own: the
// whole rows of those its data block offers ("madeHere").
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  caseFigures,
  makeAudio,
  makeVideo,
  openMuxing,
  overheadScript,
  plan,
} from '../../scripts/browser-muxing/muxing.mjs';
import { makeSources } from './fixture.mjs';

const root = new URL('../..', import.meta.url).pathname;
const pageDataPath = process.env.QUORVEL_PAGE_DATA || join(root, 'build/web/web/page-data.json');
const browserProfilesPath =
  process.env.QUORVEL_BROWSER_PROFILES || join(root, 'build/web/web/browser-profiles.json');
// The browser's rows whole, those the page's data block offers.
const madeHere = JSON.parse(readFileSync(browserProfilesPath, 'utf8')).profiles;
const pageRows = JSON.parse(readFileSync(pageDataPath, 'utf8')).fit.madeHere;

// Neither of the fit's lengths (10, 30, 60, 120 s), each frame rate, the
// audio as long and shorter.
const kCases = [
  { rate: plan.frameRates[0], videoSeconds: 20, audioSeconds: 20, kbit: plan.audioKbit[0] },
  { rate: plan.frameRates[1], videoSeconds: 45, audioSeconds: 15, kbit: plan.audioKbit[1] },
];
for (const muxCase of kCases) assert.ok(!plan.lengths.includes(muxCase.videoSeconds));
const longest = Math.max(...kCases.map((c) => c.videoSeconds));

let folder;
let muxing;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'quorvel-browser-overheads-test-'));
  muxing = await openMuxing(folder);
});
after(async () => {
  await muxing?.close();
  rmSync(folder, { recursive: true, force: true });
});

test("each browser row models what the library's muxer writes at lengths the fit did not see", async () => {
  assert.deepEqual(
    madeHere.map((profile) => profile.maker),
    madeHere.map(() => 'browser'),
  );
  assert.ok(madeHere.length > 0);
  assert.deepEqual(
    pageRows.map((row) => row.key),
    madeHere.map((profile) => profile.key),
  );
  const sources = new Map();
  const source = (key, make) => {
    if (!sources.has(key)) sources.set(key, make());
    return sources.get(key);
  };
  const measured = [];
  for (const profile of madeHere) {
    for (const muxCase of kCases) {
      const muxed = await muxing.mux({
        format: profile.muxer,
        video: source(`${profile.videoEncoder} ${muxCase.rate}`, () =>
          makeVideo(folder, profile.videoEncoder, muxCase.rate, longest),
        ),
        audio: source(`${profile.audioEncoder} ${muxCase.kbit}`, () =>
          makeAudio(folder, profile.audioEncoder, muxCase.kbit, longest),
        ),
        videoSeconds: muxCase.videoSeconds,
        audioSeconds: muxCase.audioSeconds,
      });
      measured.push(caseFigures(profile, muxCase.rate, muxCase, muxed));
    }
  }
  assert.deepEqual(muxing.problems, []);
  const figures = join(folder, 'figures.json');
  writeFileSync(figures, JSON.stringify({ measured }));
  const checked = spawnSync(
    'python3',
    [
      overheadScript,
      '--profiles',
      browserProfilesPath,
      '--check',
      '--from-figures',
      figures,
      '--table',
      join(root, 'fit/ContainerOverheads.def'),
    ],
    { encoding: 'utf8' },
  );
  assert.equal(checked.status, 0, `${checked.stdout}${checked.stderr}`);
  // Every row was checked, none left out.
  for (const profile of madeHere) assert.match(checked.stdout, new RegExp(`^${profile.key} `, 'm'));
});

// An encoder of each codec a row says its container holds as it is
// (ffprobe's names, as the worker reports a source's).
const kEncoderOf = { aac: 'aac', mp3: 'libmp3lame', ac3: 'ac3', opus: 'libopus', vorbis: 'libvorbis' };

test("each codec a browser row holds as it is goes into the library's muxer by copy", async () => {
  const video = new Map();
  for (const profile of madeHere) {
    if (!video.has(profile.videoEncoder))
      video.set(profile.videoEncoder, makeVideo(folder, profile.videoEncoder, '25', 2));
    for (const codec of profile.copyableAudioCodecs) {
      assert.ok(kEncoderOf[codec], `${profile.key}: no encoder here for ${codec}`);
      const audio = `held-${codec}.mkv`;
      makeSources(folder, [
        {
          name: audio,
          make: ['-f', 'lavfi', '-i', 'sine=d=2:sample_rate=48000', '-ac', '2', '-c:a', kEncoderOf[codec]],
        },
      ]);
      const muxed = await muxing.mux({
        format: profile.muxer,
        video: video.get(profile.videoEncoder),
        audio,
        videoSeconds: 2,
        audioSeconds: 2,
      });
      assert.ok(
        muxed.audioPackets > 0 && muxed.size > muxed.packetBytes,
        `${profile.key} with ${codec}: ${JSON.stringify(muxed)}`,
      );
    }
  }
});
