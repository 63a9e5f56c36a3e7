// What the browser tests share: the page's server (the site's files, a program menu's page, and a stand-in for
// the class server), one chromium for every case, the screen's text, key scripts, screenshots as pixels,
// and the list of failures. Usage of the tests: node web_test.mjs SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM
// (MANYFOLD_SHOTS=folder keeps screenshots).
import { readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

import { at, parseKeyScript } from "./key_script.mjs";

export const [site, expectedProgram] = process.argv.slice(2);
export const here = path.dirname(fileURLToPath(import.meta.url));
export const keyScript = path.join(here, "first_item.keys");
export const shots = process.env.MANYFOLD_SHOTS;
export const kStepTimeoutMs = 15000;

// --- the page's server: the site's files, a program menu's page to be sent to, and under /class/ a stand-in
// for the class server: it confirms or refuses each score file with the next status of `classServer.answers`
// (200 once they run out, with the name of the file's own header, or the next of `classServer.savedAs`) and
// keeps what it was sent; it keeps the progress notes with the run each came from, and answers the next
// one with the teacher's stop when `classServer.stop` is set. Under /alone/ the page's own files run without the
// lesson's code: page_runtime.js stands in for it.
export const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
                        ".webmanifest": "application/manifest+json" };
export const served = [];
export const classServer = { answers: [], scoreFiles: [], statuses: [], notes: [], savedAs: [], stop: false, room: {} };

export function answerAsClassServer(name, body, response, request) {
  if (name === "/class/api/class") {
    return response.writeHead(200, { "Content-Type": "application/json" })
      .end(JSON.stringify({ classServer: 1, room: classServer.room }));
  }
  if (name === "/class/api/progress") {
    classServer.notes.push(Object.assign(JSON.parse(body.toString("utf8")), { run: request.headers["x-manyfold-run"] }));
    if (!classServer.stop) return response.writeHead(204).end();
    return response.writeHead(200, { "Content-Type": "application/json" }).end('{"stop":true}');
  }
  const status = classServer.answers.length > 0 ? classServer.answers.shift() : 200;
  classServer.scoreFiles.push(body);
  classServer.statuses.push(status);
  const ownName = body.toString("latin1").split(/[ ,]/)[0];
  const saved = classServer.savedAs.length > 0 ? classServer.savedAs.shift() : ownName;
  const answer = status === 200 ? { saved } : { error: status === 400 ? "not a score file" : "disk full" };
  response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(answer));
}

const pageSources = path.join(here, "..", "..", "src", "frontends", "web");
function answerWithPageAlone(name, response) {
  const pageScripts = ["page_files.js", "page_reading.js", "page_resume.js", "page_room.js", "page.js"];
  const files = { "page_runtime.js": path.join(here, "page_runtime.js") };
  for (const script of pageScripts) files[script] = path.join(pageSources, script);
  if (name === "index.html") {
    const scripts = ["page_runtime.js", ...pageScripts].map((file) => `<script src="${file}"></script>`).join("");
    const html = readFileSync(path.join(pageSources, "index.html"), "utf8").replace('<script src="manyfold.js"></script>', scripts)
      .replace(/<script>\s*\/\/ Served over http[^]*?<\/script>/, "");
    return response.writeHead(200, { "Content-Type": "text/html" }).end(html);
  }
  if (!files[name]) return response.writeHead(404).end();
  response.writeHead(200, { "Content-Type": "text/javascript" }).end(readFileSync(files[name]));
}

export const server = http.createServer(async (request, response) => {
  const name = new URL(request.url, "http://localhost").pathname;
  served.push(name);
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  if (name.startsWith("/class/api/")) return answerAsClassServer(name, Buffer.concat(chunks), response, request);
  if (name.startsWith("/alone/")) return answerWithPageAlone(path.basename(name), response);
  if (name === "/menu.html") {
    response.writeHead(200, { "Content-Type": "text/html" }).end(`<link rel="icon" href="data:,"><title>Program menu</title>VORNEXA`);
    return;
  }
  try {
    const bytes = readFileSync(path.join(site, path.basename(name)));
    response.writeHead(200, { "Content-Type": kTypes[path.extname(name)] || "application/octet-stream" }).end(bytes);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
export const origin = `http://127.0.0.1:${server.address().port}`;

// --- PNG screenshots as pixels (8-bit RGB or RGBA, as chromium writes them) -----------------------------
export function decodePng(png) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error("unexpected PNG format");
    }
    if (type === "IDAT") data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predictor = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      pixels[y * stride + x] = (value + predictor) & 0xff;
    }
  }
  return { width, height, rgbAt: (x, y) => pixels.readUIntBE(y * stride + x * channels, 3) };
}

