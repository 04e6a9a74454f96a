// The browser's muxers measured in the browser: streams encoded by ffmpeg,
// copied packet by packet into the media library's WebM and MP4 outputs in
// headless Chromium (in-page.js, bundled with the library as the page's
// worker is), and the browser's own audio encoder over pink noise. Shared
// by scripts/measure-browser-overheads.mjs, which fits the table's rows, and
// tests/web/browser_overheads.test.mjs, which holds them.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from '../browser.mjs';

const require = createRequire(import.meta.url);

export const overheadScript = fileURLToPath(new URL('../measure-container-overheads.py', import.meta.url));

// The measuring's figures as scripts/measure-container-overheads.py has
// them, read from it, so that both makers' rows are measured alike: the
// picture's size and rate, the frame rates, the lengths, the audio rates,
// its cases as [video seconds, audio seconds, kbit/s], and the excess's
// rates and lengths.
export const plan = (() => {
  const read = spawnSync(
    'python3',
    [
      '-c',
      `
import importlib.util, json, os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))  # the script's own modules beside it
spec = importlib.util.spec_from_file_location("overheads", sys.argv[1])
m = importlib.util.module_from_spec(spec)
spec.loader.exec_module(m)
print(json.dumps({"videoSize": m.VIDEO_SIZE, "videoBits": m.VIDEO_BITS, "frameRates": m.FRAME_RATES,
                  "lengths": m.LENGTHS, "audioKbit": m.AUDIO_KBIT, "cases": list(m.cases()),
                  "excessKbit": m.EXCESS_KBIT, "excessSeconds": m.EXCESS_SECONDS}))`,
      overheadScript,
    ],
    { encoding: 'utf8' },
  );
  if (read.status !== 0) throw new Error(`${overheadScript}: ${read.stderr}`);
  return JSON.parse(read.stdout);
})();

