#!/usr/bin/env node
// Measures the lowest bits per pixel of a frame at which each of the
// profile table's browser video encoders meets the rate it is asked, in the
// system's Chromium through the media library as the page's worker runs it:
//
//   node scripts/measure-browser-floors.mjs --profiles build/native/fit/container-profiles.json [--check]
//
// prints each codec's figure, for the browser rows of fit/EncoderRates.def;
// with --check fails (exit 1) where one differs from the table's.
// The picture and the steps are scripts/measure-encoder-rates.py's (moving
// test pictures under light noise at a moderate size, thousandths of a bit
// per pixel, met within 10 %, by bisection), so that both makers' floors are
// measured alike; the source is ffmpeg's, nearly lossless, which the
// browser decodes and encodes again.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { browserProfiles, openMuxing } from './browser-muxing/muxing.mjs';

const kWidth = 640;
const kHeight = 360;
const kRate = 25;
const kSeconds = 4;
const kNoise = 10;
const kStep = 0.001;
const kSteps = 256;
const kOver = 0.1;

const { values: options } = parseArgs({
  options: { profiles: { type: 'string' }, check: { type: 'boolean', default: false } },
});
if (!options.profiles) {
  console.error("measure-browser-floors: --profiles is missing (the build's fit/container-profiles.json)");
  process.exit(1);
}
const rows = browserProfiles(options.profiles);
const codecs = [...new Set(rows.map((profile) => profile.videoEncoder))];
const tableFigure = (codec) =>
  rows.find((profile) => profile.videoEncoder === codec).videoRates.lowestBitsPerPixel;
let differing = 0;
const folder = mkdtempSync(join(tmpdir(), 'quorvel-browser-floors-'));
let muxing;
try {
  const source = 'floor.mp4';
  const made = spawnSync(
    'ffmpeg',
    [
      ...['-v', 'error', '-y', '-f', 'lavfi', '-i'],
      `testsrc2=size=${kWidth}x${kHeight}:rate=${kRate},noise=alls=${kNoise}:allf=t+u,format=yuv420p`,
      ...[
        '-t',
        String(kSeconds),
        '-c:v',
        'libx264',
        '-preset',
        'ultrafast',
        '-crf',
        '8',
        join(folder, source),
      ],
    ],
    { encoding: 'utf8' },
  );
  if (made.status !== 0) throw new Error(made.stderr);
  muxing = await openMuxing(folder);
  for (const codec of codecs) {
    const meets = async (steps) => {
      const bitsPerSecond = Math.round(steps * kStep * kWidth * kHeight * kRate);
      const { bytes } = await muxing.encodeVideo({ codec, video: source, bitsPerSecond });
      return bytes * 8 <= bitsPerSecond * kSeconds * (1 + kOver);
    };
    let low = 0;
    let high = kSteps;
    while (high - low > 1) {
      const middle = (low + high) >> 1;
      if (await meets(middle)) high = middle;
      else low = middle;
    }
    const found = high === kSteps && !(await meets(high)) ? 'not met' : (high * kStep).toFixed(3);
    const table = tableFigure(codec).toFixed(3);
    if (found !== table) ++differing;
    console.log(
      `${codec}: ${found} bits per pixel (Chromium ${muxing.chromiumVersion}); table ${table}` +
        (found !== table ? '  DIFFERS' : ''),
    );
  }
  if (muxing.problems.length) throw new Error(`the page failed: ${muxing.problems.join('; ')}`);
  if (options.check && differing > 0) {
    console.error(`${differing} of the browser's floors differ from fit/EncoderRates.def`);
    process.exitCode = 1;
  }
} finally {
  if (muxing) await muxing.close();
  rmSync(folder, { recursive: true, force: true });
}
