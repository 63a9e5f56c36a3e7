// The browser build in Debian's chromium, driven through real key events: the title's frame on glass, a
// student's first steps (first_item.keys) with the score file's download compared byte for byte with the
// native program's, the teacher's menu's endings, the still clock's limits, a refused save, the typing
// cursor, the bell, the question before leaving, the CPU used while the page waits, and the page opened
// from a folder.
// Usage: node web_test.mjs SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM    (MANYFOLD_SHOTS=folder keeps screenshots)
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

import { at, parseKeyScript } from "./key_script.mjs";

const [site, expectedProgram] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const keyScript = path.join(here, "first_item.keys");
const shots = process.env.MANYFOLD_SHOTS;
const kStepTimeoutMs = 15000;

// --- the page's server: the site's files, a program menu's page to be sent to, and under /class/ a stand-in
// for the class server: it confirms or refuses each score file with the next status of `classServer.answers`
// (200 once they run out) and keeps what it was sent.
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const served = [];
const classServer = { answers: [], scoreFiles: [], statuses: [], notes: [] };

function answerAsClassServer(name, body, response) {
  if (name === "/class/api/class") return response.writeHead(200, { "Content-Type": "application/json" }).end('{"classServer":1}');
  if (name === "/class/api/progress") {
    classServer.notes.push(JSON.parse(body.toString("utf8")));
    return response.writeHead(204).end();
  }
  const status = classServer.answers.length > 0 ? classServer.answers.shift() : 200;
  classServer.scoreFiles.push(body);
  classServer.statuses.push(status);
  const answer = status === 200 ? { saved: "X.KVX" } : { error: status === 400 ? "not a score file" : "disk full" };
  response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(answer));
}

const server = http.createServer(async (request, response) => {
  const name = new URL(request.url, "http://localhost").pathname;
  served.push(name);
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  if (name.startsWith("/class/api/")) return answerAsClassServer(name, Buffer.concat(chunks), response);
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
const origin = `http://127.0.0.1:${server.address().port}`;

// --- PNG screenshots as pixels (8-bit RGB or RGBA, as chromium writes them) -----------------------------
function decodePng(png) {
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
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  // school.test stands for a school's server: the same page, from a host that is not this machine.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--host-resolver-rules=MAP school.test 127.0.0.1"],
});

const kViewport = { width: 1280, height: 720 };
async function openPage(address, { beforeLoad } = {}) {
  const context = await browser.newContext({ viewport: kViewport, acceptDownloads: true });
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  if (beforeLoad) await page.addInitScript(beforeLoad);
  await page.goto(address);
  return page;
}

const screenRows = (page) => page.evaluate(() => document.getElementById("screen").textContent.split("\n"));

function holds(rows, condition) {
  return (rows[condition.row - 1] || "").startsWith(condition.text, condition.column - 1);
}

async function waitForScreen(page, conditions, what) {
  const deadline = Date.now() + kStepTimeoutMs;
  let rows = [];
  while (Date.now() < deadline) {
    rows = await screenRows(page);
    if (conditions.every((condition) => holds(rows, condition))) return rows;
    await page.waitForTimeout(20);
  }
  throw new Error(`${what} never came; the screen shows:\n${rows.join("\n")}`);
}


// Types the way a person does: characters as keys of their own, "\r" as ENTER.
async function typeKeys(page, keys) {
  for (const part of keys.split(/(\r)/)) {
    if (part === "\r") await page.keyboard.press("Enter");
    else if (part) await page.keyboard.type(part);
  }
}

// The key script's steps, as expected_score_file reads them.
const readKeyScript = () => parseKeyScript(readFileSync(keyScript, "latin1"));

async function runSteps(page, steps) {
  for (const step of steps) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    if (step.keys === null) await page.keyboard.press("F10");
    else await typeKeys(page, step.keys);
  }
}

async function screenshot(page, name) {
  const png = await page.screenshot();
  if (shots) await page.screenshot({ path: path.join(shots, `${name}.png`) });
  return decodePng(png);
}

// --- the checks ---------------------------------------------------------------------------------------
const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
}

async function startedPage(address, options) {
  const page = await openPage(address, options);
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  // A click on the black bar beside the screen gives the keys to the lesson (one on the screen is a key).
  await page.mouse.click(5, 300);
  return page;
}

async function passTitle(page) {
  await typeKeys(page, "x");
  await waitForScreen(page, [at(21, 2, "PRESS S TO START THE LESSON")], "the title");
}

