// Before "Make it fit", in Chromium: a plan whose picture gets fewer bits
// per pixel than its encoder needs, or whose sound takes most of the
// target, is said to be starved, with buttons that take the way through (a
// lower sound rate, a lower height); and the maker's own sound, copied,
// encoded at a rate or left out, is what the saved file holds, at most the
// target.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../scripts/browser.mjs';
import { audioPacketSizes, makeSources, withPage } from './fixture.mjs';

const sine = ['-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000'];
const kSources = [
  // A phone's picture, 720 lines of moving noise, with AAC sound.
  {
    name: 'phone.mp4',
    make: [
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=1280x720:rate=25,noise=alls=40:allf=t',
      ...sine,
      '-t',
      '2',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-qp',
      '30',
      '-c:a',
      'aac',
      '-b:a',
      '128k',
      '-shortest',
    ],
  },
  // Opus in WebM, which the page's WebM can copy as it is.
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
];

let browser;
let scratch;
const path = (name) => join(scratch, name);
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'quorvel-starved-plan-'));
  makeSources(scratch, kSources);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The target set, the video chosen and made here in the page's WebM.
async function ready(page, name, target) {
  await page.fill('#fit-target', `${target} B`);
  await page.setInputFiles('#fit-video', path(name));
  await page.waitForFunction((chosen) => document.getElementById('fit-input').value === chosen, name);
  await page.waitForFunction(() => document.getElementById('fit-made-as').options.length > 0);
  await page.selectOption('#fit-made-as', 'browser-webm');
  await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
}

const warning = (page) =>
  page.evaluate(() => {
    const shownText = (id) => {
      const element = document.getElementById(id);
      return element.hidden ? null : element.textContent;
    };
    return {
      shown: !document.getElementById('fit-starved').hidden,
      why: document.getElementById('fit-starved-why').textContent,
      audio: shownText('fit-starved-audio'),
      height: shownText('fit-starved-height'),
    };
  });

test('a starved plan is said before Make it fit, and its buttons take the way through', async () => {
  await withPage(browser.context, async (page) => {
    await ready(page, 'phone.mp4', '40000');
    // The maker's own sound stays below a quarter of the target (32 kbit/s
    // for 2 s is 8,000 bytes); the picture is still short of bits.
    assert.equal(await page.inputValue('#fit-audio'), '32000');
    let shown = await warning(page);
    assert.ok(shown.shown);
    assert.match(
      shown.why,
      /^The target is too small for this clip: at this size the picture gets \d+ % of the least its encoder keeps to/,
    );
    assert.equal(shown.audio, null, 'the sound is already below a quarter');
    assert.match(shown.height, /^\d+ lines$/);
    assert.equal(await page.isDisabled('#fit-make'), false, 'it may still be tried');
    // More sound than the picture can spare: a lower rate is offered too.
    await page.selectOption('#fit-audio', '96000');
    shown = await warning(page);
    assert.match(shown.why, /the sound takes \d+ % of it/);
    assert.equal(shown.audio, 'Sound at 32 kbit/s');
    await page.click('#fit-starved-audio');
    assert.equal(await page.inputValue('#fit-audio'), '32000');
    shown = await warning(page);
    await page.click('#fit-starved-height');
    assert.equal(`${await page.inputValue('#fit-height')} lines`, shown.height);
    assert.equal((await warning(page)).shown, false, 'fed at the height offered');
    // A target that feeds the picture as it is: no warning.
    await page.selectOption('#fit-height', '');
    await page.fill('#fit-target', '400000 B');
    assert.equal((await warning(page)).shown, false);
  });
});

// Copied packet for packet, encoded at the rate chosen, or left out; each
// file at most the target.
test('each sound the maker offers makes a file that fits and holds the sound as chosen', async () => {
  await withPage(browser.context, async (page) => {
    await ready(page, 'clip.webm', '100000');
    const offered = await page.$$eval('#fit-audio option', (options) =>
      options.map((option) => option.value),
    );
    assert.deepEqual(offered, ['copy', '96000', '64000', '48000', '32000', '24000', 'none']);
    assert.equal(await page.inputValue('#fit-audio'), 'copy', 'the copy takes less than half the target');
    const read = audioPacketSizes(path('clip.webm'));
    for (const { sound, streams } of [
      { sound: 'copy', streams: ['vp9', 'opus'] },
      { sound: '24000', streams: ['vp9', 'opus'] },
      { sound: 'none', streams: ['vp9'] },
    ]) {
      await page.selectOption('#fit-audio', sound);
      await page.click('#fit-make');
      await page.waitForFunction(() => !document.getElementById('fit-save').hidden, undefined, {
        timeout: 120000,
      });
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#fit-save')]);
      const saved = path(`sound ${sound}.webm`);
      await download.saveAs(saved);
      const bytes = statSync(saved).size;
      assert.ok(bytes <= 100000, `${sound}: ${bytes} bytes over the target`);
      const probed = spawnSync(
        'ffprobe',
        ['-v', 'error', '-show_entries', 'stream=codec_name', '-of', 'csv=p=0', saved],
        { encoding: 'utf8' },
      );
      assert.deepEqual(probed.stdout.trim().split('\n'), streams, sound);
      if (sound === 'none') continue;
      const written = audioPacketSizes(saved);
      const copied = written.length >= read.length - 1 && read.join().includes(written.join());
      assert.equal(copied, sound === 'copy', `${sound}: copied only where chosen`);
      // 24 kbit/s for 3 s is about 9,000 bytes; the source's 96 kbit/s four times that.
      if (sound !== 'copy') {
        const soundBytes = written.reduce((total, size) => total + size, 0);
        assert.ok(soundBytes < 12000, `${sound}: ${soundBytes} bytes of sound`);
      }
    }
  });
});
