// The page in each browser engine the tests run it in, behind one small
// API: Chromium under Playwright (scripts/browser.mjs), Firefox ESR under
// puppeteer-core over WebDriver BiDi, and WebKitGTK through its WebDriver
// (W3C WebDriver over HTTP) on an X server of its own. All three are
// Debian's packages (chromium, firefox-esr, webkit2gtk-driver); nothing here
// downloads a browser.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import puppeteer from 'puppeteer-core';
import { launchBrowser } from './browser.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

const firefoxPath = process.env.QUORVEL_FIREFOX || '/usr/bin/firefox-esr';
const webkitDriverPath = process.env.QUORVEL_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowserPath =
  process.env.QUORVEL_WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Why an engine cannot run here (its program missing), or null.
export function engineMissing(name) {
  const needed = {
    chromium: [process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium'],
    firefox: [firefoxPath],
    webkit: [webkitDriverPath, miniBrowserPath, '/usr/bin/Xvfb'],
  }[name];
  const missing = needed.filter((path) => !existsSync(path));
  return missing.length > 0
    ? `${missing.join(', ')} missing (scripts/install-deps.sh test installs it)`
    : null;
}

// Installed in the page after each load where the driver itself reports no
// console (WebKit's WebDriver): the page's errors and warnings from then on.
function watchConsole() {
  if (window.quorvelEngineProblems) return;
  const problems = (window.quorvelEngineProblems = []);
  for (const type of ['error', 'warn']) {
    const original = console[type].bind(console);
    console[type] = (...args) => {
      problems.push(`console ${type === 'warn' ? 'warning' : type}: ${args.map(String).join(' ')}`);
      original(...args);
    };
  }
  window.addEventListener('error', (event) => problems.push(`uncaught: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) => problems.push(`uncaught: ${event.reason}`));
}

/**
 * One page of an engine. evaluate(fn, arg) runs fn(arg) in the page and
 * gives what it returns (awaited; JSON-like values only).
 * @typedef {object} EnginePage
 * @property {string} engine
 * @property {string} version the browser's
 * @property {(url: string) => Promise<void>} open
 * @property {(fn: Function, arg?: any) => Promise<any>} evaluate
 * @property {(selector: string, path: string) => Promise<void>} setFile
 * @property {(selector: string) => Promise<void>} click
 * @property {() => Promise<string[]>} problems console errors and warnings, uncaught errors
 * @property {() => Promise<void>} close
 */

// Waits until fn(arg) in the page is truthy; its value, or a failure that
// says what was waited for.
export async function waitFor(page, fn, arg, { timeout = 30000, what = 'the condition' } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > until) throw new Error(`${page.engine}: ${what} not met in ${timeout} ms`);
    await sleep(100);
  }
}

async function openChromium() {
  const launched = await launchBrowser();
  const page = await launched.context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning')
      problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  return {
    engine: 'chromium',
    version: launched.browser.version(),
    open: async (url) => void (await page.goto(url)),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    setFile: (selector, path) => page.setInputFiles(selector, path),
    click: (selector) => page.click(selector),
    problems: async () => [...problems],
    close: () => launched.close(),
  };
}

async function openFirefox() {
  const profile = mkdtempSync(join(tmpdir(), 'quorvel-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: true,
    userDataDir: profile,
    // Nothing sent anywhere: no updates, telemetry or safe-browsing lists.
    extraPrefsFirefox: {
      'app.update.enabled': false,
      'browser.safebrowsing.downloads.remote.enabled': false,
      'network.captive-portal-service.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
    },
  });
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      problems.push(`console ${message.type() === 'warn' ? 'warning' : 'error'}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  return {
    engine: 'firefox',
    version: await browser.version(),
    open: async (url) => void (await page.goto(url)),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    setFile: async (selector, path) => (await page.$(selector)).uploadFile(path),
    click: (selector) => page.click(selector),
    problems: async () => [...problems],
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// An X server of its own on a free display: { display, stop }.
async function startXvfb() {
  const folder = mkdtempSync(join(tmpdir(), 'quorvel-xvfb-'));
  const displayFile = join(folder, 'display');
  const xvfb = spawn(
    'sh',
    ['-c', `exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"${displayFile}"`],
    { stdio: 'ignore' },
  );
  for (let i = 0; i < 200; ++i) {
    if (existsSync(displayFile) && readFileSync(displayFile, 'utf8').trim() !== '') break;
    await sleep(50);
  }
  const number = existsSync(displayFile) ? readFileSync(displayFile, 'utf8').trim() : '';
  if (number === '') {
    xvfb.kill();
    throw new Error('Xvfb did not start');
  }
  return {
    display: `:${number}`,
    folder,
    stop: () => {
      xvfb.kill();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const kElementKey = 'element-6066-11e4-a52e-4f735466cecf';

// One WebKitGTK browser under its WebDriver, on an X server of its own:
// { call(method, path, body), at (the session's path), version, stop }.
async function startWebkitSession() {
  const xvfb = await startXvfb();
  const port = await freePort();
  const runtime = join(xvfb.folder, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  const driver = spawn(webkitDriverPath, [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: xvfb.display, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: '' },
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) {
      const error = new Error(`webkit: ${method} ${path}: ${value.error}: ${value.message}`);
      error.webdriverError = value.error;
      throw error;
    }
    return value;
  };
  const stop = () => {
    driver.kill();
    xvfb.stop();
  };
  try {
    for (let i = 0; ; ++i) {
      try {
        await call('GET', '/status');
        break;
      } catch (error) {
        if (i > 100) throw error;
        await sleep(50);
      }
    }
    const session = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: miniBrowserPath, args: ['--automation'] },
        },
      },
    });
    const at = `/session/${session.sessionId}`;
    await call('POST', `${at}/timeouts`, { script: 600000, pageLoad: kWebkitPageLoad });
    const version = `${session.capabilities.browserName} ${session.capabilities.browserVersion}`;
    return { call, at, version, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

// Under load, WebKitGTK's driver at times never ends the navigation away
// from a page that has just made a file (seen in one run of three; the
// other engines never): a load that takes this long is given up, and the
// page opened in a fresh browser instead, said on the test's output.
const kWebkitPageLoad = 20000;

async function openWebkit() {
  let browser = await startWebkitSession();
  const call = (method, path, body) => browser.call(method, path.replace('{at}', browser.at), body);
  const element = async (selector) =>
    (await call('POST', '{at}/element', { using: 'css selector', value: selector }))[kElementKey];
  // The function's value, or its failure, through the driver's asynchronous script.
  const evaluate = async (fn, arg) => {
    const script =
      'const done = arguments[1];' +
      `Promise.resolve().then(() => (${fn})(arguments[0]))` +
      '.then((value) => done({ value: value === undefined ? null : value }),' +
      ' (error) => done({ error: String(error && error.stack ? error.stack : error) }));';
    const result = await call('POST', '{at}/execute/async', { script, args: [arg ?? null] });
    if (result.error) throw new Error(`webkit: ${result.error}`);
    return result.value;
  };
  const closeBrowser = async () => {
    const closing = browser.call('DELETE', browser.at).catch(() => {});
    await Promise.race([closing, sleep(5000)]);
    browser.stop();
  };
  return {
    engine: 'webkit',
    version: browser.version,
    open: async (url) => {
      try {
        await call('POST', '{at}/url', { url });
      } catch (error) {
        if (error.webdriverError !== 'timeout') throw error;
        console.log(`webkit: the page did not load in ${kWebkitPageLoad} ms; opened in a fresh browser`);
        await closeBrowser();
        browser = await startWebkitSession();
        await call('POST', '{at}/url', { url });
      }
      await evaluate(watchConsole);
    },
    evaluate,
    setFile: async (selector, path) =>
      void (await call('POST', `{at}/element/${await element(selector)}/value`, { text: path })),
    click: async (selector) => void (await call('POST', `{at}/element/${await element(selector)}/click`, {})),
    problems: () => evaluate(() => [...(window.quorvelEngineProblems || [])]),
    close: closeBrowser,
  };
}

/**
 * A fresh browser of the engine named, with one page.
 * @param {string} name one of engineNames
 * @returns {Promise<EnginePage>}
 */
export function openEngine(name) {
  switch (name) {
    case 'chromium':
      return openChromium();
    case 'firefox':
      return openFirefox();
    case 'webkit':
      return openWebkit();
    default:
      throw new Error(`no engine ${name} (${engineNames.join(', ')})`);
  }
}
