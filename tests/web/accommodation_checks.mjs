// The accommodations a teacher turns on in the page's address: a whole item answered with the marker moved by
// hand, through the keyboard and through taps, gives the score file of the walking marker stopped on the
// same choices; with reduced motion (the address's, or the browser's own wish) "WRONG" stands still.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

import {
  at, browser, check, expectedProgram, giveKeysToLesson, here, kStepTimeoutMs, origin, readKeyScript, runSteps,
  screenshot, startedPage, typeKeys, waitForScreen,
} from "./page_driver.mjs";
import { flashTimes, recordRow } from "./device_checks.mjs";

const kSpellingLegend = "  ES        S          IES       OTHER";
const kSoundLegend = "   S         Z          EZ       OTHER";

// whole_item.keys: item 1 with the walking marker stopped on ES and then on EZ, the sentence, and the stop
// at item 2. Its score file as the native program writes it is the one every way of answering must give.
const wholeItemScript = path.join(here, "whole_item.keys");
function walkingMarkersFile() {
  const expected = execFileSync(expectedProgram, [wholeItemScript]);
  return expected.subarray(expected.indexOf(10) + 1);
}

// The steps of whole_item.keys up to the first marker, and from the sentence on; the markers are the check's.
function stepsAroundTheMarkers() {
  const { clock, steps } = readKeyScript(wholeItemScript);
  const sentence = steps.findIndex((step) => step.keys === "BEACHES\r");
  const firstMarker = steps.findIndex((step) => step.conditions.some((condition) => condition.text === "XXXXX"));
  return { clock, before: steps.slice(0, firstMarker), after: steps.slice(sentence) };
}

async function downloadedAfter(page, steps) {
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await runSteps(page, steps);
  return readFileSync(await (await download).path());
}

// Left and Right move the marker, ENTER and Space choose: ES at once, then EZ two steps to the right.
export async function checkMarkerByHandKeys() {
  const { clock, before, after } = stepsAroundTheMarkers();
  const page = await startedPage(`${origin}/index.html?marker=by-hand&clock=${clock}`);
  await runSteps(page, before.map((step) => (step.kind === "tap" ? { ...step, kind: "type", keys: "x" } : step)));
  await waitForScreen(page, [at(20, 1, kSpellingLegend), at(19, 2, "XXXXX")], "the spelling marker");
  await page.waitForTimeout(2500);
  const rows = await waitForScreen(page, [at(19, 2, "XXXXX")], "the marker where it was");
  check(rows[18].trim() === "XXXXX", `by hand, the marker moved by itself: "${rows[18]}"`);
  await page.keyboard.press("Enter");
  await waitForScreen(page, [at(20, 1, kSoundLegend), at(19, 2, "XXXXX")], "the pronunciation marker");
  await page.keyboard.press("ArrowRight");
  await waitForScreen(page, [at(19, 12, "XXXXX")], "the marker on Z");
  await page.keyboard.press("ArrowRight");
  await waitForScreen(page, [at(19, 22, "XXXXX")], "the marker on EZ");
  await screenshot(page, "marker-by-hand");
  await page.keyboard.press(" ");
  const bytes = await downloadedAfter(page, after);
  check(bytes.equals(walkingMarkersFile()), `by hand with the keys, the score file is:\n${bytes}`);
  await page.context().close();
}

// On a phone: a tap on a choice's columns moves the marker there, a second tap on it chooses.
export async function checkMarkerByHandTaps() {
  const { clock, before, after } = stepsAroundTheMarkers();
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                                             acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(`${origin}/index.html?marker=by-hand&clock=${clock}`);
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  const box = await page.locator("#screen").boundingBox();
  const tapOnColumn = (column) => page.tap("#screen", { position: { x: ((column - 0.5) / 40) * box.width, y: box.height / 2 } });
  for (const step of before) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    if (step.kind === "tap") await tapOnColumn(20);
    else for (const key of step.keys) await page.tap(`#keyboard button[data-key="${key === "\r" ? "Enter" : key}"]`);
  }
  await waitForScreen(page, [at(20, 1, kSpellingLegend), at(19, 2, "XXXXX")], "the spelling marker");
  await tapOnColumn(4);
  await tapOnColumn(7);
  await waitForScreen(page, [at(20, 1, kSoundLegend), at(19, 2, "XXXXX")], "the pronunciation marker");
  await tapOnColumn(27);
  await waitForScreen(page, [at(19, 22, "XXXXX")], "the marker on EZ after one tap");
  const rows = await waitForScreen(page, [at(20, 1, kSoundLegend)], "the question still asked");
  check(rows[19].startsWith(kSoundLegend), "one tap chose");
  await tapOnColumn(21);
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  for (const step of after) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    if (step.kind === "teacher") await page.keyboard.press("F10");
    else if (step.kind === "tap") await tapOnColumn(20);
    else for (const key of step.keys) await page.tap(`#keyboard button[data-key="${key === "\r" ? "Enter" : key}"]`);
  }
  const bytes = readFileSync(await (await download).path());
  check(bytes.equals(walkingMarkersFile()), `by hand with taps, the score file is:\n${bytes}`);
  await context.close();
}

// "WRONG" shows once, for its three flashes' whole time, with ?motion=reduced and with the browser's wish.
export async function checkFlashesStandStill() {
  const script = readKeyScript();
  const marker = script.steps.findIndex((step) => step.conditions.some((condition) => condition.text === "XXXXX"));
  const cases = [
    { name: "the address", query: "?motion=reduced", reducedMotion: "no-preference", steady: true },
    { name: "the browser's wish", query: "", reducedMotion: "reduce", steady: true },
    { name: "neither", query: "", reducedMotion: "no-preference", steady: false },
  ];
  for (const testCase of cases) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, reducedMotion: testCase.reducedMotion,
                                               acceptDownloads: true });
    const page = await context.newPage();
    await page.addInitScript(recordRow);
    await page.goto(`${origin}/index.html${testCase.query}`);
    await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
    await giveKeysToLesson(page);
    await runSteps(page, script.steps.slice(0, marker));
    await waitForScreen(page, [at(19, 12, "XXXXX")], "the marker on S");
    await typeKeys(page, "k");
    await waitForScreen(page, [at(19, 2, "XXXXX"), at(15, 10, "     ")], "the question asked again");
    const looks = await page.evaluate(() => window.rowLooks);
    const shown = flashTimes(looks, 15, "WRONG").filter((span) => span.on).map((span) => Math.round(span.ms));
    console.log(`${testCase.name}: "WRONG" on for ${shown.join(", ")} ms`);
    if (testCase.steady) {
      check(shown.length === 1 && shown[0] >= 6 * 150, `${testCase.name}: "WRONG" was on for ${shown.join(", ")} ms`);
    } else {
      check(shown.length === 3, `${testCase.name}: "WRONG" flashed ${shown.length} times`);
    }
    await context.close();
  }
}
