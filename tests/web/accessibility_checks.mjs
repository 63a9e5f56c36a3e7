// The page as every student meets it: through a screen reader (chromium's accessibility tree at every stage
// of a lesson, and a student who hears only the live region answering a whole item), with a keyboard alone
// (Tab out of the lesson and back, the focus ring), on phones, tablets and computers, zoomed to 400% (no
// control over the picture, the keyboard exactly while typed keys are read, 44-pixel targets, the picture's
// letters, layout shift), with reduced motion, and the Teacher button's stop at once at a typing prompt.
// axe-core runs at every stage. Usage: node accessibility_test.mjs SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

import {
  at, browser, check, expectedProgram, here, holds, kStepTimeoutMs, origin, readKeyScript, screenRows, screenshot,
  typeKeys, waitForScreen,
} from "./page_driver.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const kMarkerRow = 19;

// --- what a screen reader and axe-core find -------------------------------------------------------------
// axe-core's findings on the page as it stands, one line each (rule: elements).
async function axeViolations(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((found) => `${found.id}: ${found.nodes.map((node) => node.target.join(" ")).join(", ")}`);
  });
}

async function checkAxe(page, where) {
  const violations = await axeViolations(page);
  check(violations.length === 0, `axe-core at ${where}: ${violations.join("; ")}`);
}

// The screen's rows as the page should give them to a screen reader: blanks run together, the marker's row
// as the word under it, blank rows left out.
function readableRows(rows) {
  const readable = (row) => row.replace(/ +/g, " ").trim();
  return rows.slice(0, 25).map((row, index) => {
    if (!/^[X ]*X[X ]*$/.test(row)) return readable(row);
    const [first, last] = [row.indexOf("X"), row.lastIndexOf("X")];
    const below = rows[index + 1] || "";
    const words = [...below.matchAll(/\S+/g)].filter((word) => word.index <= last && word.index + word[0].length > first);
    return words.length > 0 ? words.map((word) => word[0]).join(" ") : readable(row);
  }).filter((row) => row !== "");
}

// The accessibility tree as chromium gives it to screen readers.
async function accessibilityTree(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send("Accessibility.getFullAXTree");
  await session.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const texts = (node) => {
    if (!node || node.ignored) return [];
    if (node.role?.value === "StaticText") return [node.name?.value || ""];
    return (node.childIds || []).flatMap((id) => texts(byId.get(id)));
  };
  const find = (test) => nodes.filter((node) => !node.ignored && test(node));
  const named = (role, name) => find((node) => node.role?.value === role && node.name?.value === name);
  const property = (node, name) => (node.properties || []).find((entry) => entry.name === name)?.value?.value;
  return { nodes, texts, find, named, property };
}

// At every stage: the screen's rows readable as text in the order they stand, the canvas an application to
// type into and no image, one polite live region, and the caps-lock status. Once the lesson has ended, its
// screen is gone and the notice says so.
async function checkAccessibilityTree(page, where) {
  const tree = await accessibilityTree(page);
  const [mirror] = tree.named("region", "The lesson's screen as text");
  if (await page.locator("#stage.ended").count() === 1) {
    check(!mirror && tree.named("application", "The lesson").length === 0, `${where}: the ended lesson's screen is still there`);
    check(tree.find((node) => node.role?.value === "StaticText" && node.name?.value === "The lesson has ended.").length >= 1,
          `${where}: no notice of the end`);
    return tree;
  }
  const expected = readableRows(await screenRows(page));
  const seen = mirror ? tree.texts(mirror).slice(1) : [];  // the first text is the region's help
  check(JSON.stringify(seen) === JSON.stringify(expected),
        `${where}: the screen as text reads ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`);
  check(tree.named("application", "The lesson").length === 1, `${where}: no application named "The lesson"`);
  check(tree.find((node) => ["image", "img"].includes(node.role?.value)).length === 0, `${where}: an image in the tree`);
  const live = tree.find((node) => tree.property(node, "live") === "polite" && tree.property(node, "atomic") !== true &&
                                   node.role?.value !== "status");
  check(live.length >= 1, `${where}: no polite live region for what is new`);
  check(tree.find((node) => node.role?.value === "status").length === 2, `${where}: the two status lines are not statuses`);
  return tree;
}