// --- the browser and the screen's text ------------------------------------------------------------------
export const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  // school.test stands for a school's server: the same page, from a host that is not this machine.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--host-resolver-rules=MAP school.test 127.0.0.1"],
});

export const kViewport = { width: 1280, height: 720 };
export async function openPage(address, { beforeLoad } = {}) {
  const context = await browser.newContext({ viewport: kViewport, acceptDownloads: true });
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  if (beforeLoad) await page.addInitScript(beforeLoad);
  await page.goto(address);
  return page;
}

export const screenRows = (page) => page.evaluate(() => document.getElementById("screen").textContent.split("\n"));

export function holds(rows, condition) {
  return (rows[condition.row - 1] || "").startsWith(condition.text, condition.column - 1);
}

export async function waitForScreen(page, conditions, what) {
  const deadline = Date.now() + kStepTimeoutMs;
  let rows = [];
  while (Date.now() < deadline) {
    rows = await screenRows(page);
    if (conditions.every((condition) => holds(rows, condition))) return rows;
    await page.waitForTimeout(20);
  }
  throw new Error(`${what} never came; the screen shows:\n${rows.join("\n")}`);
}

export { at };

// Types the way a person does: characters as keys of their own, "\r" as ENTER.
export async function typeKeys(page, keys) {
  for (const part of keys.split(/(\r)/)) {
    if (part === "\r") await page.keyboard.press("Enter");
    else if (part) await page.keyboard.type(part);
  }
}

// The key script's steps, as expected_score_file reads them.
export const readKeyScript = (file = keyScript) => parseKeyScript(readFileSync(file, "latin1"));

// Where a key script's first question begins: the step waiting for the marker.
export const firstQuestionStep = (steps) =>
  steps.findIndex((step) => step.conditions.some((condition) => condition.text === "XXXXX"));

// Runs a key script's steps up to its first question, and waits for it.
export async function goToFirstQuestion(page, script) {
  const marker = firstQuestionStep(script.steps);
  await runSteps(page, script.steps.slice(0, marker));
  await waitForScreen(page, script.steps[marker].conditions, "the first question");
  return marker;
}

export async function runSteps(page, steps) {
  for (const step of steps) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    if (step.kind === "teacher") await page.keyboard.press("F10");
    else if (step.kind === "tap") await page.click("#screen");
    else await typeKeys(page, step.keys);
  }
}

export async function screenshot(page, name) {
  const png = await page.screenshot();
  if (shots) await page.screenshot({ path: path.join(shots, `${name}.png`) });
  return decodePng(png);
}

// --- the checks ---------------------------------------------------------------------------------------
export const failures = [];
export function check(condition, message) {
  if (!condition) failures.push(message);
}

// The keys go to the lesson: the focus on the screen, as a click on it gives it, without the click's key (a
// click on the screen is a key, and the caps-lock notice takes any key at once).
export const giveKeysToLesson = (page) => page.locator("#screen").focus();

export async function startedPage(address, options) {
  const page = await openPage(address, options);
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  await giveKeysToLesson(page);
  return page;
}

export async function passTitle(page) {
  await typeKeys(page, "x");
  await waitForScreen(page, [at(21, 2, "PRESS S TO START THE LESSON")], "the title");
}

// Where the centre of a screen pixel is on the page: the 4:3 picture stands between black bars.
export async function pixelPlace(page) {
  const box = await page.locator("#screen").boundingBox();
  return { x: (x) => Math.floor(box.x + ((x + 0.5) * box.width) / 320), y: (y) => Math.floor(box.y + ((y + 0.5) * box.height) / 200) };
}

// F10 at the title: the stop, the file of a stop before sign-in, and the teacher's menu.
export async function stopAtTitle(page) {
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await stopAtTitleSavingNoDownload(page);
  return download;
}

export async function stopAtTitleSavingNoDownload(page) {
  await passTitle(page);
  await page.keyboard.press("Shift+F10");
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
}

// --- below the screen, and the kept files ---------------------------------------------------------------
export const statusLine = (page) => page.locator("#status-line").textContent();

export async function waitForStatus(page, text, what) {
  await page.waitForFunction((expected) => document.getElementById("status-line").textContent === expected, text,
                             { timeout: kStepTimeoutMs }).catch(() => {});
  const seen = await statusLine(page);
  check(seen === text, `${what}: below the screen "${seen}" instead of "${text}"`);
}

export async function waitUntil(condition) {
  const deadline = Date.now() + kStepTimeoutMs;
  while (!condition() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 20));
}

export const keptNames = (page) => page.evaluate(() =>
  Object.keys(localStorage).filter((key) => key.startsWith("manyfold score file: ")).map((key) => key.slice(21)));