// Where the centre of a screen pixel is on the page: the 4:3 picture stands between black bars.
async function pixelPlace(page) {
  const box = await page.locator("#screen").boundingBox();
  return { x: (x) => Math.floor(box.x + ((x + 0.5) * box.width) / 320), y: (y) => Math.floor(box.y + ((y + 0.5) * box.height) / 200) };
}

async function checkTitleFrame(page) {
  const { x: pageX, y: pageY } = await pixelPlace(page);
  const shot = await screenshot(page, "title");
  const kCyan = 0x55ffff, kBlack = 0x000000;
  const points = [
    ["top edge", 100, 20, kCyan], ["top edge", 250, 20, kCyan], ["left edge", 60, 40, kCyan],
    ["right edge", 260, 30, kCyan], ["bottom edge", 150, 60, kCyan], ["corner", 260, 60, kCyan],
    ["inside the frame", 70, 25, kBlack], ["outside the frame", 59, 40, kBlack], ["below it", 160, 61, kBlack],
    ["the bar on the left", -20, 100, kBlack], ["the bar on the right", 330, 100, kBlack],
  ];
  for (const [where, x, y, colour] of points) {
    const seen = shot.rgbAt(pageX(x), pageY(y));
    check(seen === colour, `title frame, ${where} (${x}, ${y}): ${seen.toString(16)} instead of ${colour.toString(16)}`);
  }
}

async function checkFirstItem() {
  const script = readKeyScript();
  const expected = execFileSync(expectedProgram, [keyScript]);
  const nameEnd = expected.indexOf(10);
  const expectedName = expected.toString("latin1", 0, nameEnd);
  const expectedBytes = expected.subarray(nameEnd + 1);

  const page = await startedPage(`${origin}/index.html?clock=${script.clock}`);
  const steps = script.steps;
  const marker = steps.findIndex((step) => step.conditions.some((condition) => condition.text === "XXXXX"));
  await runSteps(page, steps.slice(0, 1));
  await waitForScreen(page, steps[1].conditions, "the title");
  await checkTitleFrame(page);
  await runSteps(page, steps.slice(1, marker));
  await waitForScreen(page, steps[marker].conditions, "the first question");
  await screenshot(page, "first-question");
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await runSteps(page, steps.slice(marker));
  const rows = await waitForScreen(page, [at(20, 1, "STOP! CALL THE TEACHER.")], "the stop screen");
  check(rows[8].trimEnd() === "STOPPED AT QUESTION  1", `stop screen row 9: "${rows[8]}"`);
  check(rows[10].trimEnd() === "BRENAX.0     SCORE:  1", `stop screen row 11: "${rows[10]}"`);
  const saved = await download;
  check(saved.suggestedFilename() === expectedName, `download named ${saved.suggestedFilename()}, not ${expectedName}`);
  const bytes = readFileSync(await saved.path());
  check(bytes.equals(expectedBytes), `the downloaded score file differs from the native one:\n${bytes}\n---\n${expectedBytes}`);
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
  const listed = await page.locator("#saved-list button").allTextContents();
  check(listed.includes(`Download ${expectedName}`), `the list of kept files shows ${JSON.stringify(listed)}`);
  // Downloading again from the list gives the same bytes.
  const again = page.waitForEvent("download");
  await page.click(`#saved-list button:has-text("${expectedName}")`);
  check(readFileSync(await (await again).path()).equals(expectedBytes), "the list's download differs");
  await page.context().close();
}

// F10 at the title: the stop, the file of a stop before sign-in, and the teacher's menu.
async function stopAtTitle(page) {
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await stopAtTitleSavingNoDownload(page);
  return download;
}

async function stopAtTitleSavingNoDownload(page) {
  await passTitle(page);
  await page.keyboard.press("Shift+F10");
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
}