// --- a lesson's stages ----------------------------------------------------------------------------------
// Every stage a lesson has, in the order one lesson meets them: what shows there, and the keys that leave it.
const kStages = [
  { name: "the caps-lock notice", shows: [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], keys: "x" },
  { name: "the title", shows: [at(21, 2, "PRESS S TO START THE LESSON")], keys: "S" },
  { name: "the login name", shows: [at(12, 1, "FOR EXAMPLE: BRENAX.03")], keys: "BRENAX.03\r", capsLock: true },
  { name: "the class section", shows: [at(11, 1, "(OPA, OPB ...)")], keys: "OPC\r" },
  { name: "the instructions", shows: [at(21, 2, "PRESS C TO CONTINUE.")], keys: "C" },
  { name: "the speed", shows: [at(7, 1, "3. FAST")], keys: "3\r" },
  { name: "the spelling's marker", shows: [at(20, 1, "  ES        S          IES       OTHER"), at(19, 12, "XXXXX")], keys: "k" },
  { name: "the flashing WRONG", shows: [at(15, 10, "WRONG")], keys: null },
  { name: "the spelling asked again", shows: [at(20, 1, "  ES"), at(19, 2, "XXXXX")], keys: "k" },
  { name: "the pronunciation's marker", shows: [at(20, 1, "   S         Z"), at(19, 22, "XXXXX")], keys: "k" },
  { name: "the sentence", shows: [at(21, 1, "  AND COMPLETE THE SENTENCE."), at(22, 1, "? ")], keys: "BEACH\r" },
  { name: "the hint", shows: [at(16, 1, "PRESS RETURN/ENTER TO CONTINUE? ")], keys: "\r" },
  { name: "the sentence asked again", shows: [at(21, 1, "  AND COMPLETE THE SENTENCE."), at(22, 1, "?   ")], keys: "BEACHES\r" },
  { name: "the completed sentence", shows: [at(20, 1, "PRESS <ENTER> PLEASE.")], keys: "\r" },
  { name: "the scores", shows: [at(21, 1, "PRESS ANY KEY TO CONTINUE.")], teacher: true },
  { name: "the stop", shows: [at(20, 1, "STOP! CALL THE TEACHER.")], keys: null },
  { name: "the teacher's menu", shows: [at(21, 1, "YOUR CHOICE: ? ")], keys: "1\r" },
];
// Where the lesson reads typed keys (a line, or the one letter asked for): the on-page keyboard's moments.
const kTypingStages = ["the title", "the login name", "the class section", "the instructions", "the speed", "the sentence",
                       "the hint", "the sentence asked again", "the completed sentence", "the teacher's menu"];

// A whole lesson, stage by stage, with a look at each: `look(stage)` runs once the stage shows.
async function runLesson(page, input, look) {
  for (const stage of kStages) {
    await waitForScreen(page, stage.shows, stage.name);
    await look(stage);
    if (stage.teacher) await input.holdTeacher();
    else if (stage.keys) await input.type(stage.keys);
  }
  await page.locator("#ending").waitFor({ state: "visible", timeout: kStepTimeoutMs });
  await look({ name: "the end of the lesson" });
}

// A keyboard, a mouse or a finger: how keys, taps and the Teacher button's hold come.
function keyboardInput(page) {
  return {
    type: (keys) => typeKeys(page, keys),
    async holdTeacher() {
      const box = await page.locator("#teacher").boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.waitForTimeout(2200);
      await page.mouse.up();
    },
  };
}

