// The system's Chromium under Playwright, for the page's benchmark, its
// screenshots and its tests. Nothing here downloads a browser: the
// executable is /usr/bin/chromium (Debian's chromium package) or
// $QUORVEL_CHROMIUM.
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium';

// The page: $QUORVEL_PAGE, or the web preset's build.
export const pagePath = resolve(
  process.env.QUORVEL_PAGE || new URL('../build/web/quorvel.html', import.meta.url).pathname,
);
export const pageUrl = (path = pagePath) => pathToFileURL(path).href;

// The phone on which the tests and the screenshots show the page: a
// 390 x 844 CSS pixel screen at three device pixels to the CSS pixel.
export const phoneScreen = {
  viewport: { width: 390, height: 844 },
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 3,
};

// A browser on a fresh profile (Playwright gives each launch a new user data
// folder), and one desktop context in it; newContext(options) makes others,
// a phone's among them. Playwright turns off the browser's flooding
// protection by default; it stays on, so the page meets the throttling of
// address changes a user's browser applies.
export async function launchBrowser() {
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    ignoreDefaultArgs: ['--disable-ipc-flooding-protection'],
  });
  const context = await browser.newContext();
  return {
    browser,
    context,
    newContext: (options) => browser.newContext(options),
    close: () => browser.close(),
  };
}