async function checkTeacherMenuEndings() {
  const cases = [
    { name: "1 ends the lesson", query: "", choice: "1", notice: "The lesson has ended." },
    { name: "2 without a menu", query: "", choice: "2", noMenu: true, notice: "The lesson has ended." },
    { name: "2 with a script for a menu", query: "?menu=javascript:alert(1)", choice: "2", noMenu: true,
      notice: "The lesson has ended." },
    { name: "2 with a menu", query: `?menu=${encodeURIComponent(origin + "/menu.html")}`, choice: "2",
      opens: `${origin}/menu.html` },
  ];
  for (const testCase of cases) {
    const page = await startedPage(`${origin}/index.html${testCase.query}`);
    const download = await stopAtTitle(page);
    check((await download).suggestedFilename() === "_.KVX", `${testCase.name}: the stop before sign-in's file`);
    if (testCase.opens) {
      await Promise.all([page.waitForURL(testCase.opens, { timeout: kStepTimeoutMs }), typeKeys(page, `${testCase.choice}\r`)]);
      check(page.url() === testCase.opens, `${testCase.name}: the page went to ${page.url()}`);
    } else {
      await typeKeys(page, `${testCase.choice}\r`);
      if (testCase.noMenu) {
        await waitForScreen(page, [at(5, 1, "THE PROGRAM MENU CANNOT BE STARTED."),
          at(11, 1, "THERE IS NO PROGRAM MENU IN THE BROWSER")], `${testCase.name}: the report on the screen`);
        await typeKeys(page, " ");
      }
      await page.locator("#ending").waitFor({ state: "visible", timeout: kStepTimeoutMs });
      const notice = await page.locator("#ending-text").textContent();
      check(notice.startsWith(testCase.notice), `${testCase.name}: the notice says "${notice}"`);
      await page.click("#start-again");
      await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], `${testCase.name}: the start again`);
    }
    await page.context().close();
  }
}

// With storage refused, the save is the download alone: it counts as done, and the page says no copy is kept.
async function checkRefusedSave() {
  const refuseStorage = () => {
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  };
  const page = await startedPage(`${origin}/index.html`, { beforeLoad: refuseStorage });
  const download = await stopAtTitle(page);
  check(download.suggestedFilename() === "_.KVX", `with storage refused, the download is ${download.suggestedFilename()}`);
  await waitForStatus(page, "No copy is kept in this browser.", "with storage refused");
  check(await page.locator("#saved-list li").count() === 0, "a list of kept files shows what storage refused");
  await page.context().close();
}

// Only a page from this machine takes a still clock; elsewhere a link cannot change a score file's date.
async function checkClockOnlyFromThisMachine() {
  const { clock } = readKeyScript();
  const stillDate = `${clock.slice(5, 7)}-${clock.slice(8, 10)}-${clock.slice(0, 4)}`;
  const cases = [
    { host: "127.0.0.1", takesStillClock: true },
    { host: "school.test", takesStillClock: false },
  ];
  for (const testCase of cases) {
    const page = await startedPage(`${origin.replace("127.0.0.1", testCase.host)}/index.html?clock=${clock}`);
    const header = readFileSync(await (await stopAtTitle(page)).path(), "latin1").split("\r\n")[0];
    check(header.includes(stillDate) === testCase.takesStillClock, `from ${testCase.host}, the header is "${header}"`);
    await page.context().close();
  }
}

// While a line is typed, an underline stands in the cell of the next letter, and nowhere else.
async function checkInputCursor() {
  const page = await startedPage(`${origin}/index.html`);
  const steps = readKeyScript().steps;
  await runSteps(page, steps.slice(0, 2));
  await waitForScreen(page, steps[2].conditions, "the login name's question");
  const { x: pageX, y: pageY } = await pixelPlace(page);
  const underline = async (column) => {
    const shot = await screenshot(page, `cursor-${column}`);
    return shot.rgbAt(pageX((column - 1) * 8 + 4), pageY(13 * 8 - 1));
  };
  await typeKeys(page, "BREN");
  await waitForScreen(page, [at(13, 1, "? BREN")], "the typed letters");
  check((await underline(7)) === 0xffffff, "no cursor after the typed letters");
  await page.keyboard.press("Backspace");
  await waitForScreen(page, [at(13, 1, "? BRE ")], "the erased letter");
  check((await underline(6)) === 0xffffff, "no cursor after erasing a letter");
  check((await underline(7)) === 0x000000, "the cursor stays behind where it was");
  await page.context().close();
}

