#!/usr/bin/env node
// Measures what each of the profile table's browser rows writes beside its
// streams, and what the browser's audio encoder writes above its nominal
// rate, in the system's Chromium with the media library the page carries.
//
//   node scripts/measure-browser-overheads.mjs --profiles build/native/fit/container-profiles.json
//       [--profile NAME] [--figures FILE]
//
// writes the browser rows of fit/ContainerOverheads.def (--profile: that
// row's line alone), keeping ffmpeg's. The muxing is
// scripts/browser-muxing/muxing.mjs: streams ffmpeg encodes, copied packet by
// packet into the library's WebM or MP4 output as the page's worker makes
// it, at the lengths, frame rates and audio rates of
// scripts/measure-container-overheads.py; that script then fits, writes and
// reports the figures (--from-figures) exactly as it does its own, so that
// both makers' rows share one model, one fit and one tolerance.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import {
  audioEncoderWords,
  browserProfiles,
  caseFigures,
  libraryVersion,
  makeAudio,
  makePcm,
  makeVideo,
  openMuxing,
  overheadScript,
  plan,
  videoEncoderWords,
} from './browser-muxing/muxing.mjs';

const root = new URL('..', import.meta.url).pathname;

// The overhead script's own cases: lengths and rates vary, the audio also apart from the video.
const kCases = plan.cases.map(([videoSeconds, audioSeconds, kbit]) => ({ videoSeconds, audioSeconds, kbit }));
const {
  frameRates: kFrameRates,
  lengths: kLengths,
  audioKbit: kAudioKbit,
  excessKbit: kExcessKbit,
  excessSeconds: kExcessSeconds,
} = plan;

function fail(message) {
  console.error(`measure-browser-overheads: ${message}`);
  process.exit(1);
}

const { values: options } = parseArgs({
  options: {
    profiles: { type: 'string' },
    profile: { type: 'string' },
    figures: { type: 'string' },
    table: { type: 'string', default: join(root, 'fit', 'ContainerOverheads.def') },
  },
});
if (!options.profiles) fail("--profiles is missing (the build's fit/container-profiles.json)");
const table = JSON.parse(readFileSync(options.profiles, 'utf8'));
const rows = browserProfiles(options.profiles).filter(
  (profile) => !options.profile || profile.key === options.profile,
);
if (rows.length === 0)
  fail(
    `--profile ${options.profile}: the browser's rows are ${browserProfiles(options.profiles)
      .map((p) => p.key)
      .join(', ')}`,
  );
// This browser has no AAC encoder: an AAC row's excess is ffmpeg's aac's, the row that encodes it.
const ffmpegAac = table.profiles.find(
  (profile) => profile.maker === 'ffmpeg' && profile.audioEncoder === 'aac',
);

