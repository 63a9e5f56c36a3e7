// The lesson on every device a classroom has: a phone and a tablet through taps alone, a key held down, the
// flashes measured on the page, the keys after a click on the black bars, a reload mid-lesson, the start
// again, and the first frame on a slow machine. What screen readers find is accessibility_checks.mjs's.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

import {
  at, browser, check, expectedProgram, firstQuestionStep, goToFirstQuestion, here, kStepTimeoutMs, keyScript,
  openPage, origin, readKeyScript, runSteps, screenRows, screenshot, startedPage, stopAtTitle, typeKeys,
  waitForScreen,
} from "./page_driver.mjs";

const wholeItemScript = path.join(here, "whole_item.keys");

// The native program's score file for a key script: its name and bytes.
function nativeScoreFile(script) {
  const expected = execFileSync(expectedProgram, [script]);
  const nameEnd = expected.indexOf(10);
  return { name: expected.toString("latin1", 0, nameEnd), bytes: expected.subarray(nameEnd + 1) };
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const inside = (box, viewport) => box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 &&
                                  box.y + box.height <= viewport.height + 0.5;

// The screen, the whole keyboard (while a line is typed) below or beside it, the Teacher button beside the
// screen, all in view; the canvas has a pixel for every real pixel of the device.
async function checkTouchLayout(page, device, typing) {
  const screenBox = await page.locator("#screen").boundingBox();
  const keys = await page.locator("#keyboard button").evaluateAll((all) => all.map((button) => {
    const box = button.getBoundingClientRect();
    return { label: button.textContent, x: box.x, y: box.y, width: box.width, height: box.height };
  }));
  const teacherBox = await page.locator("#teacher").boundingBox();
  check(inside(screenBox, device.viewport), `${device.name}: the screen stands at ${JSON.stringify(screenBox)}`);
  check((await page.locator("#keyboard").isVisible()) === typing,
        `${device.name}: the keyboard ${typing ? "is hidden while" : "shows though no"} line is typed`);
  if (typing) {
    const hidden = keys.filter((key) => !inside(key, device.viewport) || overlap(key, screenBox));
    check(hidden.length === 0, `${device.name}: keys out of view or over the screen: ${hidden.map((key) => key.label)}`);
  }
  check(inside(teacherBox, device.viewport) && !overlap(teacherBox, screenBox),
        `${device.name}: the Teacher button stands at ${JSON.stringify(teacherBox)}, the screen at ${JSON.stringify(screenBox)}`);
  const pixels = await page.evaluate(() => [document.getElementById("screen").width, window.devicePixelRatio]);
  check(pixels[0] === Math.round(screenBox.width * pixels[1]),
        `${device.name}: the canvas is ${pixels[0]} pixels wide for ${screenBox.width} CSS pixels at ${pixels[1]}`);
}

async function tapKeys(page, keys) {
  for (const character of keys) {
    const key = character === "\r" ? "Enter" : character;
    await page.tap(`#keyboard button[data-key="${key}"]`);
  }
}

// Holds a finger on the Teacher button for 2.2 seconds, with a look at it half way.
async function holdTeacher(page, session, shotName) {
  const box = await page.locator("#teacher").boundingBox();
  const finger = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger] });
  await page.waitForTimeout(1000);
  await screenshot(page, shotName);
  await page.waitForTimeout(1200);
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// A phone and a tablet without a keyboard take the whole first item through taps alone, and the score file
// is the native program's for the same answers.
export async function checkTouchLesson() {
  const script = readKeyScript(wholeItemScript);
  const expected = nativeScoreFile(wholeItemScript);
  const devices = [
    { name: "phone", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { name: "tablet", viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2 },
  ];
  for (const device of devices) {
    const context = await browser.newContext({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor,
                                               hasTouch: true, isMobile: true, acceptDownloads: true });
    const page = await context.newPage();
    page.on("pageerror", (error) => console.log("page error:", error.message));
    const session = await context.newCDPSession(page);
    await page.goto(`${origin}/index.html?clock=${script.clock}`);
    let download = null;
    for (const step of script.steps) {
      await waitForScreen(page, step.conditions, `${device.name}: the screen for "${step.line}"`);
      if (step.kind === "tap") await page.tap("#screen");
      if (step.kind === "type" && step.keys.endsWith("\r") && step.keys.length > 1) await checkTouchLayout(page, device, true);
      if (step.kind === "type") await tapKeys(page, step.keys);
      if (step.kind === "teacher") {
        await screenshot(page, `${device.name}-lesson`);
        await checkTouchLayout(page, device, false);
        download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
        await holdTeacher(page, session, `${device.name}-teacher-held`);
      }
    }
    await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], `${device.name}: the teacher's menu`);
    const saved = await download;
    const bytes = readFileSync(await saved.path());
    check(saved.suggestedFilename() === expected.name && bytes.equals(expected.bytes),
          `${device.name}: the score file ${saved.suggestedFilename()} differs from the native one:\n${bytes}\n---\n${expected.bytes}`);
    await context.close();
  }
}

