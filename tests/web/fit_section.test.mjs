// The section "Will it fit?" in Chromium: its figures, notes and commands
// are quorvel-cli's for the same figures (the native build's quorvel-cli,
// run here), a preset's target stays put under the dialog's edits, the
// section's state in the fragment, and its live regions speaking once typing
// pauses. A video read through its chooser: video_source.test.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { launchBrowser, pageUrl } from '../../scripts/browser.mjs';
import {
  cliPath,
  fieldTexts,
  kEditKeys,
  kFieldKeys,
  openPage,
  assertNoProblems,
  sectionShown,
  setValue,
  typeInto,
  withPage,
} from './fixture.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

// quorvel-cli's JSON for those field edits and the section's state.
function cli(edits, { target, container, margin, input, output }) {
  const args = ['--json', ...edits.flatMap(([key, text]) => [`--${key.replaceAll('_', '-')}`, text])];
  if (target !== '') args.push('--target', target);
  args.push('--container', container, '--margin', margin, '--ffmpeg', input, output);
  const run = spawnSync(cliPath, args, { encoding: 'utf8' });
  const answer = JSON.parse(run.stdout);
  // With --ffmpeg, a plan that does not fit has a status of its own.
  assert.equal(
    run.status,
    answer.fit.status === 'fits' ? 0 : 3,
    `${cliPath} ${args.join(' ')}: ${run.stderr}`,
  );
  return answer;
}

async function assertSameAsCli(page, edits) {
  const shown = await sectionShown(page);
  const printed = cli(edits, shown.state);
  const { fit } = printed;
  assert.deepEqual(await fieldTexts(page), Object.fromEntries(kFieldKeys.map((key) => [key, printed[key]])));
  assert.deepEqual(
    { budget: shown.budget, rate: shown.rate, plan: shown.plan, notes: shown.notes, ffmpeg: shown.ffmpeg },
    { budget: fit.budget, rate: fit.rate, plan: fit.plan, notes: fit.notes, ffmpeg: fit.ffmpeg },
  );
  return fit;
}

test('after typing in the dialog, the section shows what quorvel-cli prints for the same figures', async () => {
  await withPage(browser.context, async (page) => {
    const fit = await assertSameAsCli(page, []);
    assert.equal(fit.status, 'fits');
    assert.equal(fit.ffmpeg.length, 2);
    // A comma in the frame rate, a gain and the size typed last: notes on
    // each, and the dialog's disk space as the target.
    const edits = [
      ['minutes', '90'],
      ['fps', '29,97'],
      ['audio_kbit', '128'],
      ['gain', '12'],
      ['disk', '700'],
    ];
    for (const [key, text] of edits) await typeInto(page, key, text);
    const typed = await assertSameAsCli(page, edits);
    assert.ok(
      typed.notes.some((note) => note.includes('"29,97" reads as 29')),
      typed.notes.join('\n'),
    );
    assert.equal(typed.target_given, false);
  });
});

test('after choosing a container, a target, a margin and odd names, the section still shows what quorvel-cli prints', async () => {
  await withPage(browser.context, async (page) => {
    const edits = [
      ['seconds', '30'],
      ['minutes', '0'],
      ['audio_kbit', '96'],
    ];
    for (const [key, text] of edits) await typeInto(page, key, text);
    await page.selectOption('#fit-container', 'webm');
    assert.equal(await page.inputValue('#fit-output'), 'output.webm', 'the extension follows the container');
    await typeInto(page, 'fit-target', '8 MiB');
    await typeInto(page, 'fit-margin', '2.5');
    const fit = await assertSameAsCli(page, edits);
    assert.equal(fit.container, 'webm');
    assert.match(fit.ffmpeg[1], /libvpx-vp9/);
    await typeInto(page, 'fit-output', "-my clip 'ü'.webm");
    await typeInto(page, 'fit-input', 'a;b $(c).mkv');
    await assertSameAsCli(page, edits);
    await page.selectOption('#fit-container', 'avi');
    assert.equal(await page.inputValue('#fit-output'), "-my clip 'ü'.avi");
    await assertSameAsCli(page, edits);
    // No room: quorvel-cli prints no commands, and neither does the section.
    await typeInto(page, 'fit-target', '1 kB');
    const none = await assertSameAsCli(page, edits);
    assert.deepEqual(none.ffmpeg, []);
    assert.match(await page.textContent('#fit-rate'), /^Does not fit/);
    assert.ok(await page.isVisible('#fit-commands-note'));
  });
});

test('a name with a control character gets no passes, and the note says why', async () => {
  await withPage(browser.context, async (page) => {
    await setValue(page, 'fit-input', 'in\tx.mkv');
    assert.equal(await page.isVisible('#fit-pass1'), false);
    assert.equal(
      await page.textContent('#fit-commands-note'),
      'No commands: the input name holds the control character 0x09; each printed pass must be one line.',
    );
    await setValue(page, 'fit-input', 'in.mkv');
    assert.ok(await page.isVisible('#fit-pass1'));
  });
});

