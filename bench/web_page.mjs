// The web page's figures, in headless Chromium; it passes or fails nothing.
//   node bench/web_page.mjs [PAGE] [LOADS]     (defaults: build/web/quorvel.html, 41)
//
// - its size, raw and gzipped, whole and in its two parts: the calculator
//   with its section (everything but the media worker's script), and the
//   media worker's script, which the page keeps gzipped and starts only
//   once a video is chosen (its code gzipped, and its block as the page
//   holds it, base64, gzipped once more as a server would send it);
// - the first contentful paint (which holds the maker; the calculator's
//   module starts after it), median over LOADS loads, beside a bare page
//   with the same controls as static HTML with their opening texts and no
//   script, in the same run and alternating with it, as a ratio; and the
//   time until the calculator shows its opening texts;
// - the in-page time of one keystroke, with the fit section shown and
//   recalculated, from the input event until every text
//   is written (the handling is synchronous), median over the keystrokes of
//   typing a plan into every field, timed by script this benchmark injects:
//   the page itself holds no probe;
// - the page's encode beside ffmpeg's, where ffmpeg is installed: one clip
//   made here (640x360, 10 s at 25 fps, a noisy picture, pink noise for
//   sound, H.264 and AAC in MP4) made to fit one target in webm (VP9 and
//   Opus), once by the page's "Make it fit" (from pressing it until its
//   Save link is offered) and once by ffmpeg's two passes (quorvel-cli
//   --encode where the native build has it, else the two commands the page
//   prints, run by sh), in the same run: each one's frames per second of
//   wall time, their ratio, and each file's share of the target.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gunzipSync, gzipSync } from 'node:zlib';
import { launchBrowser, pagePath, pageUrl } from '../scripts/browser.mjs';
import { calculatorStarted } from '../scripts/page-started.mjs';

const page = resolve(process.argv[2] || pagePath);
const loads = Number(process.argv[3] || 41);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const html = readFileSync(page, 'utf8');
const gzipped = (text) => gzipSync(Buffer.from(text, 'utf8'), { level: 9 }).length;
const raw = (text) => Buffer.byteLength(text, 'utf8');
const workerBlock = /<script type="application\/gzip" id="media-worker">([\s\S]*?)<\/script>/.exec(html);
const block = workerBlock ? workerBlock[1] : '';
const worker = workerBlock ? gunzipSync(Buffer.from(block, 'base64')).toString('utf8') : '';
const calculator = workerBlock ? html.replace(workerBlock[0], '') : html;
console.log(`page                  ${page}`);
console.log(`size                  ${kib(raw(html))} raw, ${kib(gzipped(html))} gzipped in all`);
console.log(
  `  calculator          ${kib(raw(calculator))} raw, ${kib(gzipped(calculator))} gzipped: the page less the media worker's script (aim: at most 48 KiB gzipped)`,
);
console.log(
  `  media worker        ${kib(raw(worker))} raw, ${kib(gzipped(worker))} gzipped: its script (aim: at most 140 KiB gzipped); in the page ${kib(raw(block))} of base64, ${kib(gzipped(block))} gzipped`,
);