function touchInput(page, session) {
  return {
    async type(keys) {
      // A marker or an "any key" wait takes a tap on the screen; every other key comes from the on-page keyboard.
      if (keys === "k" || keys === "x") return page.tap("#screen");
      for (const character of keys) {
        await page.tap(`#keyboard button[data-key="${character === "\r" ? "Enter" : character}"]`);
      }
    },
    async holdTeacher() {
      const box = await page.locator("#teacher").boundingBox();
      const finger = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger] });
      await page.waitForTimeout(2200);
      await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    },
  };
}

async function newPage(options, address = `${origin}/index.html`) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  // Every layout shift, as chromium measures it for the page's Cumulative Layout Shift.
  await page.addInitScript(() => {
    window.layoutShifts = [];
    new PerformanceObserver((list) => window.layoutShifts.push(...list.getEntries().map((entry) => (
      { value: entry.value, hadRecentInput: entry.hadRecentInput })))).observe({ type: "layout-shift", buffered: true });
  });
  await page.goto(address);
  return page;
}

// --- the accessibility tree and axe-core at every stage -------------------------------------------------
export async function checkEveryStageForScreenReaders() {
  const page = await newPage({ viewport: { width: 1366, height: 768 } });
  const input = keyboardInput(page);
  await runLesson(page, input, async (stage) => {
    if (stage.capsLock) {
      // Lower-case letters bring the caps-lock notice, which a screen reader hears as a status.
      await typeKeys(page, "brenax");
      await page.waitForFunction(() => document.getElementById("caps-status").textContent !== "");
      const tree = await checkAccessibilityTree(page, `${stage.name} typed in lower case`);
      const statuses = tree.find((node) => node.role?.value === "status").map((node) => tree.texts(node).join(""));
      check(statuses.includes("Caps lock is off: the answers are in capitals."), `the caps-lock status reads ${JSON.stringify(statuses)}`);
      await checkAxe(page, `${stage.name} with the caps-lock notice`);
      await page.keyboard.press("Escape");
    }
    await checkAccessibilityTree(page, stage.name);
    await checkAxe(page, stage.name);
  });
  await page.context().close();
}

// --- a student who hears only the live region ---------------------------------------------------------
// What the live region says, an entry for each announcement added to it, as a screen reader hears it; watched
// from before the page is read, since a lesson whose code the browser keeps compiled draws its first frame early.
function recordAnnouncements() {
  window.heard = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.target.id !== "announcements") continue;
      for (const added of change.addedNodes) window.heard.push([...added.childNodes].map((line) => line.textContent).join("\n"));
    }
  }).observe(document, { childList: true, subtree: true });
}

// Every frame the page is given from now on: its rows, and what it is to say of it.
const recordFrames = (page) => page.evaluate(() => {
  window.frames = [];
  const show = Module.page.showScreen;
  Module.page.showScreen = (...frame) => {
    window.frames.push({ rows: frame[3].split("\n"), said: frame[5] });
    return show(...frame);
  };
});

