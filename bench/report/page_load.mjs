// How long headless chromium takes to load a page from the disk and lay it out: each page seven times in
// turn, a fresh tab each time, from the navigation's start to the end of its load event with the layout
// done. Prints "FILE MEDIAN_MS" per page. Usage: node page_load.mjs NODE_MODULES PAGE...
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, ...pages] = process.argv.slice(2);
const { chromium } = await import(pathToFileURL(path.join(modules, "playwright-core", "index.mjs")).href);
const kRounds = 7;
const kTimeoutMs = 60000;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu"],
  timeout: kTimeoutMs,
});
try {
  const times = pages.map(() => []);
  for (let round = 0; round < kRounds; ++round) {
    for (const [index, page] of pages.entries()) {
      const tab = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      await tab.goto(pathToFileURL(page).href, { waitUntil: "load", timeout: kTimeoutMs });
      // The time the browser itself took: navigation start to the load event's end, the layout forced first.
      const milliseconds = await tab.evaluate(() => {
        document.body.getBoundingClientRect();
        const [navigation] = performance.getEntriesByType("navigation");
        return navigation.loadEventEnd > 0 ? navigation.loadEventEnd : performance.now();
      });
      times[index].push(milliseconds);
      await tab.close();
    }
  }
  for (const [index, page] of pages.entries()) {
    const sorted = times[index].sort((a, b) => a - b);
    console.log(`${page} ${sorted[Math.floor(sorted.length / 2)].toFixed(1)}`);
  }
} finally {
  await browser.close();
}
