// The teacher's room with a class of thirty in headless chromium on the real manyfold-class, checked through
// the teacher's page's text: one student struggling, one guessing, one idle, one whose tab was closed, the
// others working; the server killed and started again mid-class, with every lesson under way on the
// teacher's page again within 5 s; then "Stop every lesson" stops them all, pages at a login, a speed and a
// sentence prompt and one whose Teacher button is held among them, and every file lands within 10 s.
// Usage: node room_test.mjs CLASS_PROGRAM    (MANYFOLD_SHOTS=folder keeps the teacher's page at 1920x1080 and
// 1280x720)
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { at } from "../web/key_script.mjs";
import {
  ended, kWaitMs, launchChromium, sleep, startServer, tileStates, typeKeys, underWayCount, waitForAnyScreen,
  waitForScreen, waitUntil,
} from "./class_page.mjs";

const [classProgram] = process.argv.slice(2);
const shots = process.env.MANYFOLD_SHOTS;
const kStudents = 30;
const kRestartMs = 5000;
const kStopAllMs = 10000;
const work = mkdtempSync(path.join(os.tmpdir(), "room-test-"));
const folder = path.join(work, "class");
mkdirSync(folder);
const start = (port) => startServer(classProgram, folder, work, port);
const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

// The lesson's screens the students go through (the first item is BEACH: spelling ES, sound EZ).
const kNotice = [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")];
const kTitle = [at(21, 2, "PRESS S TO START THE LESSON")];
const kLogin = [at(12, 1, "FOR EXAMPLE: BRENAX.03")];
const kSection = [at(11, 1, "(OPA, OPB ...)")];
const kInstructions = [at(21, 2, "PRESS C TO CONTINUE.")];
const kSpeed = [at(7, 1, "3. FAST")];
const kSpelling = [at(20, 1, "  ES        S          IES       OTHER")];
const kSound = [at(20, 1, "   S         Z          EZ       OTHER")];
const markerOn = (legend, choice) => legend.concat([at(19, 2 + 10 * (choice - 1), "XXXXX")]);
const kSentence = [at(20, 1, "WRITE THE CORRECT FORM OF THIS WORD ")];

const login = (number) => `S${String(number).padStart(2, "0")}KID`;
// What each of the first students does; the others answer as a student at work would.
const kStruggling = 1, kGuessing = 2, kIdle = 3, kClosed = 4, kAtLogin = 5, kAtSpeed = 6, kAtSentence = 7,
      kHoldingTeacher = 8;

const fileLogins = () => readdirSync(folder).filter((name) => name.endsWith(".KVX"));

async function signIn(page, number, { upTo = "spelling" } = {}) {
  await waitForScreen(page, kNotice, "the caps-lock notice");
  await page.click("#screen");
  await waitForAnyScreen(page, [kNotice, kTitle], "the notice or the title");
  await typeKeys(page, "x");
  await waitForScreen(page, kTitle, "the title");
  await typeKeys(page, "S");
  await waitForScreen(page, kLogin, "the login's prompt");
  if (upTo === "login") return typeKeys(page, login(number).slice(0, 3));
  await typeKeys(page, `${login(number)}\r`);
  await waitForScreen(page, kSection, "the section's prompt");
  await typeKeys(page, "OPC\r");
  await waitForScreen(page, kInstructions, "the instructions");
  await typeKeys(page, "C");
  await waitForScreen(page, kSpeed, "the speed's prompt");
  if (upTo === "speed") return undefined;
  await typeKeys(page, "2\r");
  return waitForScreen(page, kSpelling, "the first question");
}

// Stops the marker on `choice` of the question with `legend` once it stands there.
async function choose(page, legend, choice) {
  await waitForScreen(page, markerOn(legend, choice), `the marker on ${choice}`);
  await page.keyboard.press("k");
}

// Every wrong answer at both of the first item's questions, each a new one and most after the marker walked
// a column or more: six wrong tries at one item is struggling, not guessing.
async function struggle(page) {
  for (const choice of [2, 3, 4, 1]) await choose(page, kSpelling, choice);
  for (const choice of [1, 2, 4]) await choose(page, kSound, choice);
}

// Keys as fast as they come: the marker stops where it starts, mostly on a wrong answer.
async function guess(page, teacher) {
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline && (await tileStates(teacher))[login(kGuessing)] !== "Guessing") {
    await page.keyboard.press("k");
    await sleep(120);
  }
}

// A student at work: the first item right, up to its scores.
async function work1(page) {
  await choose(page, kSpelling, 1);
  await choose(page, kSound, 3);
  await waitForScreen(page, kSentence, "the sentence question");
  await typeKeys(page, "BEACHES\r");
  await waitForScreen(page, [at(20, 1, "PRESS <ENTER> PLEASE.")], "the completed sentence");
  await typeKeys(page, "\r");
}

