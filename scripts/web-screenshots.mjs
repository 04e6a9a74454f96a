// Writes the web page's screenshots into docs/: desktop and phone, light and
// dark, each in the opening state. Run by hand after a change of the page's
// look (not a test):
//   scripts/build-preset.sh web && node scripts/web-screenshots.mjs
import { fileURLToPath } from 'node:url';
import { launchBrowser, pageUrl, phoneScreen } from './browser.mjs';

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
      const path = `${docs}quorvel-web-${screen}-${colorScheme}.png`;
      if (screen === 'desktop') {
        // The page around the centred dialog, as a window would show it.
        const box = await page.locator('main').boundingBox();
        await page.screenshot({
          path,
          clip: { x: box.x, y: 0, width: box.width, height: box.y + box.height + 8 },
        });
      } else {
        await page.screenshot({ path, fullPage: true });
      }
      console.log(path);
      await context.close();
    }
  }
} finally {
  await browser.close();
}
