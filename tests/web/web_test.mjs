// The browser build in Debian's chromium. This file drives the page through real key events (the title's
// frame on glass, a student's first steps from first_item.keys with the score file's download compared byte
// for byte with the native program's, the teacher's menu's endings, the still clock's limits, a refused save,
// the typing cursor, the bell, the question before leaving, the CPU used while the page waits, the page
// opened from a folder) and runs the other files' checks in the same browser: class_checks.mjs (a class
// server), device_checks.mjs (touch devices, focus, reloads), speech_checks.mjs (the recorded words),
// page_script_checks.mjs (page.js alone), accommodation_checks.mjs (the marker by hand, reduced motion) and
// continuing_checks.mjs (a lesson resumed after a reload, a page opened while its server is stopped).
// accessibility_test.mjs is a test of its own.
// Usage: node web_test.mjs SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM    (MANYFOLD_SHOTS=folder keeps screenshots,
// MANYFOLD_CHECKS=a,b runs only the checks a and b)
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

import { checkFlashesStandStill, checkMarkerByHandKeys, checkMarkerByHandTaps } from "./accommodation_checks.mjs";
import {
  checkClassServerClosingSave, checkClassServerResending, checkClassServerSending, checkTheTeachersStop,
} from "./class_checks.mjs";
import { checkOfflineReopenedTab, checkReloadAtItemThreeResumes } from "./continuing_checks.mjs";
import {
  checkBlackBarsThenKeys, checkFirstFrameSlowCpu, checkFlashesVisible, checkHeldKey, checkReloadKeepsLesson,
  checkStartAgainDropsKeys, checkTouchLesson,
} from "./device_checks.mjs";
import { checkSpeech } from "./speech_checks.mjs";
import {
  checkFocusNotice, checkKeptList, checkOnPageKeyboard, checkPageKeys, checkPageTaps, checkTeacherHold,
} from "./page_script_checks.mjs";
import {
  at, browser, check, expectedProgram, failures, firstQuestionStep, kStepTimeoutMs, keyScript, openPage, origin,
  passTitle, pixelPlace, readKeyScript, runSteps, screenshot, served, server, site, startedPage, stopAtTitle, typeKeys,
  waitForScreen, waitForStatus,
} from "./page_driver.mjs";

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
  const marker = firstQuestionStep(steps);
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

// With storage refused, full or short, the save still downloads and counts as done. Refused or full, the page
// says no copy is kept; short, the files already downloaded make room first, and those never downloaded stay.
async function checkRefusedSave() {
  const fullStorage = () => {
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  };
  const blockedStorage = () => {
    Object.defineProperty(window, "localStorage", { get: () => { throw new DOMException("denied", "SecurityError"); } });
  };
  // Room for two score files, with one downloaded long ago and one never downloaded there already.
  const shortStorage = () => {
    if (localStorage.length === 0) {
      localStorage.setItem("manyfold score file: OLD.KVX", "downloaded long ago");
      localStorage.setItem("manyfold score file: KEEP.KVX", "never downloaded");
      localStorage.setItem("manyfold score file state: KEEP.KVX", JSON.stringify({ name: "KEEP.KVX", lesson: "x",
        downloaded: false, refused: null, savedAt: 1 }));
    }
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      const files = Object.keys(this).filter((name) => name.startsWith("manyfold score file: "));
      if (key.startsWith("manyfold score file: ") && !files.includes(key) && files.length >= 2) {
        throw new DOMException("full", "QuotaExceededError");
      }
      return setItem.call(this, key, value);
    };
  };
  const cases = [
    { name: "full", beforeLoad: fullStorage, notice: "No copy is kept in this browser.", kept: [] },
    { name: "blocked", beforeLoad: blockedStorage, notice: "No copy is kept in this browser.", kept: [] },
    { name: "short", beforeLoad: shortStorage, notice: "", kept: ["Download KEEP.KVX", "Download _.KVX"] },
  ];
  for (const testCase of cases) {
    const page = await startedPage(`${origin}/index.html`, { beforeLoad: testCase.beforeLoad });
    const download = await stopAtTitle(page);
    check(download.suggestedFilename() === "_.KVX", `storage ${testCase.name}: the download is ${download.suggestedFilename()}`);
    await waitForStatus(page, testCase.notice, `storage ${testCase.name}`);
    const kept = (await page.locator("#saved-list button:not([aria-label])").allTextContents()).sort();
    check(kept.join() === testCase.kept.join(), `storage ${testCase.name}: the kept list shows ${kept}`);
    await page.context().close();
  }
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
  const marker = firstQuestionStep(steps);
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

const checks = [checkPageKeys, checkPageTaps, checkOnPageKeyboard, checkTeacherHold, checkFocusNotice, checkKeptList,
                checkTouchLesson, checkHeldKey, checkFlashesVisible, checkBlackBarsThenKeys, checkReloadKeepsLesson,
                checkStartAgainDropsKeys, checkFirstFrameSlowCpu, checkClassServerSending, checkClassServerResending, checkClassServerClosingSave, checkTheTeachersStop, checkFirstItem, checkTeacherMenuEndings, checkClockOnlyFromThisMachine, checkRefusedSave,
                checkInputCursor, checkBell, checkSpeech, checkLeaveQuestion, checkIdleCpu, checkOpenedFromFolder,
                checkMarkerByHandKeys, checkMarkerByHandTaps, checkFlashesStandStill, checkReloadAtItemThreeResumes,
                checkOfflineReopenedTab];
// MANYFOLD_CHECKS=checkOne,checkTwo runs only those.
const chosen = process.env.MANYFOLD_CHECKS ? process.env.MANYFOLD_CHECKS.split(",") : null;
let status = 0;
try {
  for (const run of checks.filter((candidate) => !chosen || chosen.includes(candidate.name))) {
    const before = failures.length;
    await run();
    console.log(`${failures.length === before ? "ok  " : "FAIL"} ${run.name}`);
  }
  // A page of a plain web server asks once whether it is a class server, and sends nothing. Its service
  // worker fetches the lesson's files and the manifest's icons.
  const pageFiles = ["/index.html", "/manyfold.js", "/manyfold.wasm", "/manyfold-speech.bin", "/service_worker.js",
                     "/manifest.webmanifest", "/icon-192.png", "/icon-512.png"];
  const known = [...pageFiles, ...pageFiles.map((name) => "/class" + name), "/menu.html", "/api/class"];
  const foreign = served.filter((name) => !known.includes(name) && !/^\/(class\/api|alone)\//.test(name));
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