// The spelling asked once wrong and once right, the pronunciation and the sentence right: each key comes
// when the live region has said what the student waits for, never from a look at the screen.
export async function checkAStudentWhoHearsOnlyTheLiveRegion() {
  const page = await newPage({ viewport: { width: 1024, height: 768 } });
  await page.addInitScript(recordAnnouncements);
  await page.reload();
  const heard = () => page.evaluate(() => window.heard);
  const lines = (all) => all.flatMap((said) => said.split("\n"));
  const lastLine = (all) => (all.length > 0 ? all[all.length - 1].split("\n").pop() : "");
  async function whenHeard(what, test) {
    const deadline = Date.now() + kStepTimeoutMs;
    while (Date.now() < deadline) {
      if (test(await heard())) return;
      await page.waitForTimeout(15);
    }
    throw new Error(`the student never heard ${what}; heard ${JSON.stringify(await heard())}`);
  }
  const endsWith = (text) => (all) => all.length > 0 && all[all.length - 1].endsWith(text);
  // What this student knows of English plurals.
  const knows = { BEACH: { spelling: "ES", wrongSpelling: "S", sound: "EZ", answer: "BEACHES" } };

  await whenHeard("the caps-lock notice", endsWith("CAPS LOCK ON, THEN PRESS ANY KEY."));
  await recordFrames(page);
  await typeKeys(page, "x");
  await whenHeard("the title", endsWith("PRESS S TO START THE LESSON"));
  await typeKeys(page, "S");
  await whenHeard("the login name's prompt", endsWith("FOR EXAMPLE: BRENAX.03\n?"));
  await typeKeys(page, "BRENAX.03\r");
  await whenHeard("the class section's prompt", endsWith("(OPA, OPB ...)\n?"));
  await typeKeys(page, "OPC\r");
  await whenHeard("the instructions", endsWith("PRESS C TO CONTINUE."));
  await typeKeys(page, "C");
  await whenHeard("the speeds", endsWith("3. FAST\n?"));
  const itemBegins = (await heard()).length;
  await typeKeys(page, "3\r");
  await whenHeard("the word", (all) => lines(all.slice(itemBegins)).includes("BEACH"));
  const word = knows.BEACH;
  await whenHeard("the marker on the wrong choice", (all) => lastLine(all) === word.wrongSpelling);
  await typeKeys(page, "k");
  await whenHeard("the verdict", (all) => lines(all.slice(itemBegins)).includes("WRONG"));
  const wrongAt = (await heard()).length;
  await whenHeard("the marker on the right choice", (all) => all.length > wrongAt && lastLine(all) === word.spelling);
  await typeKeys(page, "k");
  await whenHeard("the plural", (all) => lines(all.slice(wrongAt)).includes(word.answer));
  await whenHeard("the marker on the sound", (all) => lastLine(all) === word.sound);
  await typeKeys(page, "k");
  await whenHeard("the sentence", (all) => lines(all.slice(wrongAt)).some((line) => line.includes("------")) &&
                                          endsWith("SENTENCE.\n?")(all));
  await typeKeys(page, `${word.answer}\r`);
  await whenHeard("the completed sentence", endsWith("PRESS <ENTER> PLEASE."));
  await typeKeys(page, "\r");
  await whenHeard("the scores", endsWith("PRESS ANY KEY TO CONTINUE."));

  const item = (await heard()).slice(itemBegins);
  const itemLines = lines(item);
  console.log(`the live region over item 1: ${item.length} announcements, ${itemLines.length} lines:\n  ` +
              item.map((said) => said.replaceAll("\n", " | ")).join("\n  "));
  const count = (line) => itemLines.filter((said) => said === line).length;
  check(count("WRONG") === 1, `"WRONG" was said ${count("WRONG")} times for one wrong try`);
  check(count("CORRECT") === 2, `"CORRECT" was said ${count("CORRECT")} times for two verdicts`);
  // The typed line stands after the prompt's "? ": only the prompt is said.
  check(!itemLines.some((line) => /^\? \S/.test(line)), "a typed line, or a part of it, was said");
  // The marker's word at every step it took, and at no other moment.
  const frames = await page.evaluate(() => window.frames);
  const itemFrames = frames.slice(frames.findIndex((frame) => frame.rows[2].startsWith("         WORD #  1")));
  check(JSON.stringify(itemFrames.map((frame) => frame.said).filter((said) => said)) === JSON.stringify(item),
        "the live region did not say what each frame had to say, in order");
  let markerSteps = 0;
  itemFrames.forEach((frame, index) => {
    const before = index > 0 ? itemFrames[index - 1].rows[kMarkerRow - 1] : "";
    const row = frame.rows[kMarkerRow - 1];
    if (row === before || !/^ *XXXXX *$/.test(row)) return;
    ++markerSteps;
    const [word] = readableRows(frame.rows.slice(0, kMarkerRow + 1).map((text, at) => (at < kMarkerRow - 1 ? "" : text)));
    check(frame.said.split("\n").pop() === word, `the marker on ${word} was said as "${frame.said}"`);
  });
  check(markerSteps >= 4, `only ${markerSteps} steps of the marker were seen`);
  await page.context().close();
}

