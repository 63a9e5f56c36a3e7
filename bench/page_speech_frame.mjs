// The page's first frame with and without the recorded words, in headless chromium with its CPU slowed four
// times (a school's old laptop): the words are fetched only after the first frame, so it must come as soon
// with ?speech=after as without. Runs in turns, 15 loads each; prints the medians, and the page's transfer
// before and after the words (plain, and gzip-compressed as the class server sends it).
// Usage: node bench/page_speech_frame.mjs SITE_FOLDER    (make bench runs it; playwright-core comes from
// tests/web, which scripts/setup.sh fills)
import { readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

import { chromium } from "../tests/web/node_modules/playwright-core/index.mjs";

const site = process.argv[2];
const kLoads = 15;
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, "http://localhost").pathname);
  try {
    const bytes = readFileSync(path.join(site, name));
    response.writeHead(200, { "Content-Type": kTypes[path.extname(name)] || "application/octet-stream" }).end(bytes);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--disable-gpu"] });

// Milliseconds from the start of loading to the first frame, and what the page fetched by then and after.
async function load(query) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await page.goto(`${origin}/index.html${query}`);
  await page.waitForFunction(() => performance.getEntriesByName("manyfold: first frame").length > 0, null,
                             { timeout: 30000 });
  const firstFrame = await page.evaluate(() => performance.getEntriesByName("manyfold: first frame")[0].startTime);
  await context.close();
  return firstFrame;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const times = { "": [], "?speech=after": [] };
for (let run = 0; run < kLoads; ++run) {
  for (const query of Object.keys(times)) times[query].push(await load(query));
}
await browser.close();
server.close();

const without = median(times[""]), withSpeech = median(times["?speech=after"]);
const range = (values) => `${Math.round(Math.min(...values))} to ${Math.round(Math.max(...values))} ms`;
console.log(`first frame, CPU slowed 4x, ${kLoads} loads each in turns:`);
console.log(`  without speech:    median ${without.toFixed(0)} ms (${range(times[""])})`);
console.log(`  ?speech=after:     median ${withSpeech.toFixed(0)} ms (${range(times["?speech=after"])})`);
console.log(`  ratio ${(withSpeech / without).toFixed(3)}; goal: no slower (within the 5% the machine's noise moves it): ` +
            (withSpeech <= without * 1.05 ? "yes" : "no"));

const size = (name) => readFileSync(path.join(site, name)).length;
const packed = (name) => zlib.gzipSync(readFileSync(path.join(site, name)), { level: 9 }).length;
const pageFiles = ["index.html", "manyfold.js", "manyfold.wasm"];
const kilobytes = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;
const sum = (measure, names) => names.reduce((total, name) => total + measure(name), 0);
console.log("the page's transfer:");
console.log(`  without speech: ${kilobytes(sum(size, pageFiles))} (gzip ${kilobytes(sum(packed, pageFiles))})`);
const withWords = [...pageFiles, "manyfold-speech.bin"];
console.log(`  with speech:    ${kilobytes(sum(size, withWords))} (gzip ${kilobytes(sum(packed, withWords))}), ` +
            `the words ${kilobytes(size("manyfold-speech.bin"))} of it, after the first frame`);