// A wrong answer rings the bell: a quarter second of an 800 Hz square tone through Web Audio.
async function checkBell() {
  const recordTones = () => {
    window.tones = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...when) {
      window.tones.push({ seconds: this.buffer.duration, samples: Array.from(this.buffer.getChannelData(0)) });
      return start.apply(this, when);
    };
  };
  const page = await startedPage(`${origin}/index.html`, { beforeLoad: recordTones });
  const steps = readKeyScript().steps;
  const marker = steps.findIndex((step) => step.conditions.some((condition) => condition.text === "XXXXX"));
  await runSteps(page, steps.slice(0, marker));
  await waitForScreen(page, [at(19, 12, "XXXXX")], "the marker on S");
  await typeKeys(page, "k");
  await waitForScreen(page, [at(15, 10, "WRONG")], "the flashing WRONG");
  // The bell comes after the flashes, and the question comes again after it.
  await page.waitForFunction(() => window.tones.length > 0, null, { timeout: kStepTimeoutMs }).catch(() => {});
  await waitForScreen(page, [at(19, 2, "XXXXX")], "the question asked again");
  const tones = await page.evaluate(() => window.tones);
  check(tones.length === 1, `a wrong answer played ${tones.length} tones`);
  if (tones.length === 1) {
    const [{ seconds, samples }] = tones;
    const halfPeriods = samples.filter((value, index) => index > 0 && value !== samples[index - 1]).length + 1;
    check(Math.abs(seconds - 0.25) < 0.001, `the bell lasts ${seconds} s`);
    check(halfPeriods === 400, `the bell has ${halfPeriods} half-periods in a quarter second, not 400 (800 Hz)`);
    check(Math.abs(Math.max(...samples) - 8000 / 32768) < 1e-6, `the bell's level is ${Math.max(...samples)}`);
  }
  await page.context().close();
}

// Leaving asks while a signed-in lesson is not saved since its last stop, and not once it is.
async function checkLeaveQuestion() {
  const script = readKeyScript();
  const signIn = script.steps.slice(0, 3);
  const cases = [
    { name: "signing in", steps: signIn, asks: true },
    { name: "at the teacher's menu after the save", steps: script.steps, waitFor: at(21, 1, "YOUR CHOICE: ? "),
      asks: false },
  ];
  for (const testCase of cases) {
    const page = await startedPage(`${origin}/index.html`);
    await runSteps(page, testCase.steps);
    if (testCase.waitFor) await waitForScreen(page, [testCase.waitFor], "the teacher's menu");
    let asked = false;
    page.on("dialog", (dialog) => {
      asked = dialog.type() === "beforeunload";
      dialog.dismiss();
    });
    await page.close({ runBeforeUnload: true });
    await new Promise((resolve) => setTimeout(resolve, 500));
    check(asked === testCase.asks, `${testCase.name}: leaving ${asked ? "asked" : "did not ask"}`);
    await page.context().close();
  }
}

// Waiting at the title, the page sleeps: its tasks take well under 1% of the time.
async function checkIdleCpu() {
  const page = await startedPage(`${origin}/index.html`);
  await passTitle(page);
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  const taskSeconds = async () =>
    (await session.send("Performance.getMetrics")).metrics.find((metric) => metric.name === "TaskDuration").value;
  const before = await taskSeconds();
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const share = (await taskSeconds() - before) / ((Date.now() - started) / 1000);
  console.log(`task time while waiting at the title: ${(share * 100).toFixed(3)}% of the wall time`);
  check(share < 0.01, `the page used ${(share * 100).toFixed(2)}% of the time while waiting at the title`);
  await page.context().close();
}

// Opened from a folder, the page takes the code from its script and fetches nothing.
async function checkOpenedFromFolder() {
  const page = await openPage(`file://${path.resolve(site)}/index.html`);
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice from a folder");
  await page.context().close();
}

// --- a page of the class server ------------------------------------------------------------------------
const statusLine = (page) => page.locator("#status-line").textContent();

async function waitForStatus(page, text, what) {
  await page.waitForFunction((expected) => document.getElementById("status-line").textContent === expected, text,
                             { timeout: kStepTimeoutMs }).catch(() => {});
  const seen = await statusLine(page);
  check(seen === text, `${what}: below the screen "${seen}" instead of "${text}"`);
}

async function waitUntil(condition) {
  const deadline = Date.now() + kStepTimeoutMs;
  while (!condition() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 20));
}

const keptNames = (page) => page.evaluate(() =>
  Object.keys(localStorage).filter((key) => key.startsWith("manyfold score file: ")).map((key) => key.slice(21)));