const folder = mkdtempSync(join(tmpdir(), 'quorvel-browser-overheads-'));
const started = Date.now();
let muxing;
try {
  const longest = Math.max(...kLengths);
  const videos = new Map();
  const audios = new Map();
  for (const profile of rows) {
    for (const rate of kFrameRates) {
      const key = `${profile.videoEncoder} ${rate}`;
      if (!videos.has(key)) videos.set(key, makeVideo(folder, profile.videoEncoder, rate, longest));
    }
    for (const kbit of kAudioKbit) {
      const key = `${profile.audioEncoder} ${kbit}`;
      if (!audios.has(key)) audios.set(key, makeAudio(folder, profile.audioEncoder, kbit, longest));
    }
  }
  const pcm = new Map(kExcessSeconds.map((seconds) => [seconds, makePcm(folder, seconds)]));
  muxing = await openMuxing(folder);
  const measuredWith = `mediabunny ${libraryVersion()} in Chromium ${muxing.chromiumVersion}`;

  const measured = [];
  for (const profile of rows) {
    for (const rate of kFrameRates) {
      for (const muxCase of kCases) {
        const muxed = await muxing.mux({
          format: profile.muxer,
          video: videos.get(`${profile.videoEncoder} ${rate}`),
          audio: audios.get(`${profile.audioEncoder} ${muxCase.kbit}`),
          videoSeconds: muxCase.videoSeconds,
          audioSeconds: muxCase.audioSeconds,
        });
        measured.push(caseFigures(profile, rate, muxCase, muxed));
      }
    }
  }

  const excess = {};
  const excessFigures = [];
  const rowsMeasuredWith = {};
  const encoded = new Map(); // the rows share an encoder
  for (const profile of rows) {
    rowsMeasuredWith[profile.key] = measuredWith;
    if (profile.audioEncoder === 'aac') {
      excess[profile.key] = ffmpegAac.overhead.audioExcessPercent;
      rowsMeasuredWith[profile.key] +=
        ` (its audio excess ${ffmpegAac.key}'s, ffmpeg's aac: this browser has no AAC encoder)`;
      continue;
    }
    for (const kbit of kExcessKbit) {
      for (const seconds of kExcessSeconds) {
        const key = `${profile.audioEncoder} ${kbit} ${seconds}`;
        if (!encoded.has(key)) {
          const bitsPerSecond = kbit * 1024;
          const { bytes } = await muxing.encodeAudio({
            codec: profile.audioEncoder,
            pcm: pcm.get(seconds),
            bitsPerSecond,
          });
          const nominal = (bitsPerSecond * seconds) / 8;
          encoded.set(key, (100 * (bytes - nominal)) / nominal);
        }
        excessFigures.push([profile.key, kbit, seconds, encoded.get(key)]);
      }
    }
    excess[profile.key] = Math.max(...excessFigures.filter((f) => f[0] === profile.key).map((f) => f[3]));
  }
  if (muxing.problems.length) fail(`the page failed: ${muxing.problems.join('; ')}`);

  const codecs = (words) => [...new Set(rows.map(words))].join(', ');
  const how =
    `written by scripts/measure-browser-overheads.mjs in headless Chromium; how: streams ffmpeg encoded ` +
    `(the same noise at ${plan.videoSize}, ${plan.videoBits} bit/s: ${codecs((p) => videoEncoderWords(p.videoEncoder))}; ` +
    `pink noise at ${kAudioKbit.join(' and ')} kbit/s: ${codecs((p) => audioEncoderWords(p.audioEncoder))}) ` +
    `copied packet by packet into the media library's WebM or MP4 output (new WebMOutputFormat(), new ` +
    `Mp4OutputFormat(), BufferTarget, as the page's worker makes them), at the same lengths and frame rates, fitted ` +
    `by the same script to the same model; overhead = the output's size - sum of the packets added. Audio excess: ` +
    `the browser's own encoder (WebCodecs through the library, the worker's settings) over stereo pink noise at ` +
    `${kExcessKbit.join(', ')} kbit/s (k = 1024), ${kExcessSeconds.join(' and ')} s, the largest; where this ` +
    `browser has no encoder of the row's codec (AAC), ffmpeg's figure for that codec.`;
  const figuresPath = options.figures || join(folder, 'figures.json');
  writeFileSync(
    figuresPath,
    JSON.stringify({ measured, excess, excess_figures: excessFigures, measured_with: rowsMeasuredWith, how }),
  );
  const fitted = spawnSync(
    'python3',
    [
      overheadScript,
      '--profiles',
      options.profiles,
      '--from-figures',
      figuresPath,
      '--table',
      options.table,
      ...(options.profile ? ['--profile', options.profile] : []),
    ],
    { stdio: 'inherit' },
  );
  if (fitted.status !== 0) fail('the fit failed');
  console.log(`measured in ${Math.round((Date.now() - started) / 1000)} s`);
} finally {
  if (muxing) await muxing.close();
  rmSync(folder, { recursive: true, force: true });
}
