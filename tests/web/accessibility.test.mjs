// axe-core's WCAG 2 A and AA rules and its best practices, on the desktop
// and on a phone, in the light and the dark colour scheme, and with a video
// read: no violation.
// The page's policy blocks added script elements, so axe is evaluated
// through the browser's debugging protocol instead.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, pageUrl, phoneScreen } from '../../scripts/browser.mjs';
import { assertNoProblems, openPage, setValue, smallMemoryPagePath, withPage } from './fixture.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

async function violations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    });
    return {
      passed: results.passes.map((rule) => rule.id),
      violations: results.violations.map(
        (v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`,
      ),
    };
  });
}

// The rules that matter most here did run, and found nothing.
async function assertNoViolation(page) {
  const { passed, violations: found } = await violations(page);
  assert.deepEqual(found, []);
  for (const rule of [
    'label',
    'color-contrast',
    'html-has-lang',
    'document-title',
    'landmark-one-main',
    'meta-viewport',
    'region',
  ])
    assert.ok(passed.includes(rule), `rule ${rule} did not run`);
}

const screens = {
  desktop: { viewport: { width: 1000, height: 700 } },
  phone: phoneScreen,
};
for (const [screen, options] of Object.entries(screens)) {
  for (const colorScheme of ['light', 'dark']) {
    test(`no violation on the ${screen} in the ${colorScheme} scheme`, async () => {
      const context = await browser.newContext({ ...options, colorScheme });
      const opened = await openPage(context);
      const { page } = opened;
      assert.equal(
        await page.evaluate((scheme) => matchMedia(`(prefers-color-scheme: ${scheme})`).matches, colorScheme),
        true,
      );
      await assertNoViolation(page);
      await assertNoProblems(opened);
      await context.close();
    });
  }
}

test('no violation with the failure message shown', async () => {
  const context = await browser.newContext();
  await withPage(context, pageUrl(smallMemoryPagePath), async (page) => {
    await setValue(page, 'gain', '4'.repeat(2 << 20));
    assert.notEqual(await page.textContent('#failure'), '');
    await assertNoViolation(page);
  });
  await context.close();
});

test('no violation with a video read, nor with one that cannot be, on a phone in the dark scheme, which does not scroll sideways', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvel-accessibility-'));
  const context = await browser.newContext({ ...phoneScreen, colorScheme: 'dark' });
  try {
    const video = join(scratch, 'a clip with a rather long name, as phones give them, 20261217_093412.mp4');
    const made = spawnSync(
      'ffmpeg',
      [
        '-v',
        'error',
        '-f',
        'lavfi',
        '-i',
        'testsrc2=size=96x54:rate=25',
        '-f',
        'lavfi',
        '-i',
        'sine=sample_rate=48000',
        '-frames:v',
        '10',
        '-c:v',
        'libx264',
        '-c:a',
        'aac',
        '-shortest',
        '-y',
        video,
      ],
      { encoding: 'utf8' },
    );
    assert.equal(made.status, 0, made.stderr);
    const broken = join(scratch, 'not a video.mp4');
    writeFileSync(broken, 'this is no video at all\n');
    await withPage(context, async (page) => {
      const fitsTheScreen = () => page.evaluate(() => document.documentElement.scrollWidth <= innerWidth);
      await page.setInputFiles('#fit-video', video);
      await page.waitForFunction(() => document.querySelectorAll('#fit-source li').length > 0);
      assert.ok(await fitsTheScreen(), "the source's figures scroll sideways");
      await assertNoViolation(page);
      await page.setInputFiles('#fit-video', broken);
      await page.waitForFunction(() =>
        /Nothing changed/.test(document.getElementById('fit-video-message').textContent),
      );
      assert.ok(await fitsTheScreen(), 'the message scrolls sideways');
      await assertNoViolation(page);
    });
  } finally {
    await context.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('Make it fit on a phone in the dark scheme: its button, the height choice, Cancel and the link a finger high, no violation, nothing scrolls sideways', async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'quorvel-accessibility-'));
  const context = await browser.newContext({ ...phoneScreen, colorScheme: 'dark' });
  try {
    const video = join(scratch, 'a clip with a rather long name, as phones give them, 20261217_093412.mp4');
    const made = spawnSync(
      'ffmpeg',
      [
        '-v',
        'error',
        '-f',
        'lavfi',
        '-i',
        'testsrc2=size=160x90:rate=25,noise=alls=40:allf=t',
        '-t',
        '12',
        '-c:v',
        'libx264',
        '-preset',
        'ultrafast',
        '-qp',
        '4',
        '-y',
        video,
      ],
      { encoding: 'utf8' },
    );
    assert.equal(made.status, 0, made.stderr);
    await withPage(context, async (page) => {
      const height = async (selector) => (await page.locator(selector).boundingBox()).height;
      const fitsTheScreen = () => page.evaluate(() => document.documentElement.scrollWidth <= innerWidth);
      await page.click('#fit-commands summary'); // folded on a phone
      await page.selectOption('#fit-container', 'webm');
      await page.fill('#fit-target', '300000 B');
      await page.setInputFiles('#fit-video', video);
      await page.waitForFunction(() => !document.getElementById('fit-make').disabled);
      assert.ok((await height('#fit-make')) >= 44);
      assert.ok((await height('#fit-height')) >= 44, 'the height choice, offered once a video is read');
      assert.ok(
        (await height('#fit-made-as')) >= 44,
        'the profile to make the file in, offered once the encoders answered',
      );
      // VP9, which meets this noisy clip's target; Chromium's H.264 (the default) writes far above it.
      await page.selectOption('#fit-made-as', 'browser-webm');
      await page.click('#fit-make');
      await page.waitForFunction(() => !document.getElementById('fit-cancel').hidden);
      assert.ok((await height('#fit-cancel')) >= 44);
      await page.waitForFunction(() => !document.getElementById('fit-save').hidden, undefined, {
        timeout: 120000,
      });
      assert.ok((await height('#fit-save')) >= 44);
      assert.ok(await fitsTheScreen(), 'the result scrolls sideways');
      await assertNoViolation(page);
    });
  } finally {
    await context.close();
    rmSync(scratch, { recursive: true, force: true });
  }
});

// The names the browser's accessibility tree gives the nine fields and the
// fit section's text fields, as a screen reader reads them. The seconds' visible label continues the
// minutes' row; alone, it would not say what the field holds.
test('every field is named by its label, the seconds as "Clip length (sec)" beside its visible "and (sec):"', async () => {
  const context = await browser.newContext();
  await withPage(context, async (page) => {
    const session = await context.newCDPSession(page);
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const names = nodes.filter((node) => node.role?.value === 'textbox').map((node) => node.name?.value);
    // In no particular order: the tree lists the section's fields first.
    assert.deepEqual(
      names.sort(),
      [
        'Number of frames:',
        'Frames / sec:',
        'Clip length (min):',
        'Clip length (sec)',
        'Audio (kBYTE):',
        'Audio (kBIT):',
        'Video (kBIT):',
        'Gain (%):',
        'Diskspace (MB):',
        'Target',
        'Margin (%)',
        'Input file',
        'Output file',
      ].sort(),
    );
    assert.equal(await page.textContent('label[for=seconds]'), 'and (sec):');
    assert.ok(await page.isVisible('label[for=seconds]'));
  });
  await context.close();
});
