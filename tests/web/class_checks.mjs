// The page of a class server (the driver's stand-in under /class/): every save is sent, byte for byte the
// native program's, kept until confirmed and sent again, and the lesson's progress notes go with it.
import { execFileSync } from "node:child_process";

import {
  at, check, classServer, expectedProgram, goToFirstQuestion, keptNames, keyScript, origin, readKeyScript, runSteps,
  server, startedPage, stopAtTitleSavingNoDownload, typeKeys, waitForScreen, waitForStatus, waitUntil,
} from "./page_driver.mjs";

// Every save goes to the class server, byte for byte the native program's, without a download; a confirmed
// file leaves the kept list; the lesson's progress notes go with it.
export async function checkClassServerSending() {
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
export async function checkClassServerResending() {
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


// Reloading mid-lesson sends the lesson's file as it stands, while the page goes or at its next load, and
// the confirmed file is not kept.
export async function checkClassServerClosingSave() {
  Object.assign(classServer, { answers: [], scoreFiles: [], statuses: [], notes: [] });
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