// On to the second item's sentence (GRASS: OTHER, OTHER), and a line half typed there.
async function halfwayThroughASentence(page) {
  await work1(page);
  await waitForScreen(page, [at(21, 1, "PRESS ANY KEY TO CONTINUE.")], "the item's scores");
  await typeKeys(page, " ");
  await choose(page, kSpelling, 4);
  await choose(page, kSound, 4);
  await waitForScreen(page, kSentence, "the second sentence question");
  await typeKeys(page, "GRA");
}

const browser = await launchChromium();
let server = null;
try {
  server = await start(0);
  const origin = `http://127.0.0.1:${server.port}`;
  const teacherContext = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const teacher = await teacherContext.newPage();
  const teacherProblems = [];
  teacher.on("console", (message) => { if (message.type() === "error") teacherProblems.push(message.text()); });
  teacher.on("pageerror", (error) => teacherProblems.push(error.message));
  await teacher.goto(server.teacher);
  await teacher.waitForSelector("#status:has-text('Live')", { timeout: kWaitMs });

  const pages = await Promise.all(Array.from({ length: kStudents }, async (_, index) => {
    const number = index + 1;
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    page.on("pageerror", (error) => console.log(`${login(number)}: page error: ${error.message}`));
    page.on("dialog", (dialog) => dialog.accept());
    await page.goto(`${origin}/index.html`);
    const upTo = { [kAtLogin]: "login", [kAtSpeed]: "speed" }[number] || "spelling";
    await signIn(page, number, { upTo });
    return page;
  }));
  // Every student shows, all of them under way; at 1280x720 every tile is in view without scrolling.
  await waitUntil(async () => (await underWayCount(teacher)) === kStudents, "thirty lessons under way");
  const fits = await teacher.evaluate(() => Array.from(document.querySelectorAll("#tiles .tile"))
    .every((tile) => tile.getBoundingClientRect().bottom <= window.innerHeight) &&
    document.scrollingElement.scrollHeight <= window.innerHeight);
  check(fits, "at 1280x720 the thirty tiles do not fit without scrolling");
  // The tiles go by login, as a class list does, whatever order the students signed in; the pages still
  // signing in (at the login and at the speed) come last.
  const names = await teacher.$$eval("#tiles .tile .who a", (shown) => shown.map((name) => name.textContent));
  const byLogin = Array.from({ length: kStudents }, (_, index) => index + 1)
    .filter((number) => number !== kAtLogin && number !== kAtSpeed).map(login).concat(["(signing in)", "(signing in)"]);
  check(JSON.stringify(names) === JSON.stringify(byLogin), `the tiles go ${names.join(", ")}`);

  // Each state, made as a student would make it. The idle student pressed no key since the first question,
  // so the struggling and the guessing come late enough to show beside the idle one a minute after it.
  const signedIn = Date.now();
  await Promise.all([
    pages[kClosed - 1].context().close(),
    halfwayThroughASentence(pages[kAtSentence - 1]),
    ...pages.slice(kHoldingTeacher - 1).map(work1),
  ]);
  await sleep(Math.max(0, signedIn + 35000 - Date.now()));
  await Promise.all([struggle(pages[kStruggling - 1]), guess(pages[kGuessing - 1], teacher)]);
  const expected = { [login(kStruggling)]: "Struggling", [login(kGuessing)]: "Guessing", [login(kClosed)]: "Left",
                     [login(kIdle)]: "Idle" };
  await waitUntil(async () => {
    const states = await tileStates(teacher);
    return Object.entries(expected).every(([who, state]) => states[who] === state);
  }, "struggling, guessing, idle and left on the teacher's page", 60000).catch((error) => failures.push(error.message));
  const states = await tileStates(teacher);
  for (const [who, state] of Object.entries(expected)) check(states[who] === state, `${who} is ${states[who]}, not ${state}`);
  const working = Object.entries(states).filter(([who]) => Number(who.slice(1, 3)) > kAtSentence);
  check(working.every(([, state]) => state === "Working" || state === "Idle"),
        `the students at work show ${JSON.stringify(working)}`);
  const underWay = await underWayCount(teacher);
  check(underWay === kStudents - 1, `${underWay} lessons under way, not ${kStudents - 1}`);
  if (shots) {
    await teacher.screenshot({ path: path.join(shots, "teacher-room-1280x720.png") });
    await teacher.setViewportSize({ width: 1920, height: 1080 });
    await teacher.screenshot({ path: path.join(shots, "teacher-room-1920x1080.png") });
    await teacher.setViewportSize({ width: 1280, height: 720 });
  }

  // Killed mid-class and started again on its port: every open lesson is under way again within 5 s.
  check(teacherProblems.length === 0, `the teacher's page reported: ${teacherProblems.join("; ")}`);
  teacher.removeAllListeners("console");
  server.child.kill("SIGKILL");
  await ended(server);
  await teacher.waitForSelector("#status:has-text('does not answer')", { timeout: kWaitMs });
  server = await start(server.port);
  const restarted = Date.now();
  // The page takes up the new server's stream (its status says "Live" again), which knows at first only the
  // lessons it has heard from since its start.
  await teacher.waitForSelector("#status:has-text('Live')", { timeout: kRestartMs * 4 });
  await waitUntil(async () => (await underWayCount(teacher)) === underWay, "the lessons again", kRestartMs * 4);
  const wholeAfterMs = Date.now() - restarted;
  console.log(`after the restart, all ${underWay} lessons under way were back on the teacher's page in ${wholeAfterMs} ms`);
  check(wholeAfterMs <= kRestartMs, `after the restart the lessons under way were whole only after ${wholeAfterMs} ms`);

  // One student holds the Teacher button as the teacher stops every lesson: one stop, one file.
  const holder = pages[kHoldingTeacher - 1];
  const button = await holder.locator("#teacher").boundingBox();
  await holder.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
  await holder.mouse.down();
  await sleep(1000);
  await teacher.click("#stop-all");
  await teacher.waitForSelector("#stop-dialog[open]");
  const stopAsked = Date.now();
  await teacher.click("#stop-confirm");
  await waitUntil(() => fileLogins().length >= kStudents, "every student's file", kStopAllMs * 4);
  const landedMs = Date.now() - stopAsked;
  await holder.mouse.up();
  console.log(`"Stop every lesson": ${fileLogins().length} files in the folder ${landedMs} ms after it`);
  check(landedMs <= kStopAllMs, `the files landed ${landedMs} ms after "Stop every lesson"`);
  await waitUntil(async () => Object.values(await tileStates(teacher)).filter((state) => state === "Saved").length ===
                              kStudents - 1, "every stopped lesson saved on the teacher's page", 15000)
    .catch(async (error) => failures.push(`${error.message}: ${JSON.stringify(await tileStates(teacher))}`));
  // The class's figures count every file within 2 s of its landing.
  await waitUntil(async () => (await teacher.textContent("#figures")).startsWith(`${kStudents} students`),
                  "the class's figures with every file", 2000).catch((error) => failures.push(error.message));
  if (shots) {
    await teacher.screenshot({ path: path.join(shots, "teacher-stopped-1280x720.png") });
    for (const tab of ["notices", "report"]) {
      await teacher.click(`#tab-${tab}`);
      await sleep(1500);
      await teacher.screenshot({ path: path.join(shots, `teacher-${tab}-1280x720.png`) });
    }
    await teacher.click("#tab-room");
  }
  for (const [number, what] of [[kAtLogin, "a login"], [kAtSpeed, "a speed"], [kAtSentence, "a sentence"],
                                [kHoldingTeacher, "the Teacher button's"]]) {
    await waitForScreen(pages[number - 1], [at(21, 1, "YOUR CHOICE: ? ")], `the teacher's menu after a stop at ${what} prompt`)
      .catch((error) => failures.push(error.message));
  }
  // The line half typed at the sentence is not in the log: the stop ended it as ENTER would, unjudged.
  const sentenceLine = readFileSync(path.join(folder, `C${login(kAtSentence)}.KVX`), "latin1").split("\r\n")[2] || "";
  check(sentenceLine.includes("GRASS") && !sentenceLine.includes("//GRA"), `the second item's log line is "${sentenceLine}"`);
  await sleep(2000);  // a second stop or file would come by now
  check(fileLogins().length === kStudents, `the folder holds ${fileLogins().length} files: ${fileLogins().join(", ")}`);
  check(teacherProblems.length === 0, `the teacher's page reported: ${teacherProblems.join("; ")}`);
  server.child.kill("SIGTERM");
  await ended(server);
  check(server.child.exitCode === 0, `the server ended with ${server.child.exitCode} (${server.child.signalCode})`);
} catch (error) {
  failures.push(error.stack || String(error));
} finally {
  await browser.close();
  if (server && server.child.exitCode === null && server.child.signalCode === null) server.child.kill("SIGKILL");
  rmSync(work, { recursive: true, force: true });
}
for (const failure of failures) console.log(`FAIL: ${failure}`);
if (failures.length > 0) {
  console.log("FAIL the teacher's room");
  process.exit(1);
}
console.log("ok   the teacher's room");
