// What the page's tests share: a page opened with a watch on everything it
// must not do (console errors and warnings, uncaught errors, requests beyond
// the page itself), its ten texts and what its fit section shows, the shared
// table of edit sequences with the field keys, and the native quorvel-cli
// that the section is held to.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pageUrl } from '../../scripts/browser.mjs';
import { calculatorStarted } from '../../scripts/page-started.mjs';

// The pages built for the tests only, beside the shipped one: on a module
// with one megabyte of memory, for the trap tests, and on one built with its
// assertions.
const testPage = (variable, name) =>
  resolve(process.env[variable] || new URL(`../../build/web/test-pages/${name}`, import.meta.url).pathname);
export const smallMemoryPagePath = testPage('QUORVEL_SMALL_MEMORY_PAGE', 'quorvel-small-memory.html');
export const assertionsPagePath = testPage('QUORVEL_ASSERTIONS_PAGE', 'quorvel-with-assertions.html');

// The native build's quorvel-cli (the web build is a cross build; the
// fixture web.native_cli builds it).
export const cliPath = resolve(
  process.env.QUORVEL_NATIVE_CLI || new URL('../../build/native/cli/quorvel-cli', import.meta.url).pathname,
);

// tests/data/edit_sequences as the C++ reader reads it, written as JSON by the
// web build (tests/web/EditSequencesJson.cpp): the fields of kFields, the
// opening texts, and rows of steps, each with the ten texts after it where
// the row states them (a checkpoint) and null elsewhere.
const editSequencesPath =
  process.env.QUORVEL_EDIT_SEQUENCES_JSON ||
  new URL('../../build/web/tests/web/edit_sequences.json', import.meta.url).pathname;
const editSequences = (() => {
  try {
    return JSON.parse(readFileSync(editSequencesPath, 'utf8'));
  } catch (error) {
    throw new Error(`${editSequencesPath}: ${error.message} (scripts/build-preset.sh web writes it)`, {
      cause: error,
    });
  }
})();

export const kFieldKeys = editSequences.fields.map((field) => field.key);
export const kEditKeys = editSequences.fields.filter((field) => field.edit).map((field) => field.key);

// { opening: {key: text}, rows: [{ name, typeable, steps: [{ field, text, expected }] }] }
// The test's sources, each made into the folder by ffmpeg from its words
// (make), or written as it stands (text).
export function makeSources(folder, sources) {
  for (const { name, make, text } of sources) {
    if (text !== undefined) {
      writeFileSync(join(folder, name), text);
      continue;
    }
    const made = spawnSync('ffmpeg', ['-v', 'error', ...make, '-y', join(folder, name)], {
      encoding: 'utf8',
    });
    assert.equal(made.status, 0, `${name}: ${made.stderr}`);
  }
}

export function loadEditSequences() {
  return structuredClone(editSequences);
}

// Opens url in a new page of context. problems() lists what went wrong
// since; every test ends by asserting it is empty. reopen() loads the page
// afresh, in the opening state. Both return once the calculator started.
export async function openPage(context, url = pageUrl(), { beforeLoad } = {}) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning')
      problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('dialog', (dialog) => {
    problems.push(`dialog: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  const document = url.replace(/#.*$/, '');
  page.on('request', (request) => {
    // blob: is a file of this device that the page itself opened.
    if (request.url().replace(/#.*$/, '') !== document && !request.url().startsWith('blob:'))
      problems.push(`request: ${request.url().slice(0, 100)}`);
  });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await calculatorStarted(page);
  const reopen = async () => {
    await page.goto(document);
    await calculatorStarted(page);
  };
  return { page, problems: () => problems, reopen };
}

export async function assertNoProblems(opened) {
  assert.deepEqual(opened.problems(), []);
}

// Runs body(page) on a page opened at url (by default the page under test),
// asserts that nothing went wrong meanwhile, and closes it.
export async function withPage(context, url, body) {
  if (typeof url === 'function') [url, body] = [undefined, url];
  const opened = await openPage(context, url);
  try {
    await body(opened.page);
    await assertNoProblems(opened);
  } finally {
    await opened.page.close();
  }
}

// The ten texts, by key.
export function fieldTexts(page) {
  return page.evaluate((keys) => {
    const texts = {};
    for (const key of keys) {
      const element = document.getElementById(key);
      texts[key] =
        element === null ? null : element.tagName === 'INPUT' ? element.value : element.textContent;
    }
    return texts;
  }, kFieldKeys);
}

// Replaces a field's whole text by typing: select it all, then type the new
// text (or delete the selection, for an empty one).
export async function typeInto(page, key, text) {
  await page.focus(`#${key}`);
  await page.evaluate((id) => document.getElementById(id).select(), key);
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.type(text);
}

// Replaces a field's whole text at once with an input event, as autofill or
// an assistive tool does.
export function setValue(page, key, text) {
  return page.evaluate(
    ([id, value]) => {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    },
    [key, text],
  );
}

// What the fit section shows, in quorvel-cli's terms: its state, and the
// lines of its block that are not hidden.
export function sectionShown(page) {
  return page.evaluate(() => {
    const texts = (selector) =>
      [...document.querySelectorAll(selector)]
        .filter((e) => !e.closest('[hidden]'))
        .map((e) => e.textContent);
    return {
      state: {
        target: document.getElementById('fit-target').value,
        container: document.getElementById('fit-container').value,
        margin: document.getElementById('fit-margin').value,
        input: document.getElementById('fit-input').value,
        output: document.getElementById('fit-output').value,
      },
      budget: texts('.fit-budget li'),
      rate: document.getElementById('fit-rate').textContent,
      plan: document.getElementById('fit-plan').textContent,
      notes: texts('#fit-notes li'),
      ffmpeg: texts('.fit-command code'),
    };
  });
}

// Presses "Make it fit" and waits for the Save link or the message.
export async function makeItFit(page) {
  await page.click('#fit-make');
  await page.waitForFunction(
    () =>
      !document.getElementById('fit-save').hidden ||
      document.getElementById('fit-make-message').textContent !== '',
    undefined,
    { timeout: 120000 },
  );
}

// The sizes of a file's first audio stream's packets.
export function audioPacketSizes(file) {
  const run = spawnSync(
    'ffprobe',
    ['-v', 'error', '-select_streams', 'a:0', '-show_entries', 'packet=size', '-of', 'csv=p=0', file],
    { encoding: 'utf8', maxBuffer: 1 << 26 },
  );
  assert.equal(run.status, 0, run.stderr);
  return run.stdout
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => Number(line.replace(/,$/, '')));
}