// --- a keyboard alone -----------------------------------------------------------------------------------
// Tab leaves the lesson for every one of the page's buttons and comes back; Shift+Tab goes the other way;
// neither answers the lesson. The focus ring shows round the picture and round a button.
export async function checkTabLeavesTheLessonAndComesBack() {
  const page = await newPage({ viewport: { width: 1366, height: 768 } });
  await waitForScreen(page, kStages[0].shows, "the caps-lock notice");
  for (const stage of kStages.slice(0, 6)) {
    await waitForScreen(page, stage.shows, stage.name);
    await typeKeys(page, stage.keys);
  }
  await waitForScreen(page, [at(20, 1, "  ES")], "the spelling's marker");
  await page.click("#keyboard-switch");  // the on-page keyboard too, for the lines to come
  const focused = () => page.evaluate(() => {
    const element = document.activeElement;
    return element === document.body ? "the page" : element.id || element.getAttribute("aria-label") || element.textContent;
  });
  const tabRound = async (key) => {
    const reached = [];
    for (let press = 0; press < 80; ++press) {
      await page.keyboard.press(key);
      const now = await focused();
      if (now === "screen") return reached;
      reached.push(now);
    }
    throw new Error(`${key} never came back to the lesson; it reached ${reached.join(", ")}`);
  };
  const buttons = () => page.evaluate(() => [...document.querySelectorAll("button")]
    .filter((button) => button.getClientRects().length > 0).map((button) => button.id || button.getAttribute("aria-label") || button.textContent));
  const roundAt = async (where) => {
    check((await focused()) === "screen", `${where}: the lesson does not have the focus`);
    const forwards = await tabRound("Tab");
    const backwards = await tabRound("Shift+Tab");
    for (const button of await buttons()) {
      check(forwards.includes(button), `${where}: Tab never reached ${button} (it reached ${forwards.join(", ")})`);
    }
    check(JSON.stringify(backwards.filter((name) => name !== "the page")) ===
          JSON.stringify(forwards.filter((name) => name !== "the page").reverse()),
          `${where}: Shift+Tab went ${backwards.join(", ")}, Tab ${forwards.join(", ")}`);
    return forwards;
  };
  const before = await screenRows(page);
  await roundAt("the marker");
  const after = await screenRows(page);
  check(before[19] === after[19] && holds(after, at(20, 1, "  ES")), "Tab answered the spelling question");

  // The focus ring: round the picture, once the keyboard has brought the focus back, and round a button.
  const ringAround = async (selector, name) => {
    const box = await page.locator(selector).boundingBox();
    const shot = await screenshot(page, name);
    const sides = [[box.x - 2.5, box.y + box.height / 2], [box.x + box.width / 2, box.y - 2.5],
                   [box.x + box.width + 2, box.y + box.height / 2], [box.x + box.width / 2, box.y + box.height + 2]];
    const white = sides.filter(([x, y]) => shot.rgbAt(Math.floor(x), Math.floor(y)) === 0xffffff).length;
    check(white === sides.length, `${name}: the focus ring shows on ${white} of ${sides.length} sides`);
  };
  await ringAround("#screen", "focus-ring-picture");
  await page.keyboard.press("Shift+Tab");
  check((await focused()) === "teacher", `Shift+Tab from the lesson went to ${await focused()}`);
  await ringAround("#teacher", "focus-ring-teacher");
  await page.keyboard.press("Tab");

  // At a typed line with the on-page keyboard, and at the teacher's menu with the kept list below.
  await waitForScreen(page, [at(20, 1, "  ES"), at(19, 2, "XXXXX")], "the marker on ES");
  await typeKeys(page, "k");
  await waitForScreen(page, [at(20, 1, "   S         Z")], "the pronunciation");
  await waitForScreen(page, [at(19, 22, "XXXXX")], "the marker on EZ");
  await typeKeys(page, "k");
  await waitForScreen(page, [at(22, 1, "? ")], "the sentence");
  const atSentence = await roundAt("the sentence");
  check(atSentence.includes("A") && atSentence.includes("ENTER"), `Tab at the sentence never reached the on-page keys`);
  await page.keyboard.press("F10");
  await typeKeys(page, "\r");
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
  const atMenu = await roundAt("the teacher's menu");
  check(atMenu.some((name) => name.startsWith("Download ")), `Tab at the teacher's menu never reached the kept list`);
  await page.context().close();
}