// A key held down (the browser's repeated keydown events) answers one question: the score file is the
// native program's for one press.
export async function checkHeldKey() {
  const script = readKeyScript();
  const expected = nativeScoreFile(keyScript);
  const page = await startedPage(`${origin}/index.html?clock=${script.clock}`);
  const marker = await goToFirstQuestion(page, script);
  await page.keyboard.down("k");
  for (let repeat = 0; repeat < 14; ++repeat) {
    await page.keyboard.down("k");
    await page.waitForTimeout(35);
  }
  await page.keyboard.up("k");
  await runSteps(page, script.steps.slice(marker + 1));
  const download = await page.waitForEvent("download", { timeout: kStepTimeoutMs });
  const bytes = readFileSync(await download.path());
  check(bytes.equals(expected.bytes), `a held key gave the score file:\n${bytes}\n---\n${expected.bytes}`);
  await page.context().close();
}

// How long each look of a row lasted on the page, from the screen's text as each frame brought it.
export function recordRow() {
  window.rowLooks = [];
  document.addEventListener("DOMContentLoaded", () => {
    const canvas = document.getElementById("screen");
    new MutationObserver(() => window.rowLooks.push({ at: performance.now(), rows: canvas.textContent.split("\n") }))
      .observe(canvas, { childList: true, characterData: true, subtree: true });
  });
}

export function flashTimes(looks, row, text) {
  const spans = [];
  let last = null;
  for (const look of looks) {
    const on = (look.rows[row - 1] || "").includes(text);
    if (last === null || last.on !== on) {
      if (last !== null) spans.push({ on: last.on, ms: look.at - last.at });
      last = { on, at: look.at };
    }
  }
  return spans;
}

// "WRONG" and "STOP! CALL THE TEACHER." are each on the page at least 0.15 s per flash, and off as long
// between flashes.
export async function checkFlashesVisible() {
  const script = readKeyScript();
  const page = await startedPage(`${origin}/index.html`, { beforeLoad: recordRow });
  const marker = firstQuestionStep(script.steps);
  await runSteps(page, script.steps.slice(0, marker));
  await waitForScreen(page, [at(19, 12, "XXXXX")], "the marker on S");
  await typeKeys(page, "k");
  await waitForScreen(page, [at(19, 2, "XXXXX")], "the question asked again");
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await page.keyboard.press("F10");
  await download;
  const looks = await page.evaluate(() => window.rowLooks);
  for (const [row, text] of [[15, "WRONG"], [20, "STOP! CALL THE TEACHER."]]) {
    const spans = flashTimes(looks, row, text).filter((span, index, all) => span.on || index < all.length - 1);
    const onSpans = spans.filter((span) => span.on).map((span) => Math.round(span.ms));
    const offSpans = spans.filter((span) => !span.on).slice(1).map((span) => Math.round(span.ms));
    console.log(`"${text}": on ${onSpans.join(", ")} ms, off between ${offSpans.join(", ")} ms`);
    check(onSpans.length > 0 && onSpans.every((ms) => ms >= 150), `"${text}" was on for ${onSpans.join(", ")} ms`);
    check(offSpans.every((ms) => ms >= 150), `"${text}" was off between flashes for ${offSpans.join(", ")} ms`);
  }
  await page.context().close();
}