// Every save goes to the class server, byte for byte the native program's, without a download; a confirmed
// file leaves the kept list; the lesson's progress notes go with it.
async function checkClassServerSending() {
  const script = readKeyScript();
  const expected = execFileSync(expectedProgram, [keyScript]);
  const expectedBytes = expected.subarray(expected.indexOf(10) + 1);
  Object.assign(classServer, { answers: [], scoreFiles: [], statuses: [], notes: [] });
  const page = await startedPage(`${origin}/class/index.html?clock=${script.clock}`);
  let downloads = 0;
  page.on("download", () => ++downloads);
  await runSteps(page, script.steps);
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
  await waitForStatus(page, "Sent to the teacher", "after the stop");
  check(classServer.scoreFiles.length === 1 && classServer.scoreFiles[0].equals(expectedBytes),
        `the class server got ${classServer.scoreFiles.length} files, the first one:\n${classServer.scoreFiles[0]}`);
  check((await keptNames(page)).length === 0, `a confirmed file stays kept: ${await keptNames(page)}`);
  await typeKeys(page, "4\r");
  await waitUntil(() => classServer.scoreFiles.length === 2);
  check(classServer.scoreFiles.length === 2, `after 4. SAVE SCORES the class server has ${classServer.scoreFiles.length} files`);
  check(downloads === 0, `a page of the class server downloaded ${downloads} files`);
  const [start, ...rest] = classServer.notes;
  check(start && start.login === "BRENAX.0" && start.section === "OPC" && start.item === 0 && start.score === 0 &&
        /^[A-Za-z0-9_-]{16,64}$/.test(start.lesson), `the lesson's first note is ${JSON.stringify(start)}`);
  check(rest.length === 1 && rest[0].ended === true && rest[0].lesson === start.lesson,
        `the notes after it are ${JSON.stringify(rest)}`);
  await page.context().close();
}

// A file the class server cannot take now (503) is kept and sent again until it is confirmed, also by the
// next page load; one it refuses for good (400) stays kept, marked, and is not sent again.
async function checkClassServerResending() {
  Object.assign(classServer, { answers: [503, 503], scoreFiles: [], statuses: [], notes: [] });
  const page = await startedPage(`${origin}/class/index.html`);
  await stopAtTitleSavingNoDownload(page);
  await waitForStatus(page, "Not sent yet: kept in this browser, sending again", "after a refused send");
  check((await keptNames(page)).includes("_.KVX"), `an unsent file is not kept: ${await keptNames(page)}`);
  // The first resend comes a few seconds later, and is refused again: the file stays for the next load.
  await waitUntil(() => classServer.statuses.length === 2);
  const context = page.context();
  await page.close();
  const again = await context.newPage();
  await again.goto(`${origin}/class/index.html`);
  await waitForStatus(again, "Sent to the teacher", "after the next page load");
  check(classServer.statuses.join() === "503,503,200", `the class server answered ${classServer.statuses.join()}`);
  check(new Set(classServer.scoreFiles.map(String)).size === 1, "the resent files differ");
  check((await keptNames(again)).length === 0, `a file confirmed on load stays kept: ${await keptNames(again)}`);

  classServer.answers = [400];
  await waitForScreen(again, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  await again.mouse.click(5, 300);
  await stopAtTitleSavingNoDownload(again);
  const sends = classServer.statuses.length;
  await again.waitForTimeout(2500);
  check(classServer.statuses.length === sends, `a refused file was sent ${classServer.statuses.length - sends + 1} times`);
  check((await keptNames(again)).includes("_.KVX"), "a refused file is not kept");
  const listed = await again.locator("#saved-list li").allTextContents();
  check(listed.some((text) => text.includes("not a score file")), `the kept list shows ${JSON.stringify(listed)}`);
  await context.close();
}

const checks = [checkClassServerSending, checkClassServerResending, checkFirstItem, checkTeacherMenuEndings, checkClockOnlyFromThisMachine, checkRefusedSave,
                checkInputCursor, checkBell, checkLeaveQuestion, checkIdleCpu, checkOpenedFromFolder];
let status = 0;
try {
  for (const run of checks) {
    const before = failures.length;
    await run();
    console.log(`${failures.length === before ? "ok  " : "FAIL"} ${run.name}`);
  }
  // A page of a plain web server asks once whether it is a class server, and sends nothing.
  const pageFiles = ["/index.html", "/manyfold.js", "/manyfold.wasm"];
  const known = [...pageFiles, ...pageFiles.map((name) => "/class" + name), "/menu.html", "/api/class"];
  const foreign = served.filter((name) => !known.includes(name) && !name.startsWith("/class/api/"));
  check(foreign.length === 0, `the page asked for ${foreign.join(", ")}`);
} catch (error) {
  failures.push(error.stack || String(error));
} finally {
  await browser.close();
  server.close();
}
for (const failure of failures) console.log(`FAIL: ${failure}`);
if (failures.length > 0) status = 1;
process.exit(status);