// --- phones, tablets, computers and 400% zoom -------------------------------------------------------------
const overlap = (a, b) => a.x < b.x + b.width - 0.5 && b.x < a.x + a.width - 0.5 && a.y < b.y + b.height - 0.5 &&
                          b.y < a.y + a.height - 0.5;

// Every control that shows: the page's buttons, the on-page keys and the focus notice.
const shownControls = (page) => page.evaluate(() => [...document.querySelectorAll("button, #focus-notice")]
  .filter((control) => control.getClientRects().length > 0 && getComputedStyle(control).visibility !== "hidden")
  .map((control) => {
    const box = control.getBoundingClientRect();
    return { name: control.id || control.textContent, x: box.x, y: box.y, width: box.width, height: box.height,
             target: control.tagName === "BUTTON" };
  }));

async function checkLayoutAt(page, device, stage, figures) {
  const where = `${device.name}, ${stage.name}`;
  const screenBox = await page.locator("#screen").boundingBox();
  const ended = await page.locator("#stage.ended").count() === 1;
  for (const control of await shownControls(page)) {
    check(ended || !overlap(control, screenBox),
          `${where}: ${control.name} at ${JSON.stringify(control)} stands over the picture at ${JSON.stringify(screenBox)}`);
    check(!control.target || (control.width >= 44 && control.height >= 44),
          `${where}: ${control.name} is only ${control.width}x${control.height}`);
  }
  const [scrollWidth, scrollHeight, innerWidth, innerHeight] = await page.evaluate(() =>
    [document.documentElement.scrollWidth, document.documentElement.scrollHeight, innerWidth, innerHeight]);
  check(scrollWidth <= innerWidth, `${where}: the page is ${scrollWidth} wide in a ${innerWidth} window`);
  const savedShown = await page.locator("#saved").isVisible();
  check(savedShown || scrollHeight <= innerHeight, `${where}: the page is ${scrollHeight} high in a ${innerHeight} window`);
  if (device.touch && stage.shows) {
    const typing = kTypingStages.includes(stage.name);
    check((await page.locator("#keyboard").isVisible()) === typing,
          `${where}: the on-page keyboard is ${typing ? "hidden" : "shown"}`);
  }
  if (stage.name === "the spelling's marker") {
    figures.characterPx = screenBox.height / 25;
    // The status lines never change the picture's size.
    await page.evaluate(() => {
      Module.page.showCapsLockNotice(true);
      document.getElementById("status-line").textContent = "Not sent yet: kept in this browser, sending again";
    });
    await page.waitForTimeout(100);
    const withNotices = await page.locator("#screen").boundingBox();
    check(JSON.stringify(withNotices) === JSON.stringify(screenBox),
          `${where}: the status lines moved the picture from ${JSON.stringify(screenBox)} to ${JSON.stringify(withNotices)}`);
    await page.evaluate(() => {
      Module.page.showCapsLockNotice(false);
      document.getElementById("status-line").textContent = "";
    });
  }
  await checkAxe(page, where);
}

const kDevices = [
  { name: "phone 320x568", viewport: { width: 320, height: 568 }, deviceScaleFactor: 2, touch: true, minCharacterPx: 9 },
  { name: "phone 390x844", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, touch: true },
  { name: "phone 844x390", viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, touch: true },
  { name: "tablet 768x1024", viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, touch: true },
  { name: "computer 1024x768", viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 },
  { name: "computer 1366x768", viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 },
  // 1280x720 and 1280x1024 screens at 400% zoom: a quarter of the CSS pixels, four real pixels to each.
  { name: "1280x720 at 400%", viewport: { width: 320, height: 180 }, deviceScaleFactor: 4 },
  { name: "1280x1024 at 400%", viewport: { width: 320, height: 256 }, deviceScaleFactor: 4 },
];