// With the focus on one of the page's own buttons, a click on the black bar gives the keys back to the
// lesson; Space then types and does not scroll the page, which the kept list makes taller than the window.
export async function checkBlackBarsThenKeys() {
  const page = await startedPage(`${origin}/index.html`);
  await (await stopAtTitle(page)).path();
  await page.evaluate(() => document.querySelector("#saved-list button").focus({ preventScroll: true }));
  await page.mouse.click(5, 300);
  const saved = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await page.keyboard.press(" ");
  check((await page.evaluate(() => window.scrollY)) === 0, "Space scrolled the page");
  await typeKeys(page, "4\r");
  check((await saved).suggestedFilename() === "_.KVX", "the keys after a click on the black bar saved nothing");
  await page.context().close();
}

// Reloading mid-lesson keeps the lesson's score file in the browser's list.
export async function checkReloadKeepsLesson() {
  const script = readKeyScript();
  const page = await startedPage(`${origin}/index.html?clock=${script.clock}`);
  page.on("dialog", (dialog) => dialog.accept());
  await goToFirstQuestion(page, script);
  await page.reload();
  await waitForScreen(page, [at(3, 10, "WORD #  1"), at(20, 1, "  ES        S          IES       OTHER")],
                      "the lesson resumed at its first question after the reload");
  const kept = await page.evaluate(() => localStorage.getItem("manyfold score file: CBRENAX.KVX"));
  check(kept !== null && kept.startsWith("CBRENAX.KVX") && kept.includes("BRENAX.0OPC"),
        `after a reload mid-lesson the kept file is ${JSON.stringify(kept && kept.slice(0, 80))}`);
  check(await page.locator("#saved").isHidden(), "the kept list shows to the student");
  await page.context().close();
}

// "Start again" begins a lesson that has no key of the one before: keys typed ahead of the end, and keys
// pressed while the notice shows, are gone.
export async function checkStartAgainDropsKeys() {
  const page = await startedPage(`${origin}/index.html`);
  await (await stopAtTitle(page)).path();
  const press = (keys) => page.evaluate((all) => {
    for (const key of all) window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  }, keys);
  await press(["1", "Enter", "x", "y"]);
  await page.locator("#ending").waitFor({ state: "visible", timeout: kStepTimeoutMs });
  await press(["z"]);
  await page.click("#start-again");
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the lesson started again");
  await page.waitForTimeout(500);
  const rows = await screenRows(page);
  check(rows[10].startsWith("CAPS LOCK ON, THEN PRESS ANY KEY."), `a key of the ended lesson went on: ${rows.join("\n")}`);
  await page.context().close();
}

// The first frame on a CPU slowed four times, from the start of the page's loading: seven loads, as one load
// varies by a hundred milliseconds from the next on a busy machine.
export async function checkFirstFrameSlowCpu() {
  const times = [];
  for (let run = 0; run < 7; ++run) {
    const page = await openPage("about:blank");
    const session = await page.context().newCDPSession(page);
    await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await page.goto(`${origin}/index.html`);
    // The page's own mark: a frame may come before DOMContentLoaded, where an observer would miss it.
    const firstFrame = () => performance.getEntriesByName("manyfold: first frame").map((mark) => mark.startTime)[0];
    await page.waitForFunction(firstFrame, null, { timeout: kStepTimeoutMs });
    times.push(Math.round(await page.evaluate(firstFrame)));
    check(await page.locator("#loading").isHidden(), "the loading notice stays after the first frame");
    await page.context().close();
  }
  times.sort((a, b) => a - b);
  console.log(`first frame with the CPU slowed 4x: median ${times[times.length >> 1]} ms (${times.join(", ")} ms)`);
}
