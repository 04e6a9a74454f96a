// Writes the web page's screenshots into docs/: desktop and phone, light and
// dark, each the first screen of the opening state, as a user sees it
// (the maker, and on the desktop the calculator below it). Run by hand
// after a change of the page's look (not a test):
//   scripts/build-preset.sh web && node scripts/web-screenshots.mjs
import { fileURLToPath } from 'node:url';
import { launchBrowser, pageUrl, phoneScreen } from './browser.mjs';
import { calculatorStarted } from './page-started.mjs';

const docs = fileURLToPath(new URL('../docs/', import.meta.url));
const screens = {
  desktop: { viewport: { width: 800, height: 600 } },
  phone: phoneScreen,
};

const browser = await launchBrowser();
try {
  for (const [screen, options] of Object.entries(screens)) {
    for (const colorScheme of ['light', 'dark']) {
      const context = await browser.newContext({ ...options, colorScheme });
      const page = await context.newPage();
      await page.goto(pageUrl());
      await calculatorStarted(page);
      // No focus ring: the screen as it opens, before the user acts.
      await page.evaluate(() => document.activeElement.blur());
      const path = `${docs}quorvel-web-${screen}-${colorScheme}.png`;
      await page.screenshot({ path });
      console.log(path);
      await context.close();
    }
  }
} finally {
  await browser.close();
}