export async function checkEveryScreenSize() {
  for (const device of kDevices) {
    const page = await newPage({ viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor,
                                 hasTouch: !!device.touch, isMobile: !!device.touch });
    const session = await page.context().newCDPSession(page);
    const input = device.touch ? touchInput(page, session) : keyboardInput(page);
    const figures = {};
    await waitForScreen(page, kStages[0].shows, `${device.name}: the caps-lock notice`);
    await runLesson(page, input, (stage) => checkLayoutAt(page, device, stage, figures));
    const shifts = await page.evaluate(() => window.layoutShifts);
    const cls = shifts.filter((shift) => !shift.hadRecentInput).reduce((sum, shift) => sum + shift.value, 0);
    console.log(`${device.name}: ${figures.characterPx.toFixed(2)} px a character at the marker, layout shift ${cls.toFixed(4)}` +
                ` (${shifts.length} shifts)`);
    check(cls <= 0.01, `${device.name}: the layout shifted by ${cls.toFixed(4)}`);
    if (device.minCharacterPx) {
      check(figures.characterPx >= device.minCharacterPx, `${device.name}: ${figures.characterPx} px a character at the marker`);
    }
    await page.context().close();
  }
}

// --- reduced motion and the stop at once -------------------------------------------------------------------
// The Teacher button's fill grows over the 2 s hold, but not with reduced motion, from the browser or the
// page's address.
export async function checkReducedMotion() {
  const cases = [
    { name: "full motion", options: {}, query: "", duration: "2s" },
    { name: "the browser's reduced motion", options: { reducedMotion: "reduce" }, query: "", duration: "0s" },
    { name: "the page's reduced motion", options: {}, query: "?motion=reduced", duration: "0s" },
  ];
  for (const testCase of cases) {
    const page = await newPage({ viewport: { width: 1024, height: 768 }, ...testCase.options },
                               `${origin}/alone/index.html${testCase.query}`);
    const box = await page.locator("#teacher").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    const duration = await page.evaluate(() => getComputedStyle(document.getElementById("teacher"), "::before").transitionDuration);
    await page.mouse.up();
    check(duration === testCase.duration, `${testCase.name}: the Teacher button's fill takes ${duration}`);
    await page.context().close();
  }
}

// Half-way through typing a sentence on a phone, the Teacher button held stops the lesson at once: its score
// file is the one the native program writes for F10 and then ENTER there.
export async function checkTeacherButtonStopsAtOnceWhileTyping() {
  const script = path.join(here, "sentence_stop.keys");
  const expected = execFileSync(expectedProgram, [script]);
  const nameEnd = expected.indexOf(10);
  const { clock, steps } = readKeyScript(script);
  const page = await newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
                             `${origin}/index.html?clock=${clock}`);
  const session = await page.context().newCDPSession(page);
  const input = touchInput(page, session);
  const download = page.waitForEvent("download", { timeout: 3 * kStepTimeoutMs });
  for (const step of steps.slice(0, steps.findIndex((candidate) => candidate.kind === "teacher"))) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    await input.type(step.keys);
  }
  await waitForScreen(page, [at(22, 1, "? BEA")], "the sentence half typed");
  await input.holdTeacher();
  const rows = await waitForScreen(page, [at(20, 1, "STOP! CALL THE TEACHER.")], "the stop, without an ENTER");
  check(rows[8].trimEnd() === "STOPPED AT QUESTION  1", `the stop screen's row 9: "${rows[8]}"`);
  const saved = await download;
  const bytes = readFileSync(await saved.path());
  check(saved.suggestedFilename() === expected.toString("latin1", 0, nameEnd) && bytes.equals(expected.subarray(nameEnd + 1)),
        `the stop at once saved ${saved.suggestedFilename()}:\n${bytes}\n--- not F10 and ENTER's:\n${expected}`);
  await page.context().close();
}