// Each codec of a browser row, encoded by ffmpeg into a file the library
// reads. H.264 keeps x264's B-frames, whose reordering costs MP4 a table more
// than a browser's encoder without them would: the dearer case.
const kVideoEncoders = {
  vp9: { extension: 'webm', words: ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8'] },
  avc: { extension: 'mp4', words: ['-c:v', 'libx264', '-preset', 'medium'] },
  av1: { extension: 'webm', words: ['-c:v', 'libsvtav1', '-preset', '12'] },
};
const kAudioEncoders = {
  opus: { extension: 'webm', words: ['-c:a', 'libopus', '-vbr', 'constrained'] },
  aac: { extension: 'm4a', words: ['-c:a', 'aac'] },
};
export const videoEncoderWords = (codec) => kVideoEncoders[codec].words.join(' ');
export const audioEncoderWords = (codec) => kAudioEncoders[codec].words.join(' ');

function ffmpeg(words) {
  const done = spawnSync('ffmpeg', ['-nostdin', '-hide_banner', '-v', 'error', '-y', ...words], {
    encoding: 'utf8',
  });
  if (done.status !== 0) throw new Error(`ffmpeg ${words.join(' ')}: ${done.stderr}`);
}

// As the overhead script makes its sources: moving pictures with heavy
// noise at a small size, stereo pink noise.
const noiseVideo = (rate, seconds) => [
  '-f',
  'lavfi',
  '-i',
  `testsrc2=size=${plan.videoSize}:rate=${rate},noise=alls=60:allf=t+u,format=yuv420p`,
  '-t',
  String(seconds),
];
const pinkNoise = (seconds, sampleRate) => [
  '-f',
  'lavfi',
  '-i',
  `anoisesrc=color=pink:sample_rate=${sampleRate}:seed=1:amplitude=0.5[l];` +
    `anoisesrc=color=pink:sample_rate=${sampleRate}:seed=2:amplitude=0.5[r];[l][r]amerge=inputs=2`,
  '-t',
  String(seconds),
];

const safe = (text) => text.replace(/[^0-9A-Za-z]/g, '_');

// The video of that codec at that frame rate, `seconds` long, in folder; its name.
export function makeVideo(folder, codec, rate, seconds) {
  const name = `video-${codec}-${safe(rate)}-${seconds}.${kVideoEncoders[codec].extension}`;
  ffmpeg([
    ...noiseVideo(rate, seconds),
    ...kVideoEncoders[codec].words,
    '-b:v',
    String(plan.videoBits),
    join(folder, name),
  ]);
  return name;
}

// The audio of that codec at kbit/s (k = 1024), 48 kHz; its name.
export function makeAudio(folder, codec, kbit, seconds) {
  const name = `audio-${codec}-${kbit}-${seconds}.${kAudioEncoders[codec].extension}`;
  ffmpeg([
    ...pinkNoise(seconds, 48000),
    ...kAudioEncoders[codec].words,
    '-ar',
    '48000',
    '-b:a',
    String(kbit * 1024),
    join(folder, name),
  ]);
  return name;
}

// Stereo pink noise as interleaved 32-bit floats at 48 kHz, for the browser's encoder; its name.
export function makePcm(folder, seconds) {
  const name = `pink-${seconds}.f32`;
  ffmpeg([...pinkNoise(seconds, 48000), '-f', 'f32le', '-ar', '48000', join(folder, name)]);
  return name;
}

export const fraction = (rate) => {
  const [numerator, denominator = '1'] = rate.split('/');
  return Number(numerator) / Number(denominator);
};

// The library as the page carries it, with the measuring module.
async function bundle() {
  const esbuild = require('esbuild');
  const built = await esbuild.build({
    entryPoints: [fileURLToPath(new URL('in-page.js', import.meta.url))],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    target: 'es2022',
    logLevel: 'warning',
  });
  return built.outputFiles[0].text;
}

// The library exports no package.json: read it beside the root's lock.
export const libraryVersion = () =>
  JSON.parse(readFileSync(new URL('../../node_modules/mediabunny/package.json', import.meta.url), 'utf8'))
    .version;

// A page of its own origin in headless Chromium that serves the folder's
// files to itself (no network: every address is answered here).
export async function openMuxing(folder) {
  const script = await bundle();
  const browser = await launchBrowser();
  // localhost: a secure context, where WebCodecs' encoders are.
  const origin = 'http://localhost:9';
  const page = await browser.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.route('**/*', (route) => {
    const { pathname } = new URL(route.request().url());
    if (pathname === '/')
      return route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>muxing</title>' });
    if (pathname === '/in-page.js') return route.fulfill({ contentType: 'text/javascript', body: script });
    try {
      return route.fulfill({ body: readFileSync(join(folder, decodeURIComponent(pathname.slice(1)))) });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
  await page.goto(`${origin}/`);
  await page.addScriptTag({ url: `${origin}/in-page.js` });
  const chromiumVersion = browser.browser.version();
  return {
    chromiumVersion,
    problems,
    // {size, frames, audioPackets, packetBytes} of the copy.
    mux: ({ format, video, audio, videoSeconds, audioSeconds }) =>
      page.evaluate((job) => window.quorvelMuxing.mux(job), {
        format,
        videoUrl: `${origin}/${video}`,
        audioUrl: `${origin}/${audio}`,
        videoSeconds,
        audioSeconds,
      }),
    // {bytes, packets} the browser's encoder wrote.
    encodeAudio: ({ codec, pcm, bitsPerSecond }) =>
      page.evaluate((job) => window.quorvelMuxing.encodeAudio(job), {
        codec,
        pcmUrl: `${origin}/${pcm}`,
        bitsPerSecond,
        sampleRate: 48000,
      }),
    // {bytes} of the picture the browser's encoder wrote at a constant rate.
    encodeVideo: ({ codec, video, bitsPerSecond }) =>
      page.evaluate((job) => window.quorvelMuxing.encodeVideo(job), {
        codec,
        url: `${origin}/${video}`,
        bitsPerSecond,
      }),
    close: () => browser.close(),
  };
}

// A case as scripts/measure-container-overheads.py records it, so that the
// script fits and checks it as it does its own: the audio packets counted as
// the fit counts them, the seconds of the frames copied.
export function caseFigures(profile, rate, { videoSeconds, audioSeconds, kbit }, muxed) {
  return {
    profile: profile.key,
    rate,
    video_seconds: videoSeconds,
    audio_seconds: audioSeconds,
    kbit,
    frames: muxed.frames,
    packets: Math.ceil((audioSeconds * profile.audioSampleRate) / profile.samplesPerAudioFrame),
    seconds: muxed.frames / fraction(rate),
    size: muxed.size,
    overhead: muxed.size - muxed.packetBytes,
  };
}

// The browser's rows of the build's profile table (quorvel_profile_table).
export function browserProfiles(tablePath) {
  return JSON.parse(readFileSync(tablePath, 'utf8')).profiles.filter(
    (profile) => profile.maker === 'browser',
  );
}