const browser = await launchBrowser();
const scratch = mkdtempSync(join(tmpdir(), 'quorvel-bench-'));
try {
  const tab = await browser.context.newPage();

  // The bare page: the page as it stands after its opening, with its scripts
  // and its policy taken out and every field's text written into its markup.
  await tab.goto(pageUrl(page));
  await calculatorStarted(tab);
  const bare = await tab.evaluate(() => {
    const copy = document.documentElement.cloneNode(true);
    for (const input of copy.querySelectorAll('input'))
      input.setAttribute('value', document.getElementById(input.id).value);
    for (const element of copy.querySelectorAll('script, noscript, meta[http-equiv]')) element.remove();
    return `<!DOCTYPE html>\n${copy.outerHTML}`;
  });
  const barePath = join(scratch, 'bare.html');
  writeFileSync(barePath, bare);

  // When the calculator's first field is in the page: its dialog is built
  // with its opening texts in that task.
  await tab.addInitScript(() => {
    new MutationObserver((changes, observer) => {
      if (!document.querySelector('#dialog input')) return;
      window.calculatorShown = performance.now();
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  });
  const firstPaint = async (url) => {
    await tab.goto('about:blank');
    await tab.goto(url);
    return tab.evaluate(
      () =>
        new Promise((done) => {
          const look = () => {
            const entry = performance.getEntriesByName('first-contentful-paint')[0];
            if (entry && window.calculatorShown !== undefined)
              done({ paint: entry.startTime, calculator: window.calculatorShown });
            else setTimeout(look, 10);
          };
          look();
        }),
    );
  };
  await firstPaint(pageUrl(page));
  await firstPaint(pageUrl(barePath));
  const ours = [];
  const bares = [];
  for (let i = 0; i < loads; ++i) {
    ours.push(await firstPaint(pageUrl(page)));
    bares.push(await firstPaint(pageUrl(barePath)));
  }
  const [paint, barePaint] = [median(ours.map((o) => o.paint)), median(bares.map((b) => b.paint))];
  console.log(
    `first contentful paint ${paint.toFixed(1)} ms, bare page ${barePaint.toFixed(1)} ms: ${(paint / barePaint).toFixed(2)}x (aim: at most 1.1x; median of ${loads} loads each)`,
  );
  console.log(
    `calculator shown      ${median(ours.map((o) => o.calculator)).toFixed(1)} ms after the navigation's start, its texts written (median)`,
  );

  // One keystroke: each field's text as it grows while a plan is typed into
  // it key by key, each repeated so that the clock's coarse steps do not
  // count. The disk space comes last and sets the video bit rate.
  await tab.goto(pageUrl(page));
  await calculatorStarted(tab);
  const plan = [
    ['frames', '135000'],
    ['fps', '29.97'],
    ['minutes', '90'],
    ['seconds', '30'],
    ['audio_kbyte', '16'],
    ['audio_kbit', '128'],
    ['video', '1200'],
    ['gain', '30'],
    ['disk', '700'],
  ];
  const edits = plan.flatMap(([key, text]) => [...text].map((_, i) => [key, text.slice(0, i + 1)]));
  const times = await tab.evaluate((list) => {
    const repeats = 200;
    return list.map(([key, text]) => {
      const field = document.getElementById(key);
      const start = performance.now();
      for (let i = 0; i < repeats; ++i) {
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }
      return ((performance.now() - start) / repeats) * 1000;
    });
  }, edits);
  console.log(
    `one keystroke         ${median(times).toFixed(1)} µs in the page, input event to every text written (median over ${edits.length} keystrokes)`,
  );

  await encodeBesideFfmpeg(tab, scratch);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

// The page's "Make it fit" beside ffmpeg's two passes, on one clip and one
// target.
async function encodeBesideFfmpeg(tab, folder) {
  if (spawnSync('ffmpeg', ['-version']).status !== 0) {
    console.log('encode                skipped: no ffmpeg on PATH');
    return;
  }
  const seconds = 10;
  const fps = 25;
  const frames = seconds * fps;
  const target = 1000000; // bytes: 800 kbit/s over the clip, sound included
  const clip = 'clip.mp4';
  const made = spawnSync(
    'ffmpeg',
    [
      '-v',
      'error',
      '-f',
      'lavfi',
      '-i',
      `testsrc2=size=640x360:rate=${fps},noise=alls=30:allf=t`,
      '-f',
      'lavfi',
      '-i',
      'anoisesrc=color=pink:amplitude=0.3:sample_rate=48000',
      '-t',
      String(seconds),
      '-c:v',
      'libx264',
      '-preset',
      'veryfast',
      '-crf',
      '18',
      '-pix_fmt',
      'yuv420p',
      '-c:a',
      'aac',
      '-b:a',
      '128k',
      '-shortest',
      '-y',
      join(folder, clip),
    ],
    { encoding: 'utf8' },
  );
  if (made.status !== 0) {
    console.log(`encode                skipped: ffmpeg made no clip: ${made.stderr.trim()}`);
    return;
  }

  // The page: the section set as a user sets it, the video chosen, and the
  // time from pressing the button until the Save link is offered.
  await tab.goto(pageUrl(page));
  await calculatorStarted(tab);
  await tab.selectOption('#fit-container', 'webm');
  await tab.fill('#fit-target', `${target} B`);
  await tab.setInputFiles('#fit-video', join(folder, clip));
  await tab.waitForFunction((name) => document.getElementById('fit-input').value === name, clip);
  await tab.waitForFunction(() => !document.getElementById('fit-make').disabled, undefined, {
    timeout: 60000,
  });
  // VP9 and Opus, as quorvel-cli's webm below (the page's default is MP4).
  await tab.selectOption('#fit-made-as', 'browser-webm');
  const passes = [await tab.textContent('#fit-pass1'), await tab.textContent('#fit-pass2')];
  let start = performance.now();
  await tab.click('#fit-make');
  await tab.waitForFunction(
    () =>
      !document.getElementById('fit-save').hidden ||
      document.getElementById('fit-make-message').textContent !== '',
    undefined,
    { timeout: 600000 },
  );
  const pageSeconds = (performance.now() - start) / 1000;
  const failed = await tab.textContent('#fit-make-message');
  let pageBytes = NaN;
  if (failed === '') {
    const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#fit-save')]);
    const saved = join(folder, 'page.webm');
    await download.saveAs(saved);
    pageBytes = statSync(saved).size;
  }

  // ffmpeg: quorvel-cli's encode where it is built, else the page's two
  // commands, which name the clip and output.webm in this folder.
  const cli = new URL('../build/native/cli/quorvel-cli', import.meta.url).pathname;
  const byCli = existsSync(cli);
  const output = join(folder, 'output.webm');
  start = performance.now();
  const runs = byCli
    ? [
        spawnSync(cli, ['--target', `${target} B`, '--container', 'webm', '--encode', clip, output], {
          cwd: folder,
          encoding: 'utf8',
        }),
      ]
    : passes.map((command) => spawnSync('sh', ['-c', command], { cwd: folder, encoding: 'utf8' }));
  const ffmpegSeconds = (performance.now() - start) / 1000;
  const ffmpegFailed = runs.find((run) => run.status !== 0);
  const ffmpegBytes = !ffmpegFailed && existsSync(output) ? statSync(output).size : NaN;

  const share = (bytes) =>
    Number.isNaN(bytes) ? 'no file' : `${((bytes / target) * 100).toFixed(1)} % of the target`;
  const [pageFps, ffmpegFps] = [frames / pageSeconds, frames / ffmpegSeconds];
  console.log(
    `encode                ${frames} frames of 640x360 at ${fps} fps with sound, to ${target} bytes in webm (VP9 and Opus)`,
  );
  console.log(
    `  page                ${pageFps.toFixed(1)} fps (${pageSeconds.toFixed(1)} s), ${share(pageBytes)}${failed ? `: ${failed}` : ''}`,
  );
  console.log(
    `  ffmpeg              ${ffmpegFps.toFixed(1)} fps (${ffmpegSeconds.toFixed(1)} s, ${byCli ? 'quorvel-cli --encode' : "the page's two passes"}), ${share(ffmpegBytes)}${ffmpegFailed ? `: ${ffmpegFailed.stderr.trim().split('\n').at(-1)}` : ''}`,
  );
  console.log(
    `  ratio               the page at ${(pageFps / ffmpegFps).toFixed(2)}x ffmpeg's frames per second`,
  );
}
