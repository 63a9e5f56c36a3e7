// The page of a class server (the driver's stand-in under /class/): every save is sent, byte for byte the
// native program's, kept until confirmed and sent again; the lesson's progress notes go with it, every answer
// and every few seconds; the teacher's stop in the answer to a note stops the lesson as the Teacher button
// does; and the room's settings are the page's.
import { execFileSync } from "node:child_process";

import {
  at, check, classServer, expectedProgram, goToFirstQuestion, keptNames, keyScript, kStepTimeoutMs, origin,
  readKeyScript, runSteps, server, startedPage, stopAtTitleSavingNoDownload, typeKeys, waitForScreen, waitForStatus,
  waitUntil,
} from "./page_driver.mjs";

const freshClassServer = () => Object.assign(classServer, { answers: [], scoreFiles: [], statuses: [], notes: [],
                                                           savedAs: [], stop: false, room: {} });

// Every save goes to the class server, byte for byte the native program's, without a download; a confirmed
// file leaves the kept list; the lesson's progress notes go with it: its start-up, the first item, each
// answer with its history, the stop, each with the page's run.
export async function checkClassServerSending() {
  const script = readKeyScript();
  const expected = execFileSync(expectedProgram, [keyScript]);
  const expectedBytes = expected.subarray(expected.indexOf(10) + 1);
  freshClassServer();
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
  const notes = classServer.notes;
  const [start] = notes;
  check(start && start.login === undefined && /^[A-Za-z0-9_-]{16,64}$/.test(start.lesson) && /^[0-9a-f]{32}$/.test(start.run),
        `the lesson's first note is ${JSON.stringify(start)}`);
  check(notes.every((note) => note.lesson === start.lesson && note.run === start.run), "the notes are of several lessons");
  const firstItem = notes.find((note) => note.login === "BRENAX.0");
  check(firstItem && firstItem.section === "OPC" && firstItem.item === 0 && firstItem.score === 0 && firstItem.sinceSignInMs >= 0,
        `the first item's note is ${JSON.stringify(firstItem)}`);
  const answer = notes.find((note) => note.tries === 1);
  check(answer && answer.item === 1 && answer.recentAnswers.length === 1 && answer.recentItems.length === 1 &&
        answer.keyAgoMs >= 0, `the answer's note is ${JSON.stringify(answer)}`);
  check(notes.filter((note) => note.ended === true).length === 1 && notes[notes.length - 1].ended === true,
        `the last note is ${JSON.stringify(notes[notes.length - 1])}`);
  await page.context().close();
}

// The teacher's stop comes in the answer to a note: the lesson stops as with the Teacher button, at a
// typing prompt after ending the line; a file the class server saved under another name is named below the
// screen; and a room's setting is the page's as if its address had it.
export async function checkTheTeachersStop() {
  freshClassServer();
  classServer.room = { marker: "by-hand" };
  classServer.savedAs = ["CBRENAX-2.KVX"];
  const script = readKeyScript();
  const page = await startedPage(`${origin}/class/index.html?clock=${script.clock}`);
  check(await page.evaluate(() => Module.page.setting("marker")) === "by-hand", "the room's marker is not the page's");
  check(await page.evaluate(() => Module.page.setting("motion")) === "", "a setting the room leaves is set");
  const login = script.steps.findIndex((step) => step.kind === "type" && step.keys === "BRENAX.03\r");
  await runSteps(page, script.steps.slice(0, login));
  await waitForScreen(page, script.steps[login].conditions, "the login's prompt");
  await typeKeys(page, "BRENAX.03");
  classServer.stop = true;
  await waitForScreen(page, [at(9, 1, "STOPPED AT QUESTION  0")], "the stop after the teacher's stop");
  await waitForScreen(page, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
  await waitForStatus(page, "Sent to the teacher, saved as CBRENAX-2.KVX", "after the teacher's stop");
  const sent = classServer.scoreFiles.map((bytes) => bytes.toString("latin1"));
  check(sent.length === 1 && sent[0].includes("BRENAX.0"), `the stopped lesson sent ${JSON.stringify(sent.map((text) => text.slice(0, 60)))}`);
  check(classServer.notes.filter((note) => note.ended === true).length === 1, "the stop was told more or less than once");
  // The teacher changes the room's settings: the lesson started again after its end takes the new ones.
  classServer.stop = false;
  classServer.room = { marker: "walking" };
  await typeKeys(page, "1\r");
  await page.locator("#ending").waitFor({ state: "visible", timeout: kStepTimeoutMs });
  await page.click("#start-again");
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the lesson started again");
  check(await page.evaluate(() => Module.page.setting("marker")) === "walking", "the room's new marker is not the page's");
  await page.context().close();
}

// A file the class server cannot take now (503) is kept and sent again until it is confirmed, also by the
// next page load; one it refuses for good (400) stays kept, marked, and is not sent again.
export async function checkClassServerResending() {
  freshClassServer();
  classServer.answers = [503, 503];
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


// Reloading mid-lesson sends the lesson's file as it stands, while the page goes or at its next load, and
// the confirmed file is not kept.
export async function checkClassServerClosingSave() {
  freshClassServer();
  const script = readKeyScript();
  const page = await startedPage(`${origin}/class/index.html?clock=${script.clock}`);
  page.on("dialog", (dialog) => dialog.accept());
  await goToFirstQuestion(page, script);
  await page.reload();
  await waitUntil(() => classServer.scoreFiles.length > 0);
  const sent = classServer.scoreFiles.map((bytes) => bytes.toString("latin1"));
  check(sent.length > 0 && sent.every((text) => text.startsWith("CBRENAX.KVX") && text.includes("BRENAX.0OPC")),
        `the class server got ${JSON.stringify(sent.map((text) => text.slice(0, 60)))}`);
  await waitForStatus(page, "Sent to the teacher", "after the reload").catch(() => {});
  check((await keptNames(page)).length === 0, `after the reload the page keeps ${await keptNames(page)}`);
  await page.context().close();
}