test('a target the fit cannot take is named, and nothing is planned', async () => {
  await withPage(browser.context, async (page) => {
    await typeInto(page, 'fit-target', '700 MB!');
    assert.match(await page.textContent('.fit-errors'), /Target: "700 MB!" is not a size above 0/);
    assert.equal(await page.isVisible('#fit-rate'), false);
    await typeInto(page, 'fit-target', '1e15');
    assert.match(await page.textContent('.fit-errors'), /^Target: "1e15" is above the largest target/);
    await typeInto(page, 'fit-margin', '51');
    assert.match(await page.textContent('.fit-errors'), /Margin: "51" is not a percentage from 0 to 50/);
    await typeInto(page, 'fit-target', '');
    await typeInto(page, 'fit-margin', '0');
    assert.equal(await page.isVisible('.fit-errors'), false);
    assert.ok(await page.isVisible('#fit-rate'));
  });
});

test('a medium from the list sets the target, which a later edit of the dialog leaves as it is', async () => {
  await withPage(browser.context, async (page) => {
    const chosen = await page.$eval('#fit-medium', (select) =>
      [...select.options].find((o) => o.text.startsWith('CD-R 80 min')),
    );
    assert.ok(chosen, 'no CD-R 80 min in the list');
    await page.selectOption('#fit-medium', { label: 'CD-R 80 min: 702.77 MB' });
    assert.equal(await page.inputValue('#fit-target'), '736905216 B');
    await typeInto(page, 'disk', '100');
    await typeInto(page, 'gain', '30');
    assert.equal(await page.inputValue('#fit-target'), '736905216 B');
    assert.equal(await page.inputValue('#fit-medium'), '736905216 B');
    const fit = await assertSameAsCli(page, [
      ['disk', '100'],
      ['gain', '30'],
    ]);
    assert.equal(fit.target_bytes, 736905216);
    assert.equal(fit.target_given, true);
    // Typed over, the target is the user's own and the list shows none.
    await typeInto(page, 'fit-target', '700');
    assert.equal(await page.inputValue('#fit-medium'), '');
  });
});

test('the fragment keeps the container, margin and target beside the field texts, and a page opened with it shows them', async () => {
  await withPage(browser.context, async (page) => {
    await page.selectOption('#fit-container', 'mkv');
    await typeInto(page, 'fit-margin', '3');
    await typeInto(page, 'fit-target', '650 MiB');
    await page.waitForFunction(
      () => location.hash.includes('margin=3') && location.hash.includes('target=650%20MiB'),
    );
    const hash = await page.evaluate(() => location.hash);
    assert.match(hash, /&container=mkv(&|$)/);
    assert.match(hash, /&target=650%20MiB(&|$)/);
    // Still a full fragment: all nine field keys, shown without recalculating.
    for (const key of kEditKeys) assert.match(hash, new RegExp(`[#&]${key}=`));
    const texts = await fieldTexts(page);
    const shown = await sectionShown(page);
    const opened = await openPage(browser.context, `${pageUrl()}${hash}`);
    assert.deepEqual(await fieldTexts(opened.page), texts);
    assert.deepEqual(await sectionShown(opened.page), shown);
    // A container that is no profile is ignored; missing keys are the opening state.
    await opened.page.evaluate(() => {
      location.hash = 'container=ogg&frames=1000';
    });
    await opened.page.waitForFunction(() => document.getElementById('frames').value === '1000');
    assert.equal(await opened.page.inputValue('#fit-container'), 'mp4');
    assert.equal(await opened.page.inputValue('#fit-margin'), '1');
    assert.equal(await opened.page.inputValue('#fit-target'), '');
    await assertNoProblems(opened);
    await opened.page.close();
  });
});

test('the fitted rate and the byte count are spoken once typing pauses, not at every keystroke', async () => {
  // The page's clock is Playwright's, so the pause is exact and no figure
  // depends on how fast the machine types.
  const context = await browser.newContext();
  await context.clock.install({ time: 0 });
  try {
    await withPage(context, async (page) => {
      await context.clock.pauseAt(1_000_000);
      const spoken = () =>
        page.evaluate(() => [
          document.getElementById('bytes-spoken').textContent,
          document.getElementById('fit-rate-spoken').textContent,
        ]);
      const shown = () =>
        page.evaluate(() => [
          document.getElementById('bytes').textContent,
          document.getElementById('fit-rate').textContent,
        ]);
      assert.deepEqual(await spoken(), await shown());
      assert.deepEqual(
        await page.$$eval('#bytes-spoken, #fit-rate-spoken, #bytes', (e) =>
          e.map((x) => [x.getAttribute('role'), x.getAttribute('aria-live')]),
        ),
        [
          [null, 'off'],
          ['status', null],
          ['status', null],
        ],
      );
      const before = await spoken();
      await typeInto(page, 'video', '15');
      await context.clock.runFor(999);
      await typeInto(page, 'video', '1500');
      const after = await shown();
      assert.notDeepEqual(after, before);
      await context.clock.runFor(999);
      assert.deepEqual(await spoken(), before, 'spoken before typing paused for a second');
      await context.clock.runFor(1);
      assert.deepEqual(await spoken(), after, 'spoken once typing paused for a second');
    });
  } finally {
    await context.close();
  }
});
