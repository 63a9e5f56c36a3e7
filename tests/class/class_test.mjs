// Thirty students in headless chromium on the real manyfold-class: each signs in and stops, and every file
// lands in the class folder byte for byte the native program's file for the same keys and still clock;
// while the lessons are under way the teacher's page lists all thirty. Half the class stops while the server
// is up, then the server is killed (SIGKILL), the other half stops, the server starts again on the same
// port: every file arrives and none is written twice. Under the server's policy the students' page runs its
// service worker and fetches its manifest.
// Usage: node class_test.mjs CLASS_PROGRAM EXPECTED_SCORE_FILE_PROGRAM    (MANYFOLD_SHOTS=folder keeps screenshots)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import {
  ended, kWaitMs, launchChromium, openUpToTheStop, runSteps, sleep, startServer, student, tileStates, underWayCount,
  waitUntil,
} from "./class_page.mjs";

const [classProgram, expectedProgram] = process.argv.slice(2);
const shots = process.env.MANYFOLD_SHOTS;
const kStudents = 30;
const work = mkdtempSync(path.join(os.tmpdir(), "class-test-"));
const folder = path.join(work, "class");
execFileSync("mkdir", [folder]);

const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

// The score files of the folder (beside them the server keeps its lock and its upload log).
const folderFiles = () => readdirSync(folder).filter((name) => name.endsWith(".KVX")).sort();
const fileLanded = (pupil) => existsSync(path.join(folder, pupil.name));

const browser = await launchChromium();

let server = null;
try {
  server = await startServer(classProgram, folder, work, 0);
  const origin = `http://127.0.0.1:${server.port}`;
  const pupils = Array.from({ length: kStudents }, (_, index) => student(work, expectedProgram, index + 1));
  check(new Set(pupils.map((pupil) => pupil.name)).size === kStudents, "two students share a file name");

  // The students' page under the server's policy: nothing refused, its service worker registered and
  // running, and its manifest fetched.
  const workerContext = await browser.newContext();
  await workerContext.addInitScript(() => {
    window.policyRefusals = [];
    document.addEventListener("securitypolicyviolation", (event) =>
      window.policyRefusals.push(`${event.effectiveDirective} ${event.blockedURI}`));
  });
  const workerPage = await workerContext.newPage();
  await workerPage.goto(`${origin}/index.html`);
  const workerScript = await workerPage.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then((registration) => (registration.active ? registration.active.scriptURL : "")),
    new Promise((resolve) => setTimeout(() => resolve("none within 60 s"), 60000))]));
  check(workerScript === `${origin}/service_worker.js`, `the students' page's service worker is "${workerScript}"`);
  const manifest = await (await workerContext.newCDPSession(workerPage)).send("Page.getAppManifest");
  check(manifest.errors.length === 0 && manifest.data.includes('"Manyfold"'),
        `the students' page's manifest: ${JSON.stringify(manifest.errors)}`);
  const refusals = await workerPage.evaluate(() => window.policyRefusals);
  check(refusals.length === 0, `the students' page's policy refused: ${refusals.join("; ")}`);
  await workerContext.close();

  // The teacher's page, watched for any policy refusal or script error.
  const teacherContext = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const teacher = await teacherContext.newPage();
  const teacherProblems = [];
  teacher.on("console", (message) => { if (message.type() === "error") teacherProblems.push(message.text()); });
  teacher.on("pageerror", (error) => teacherProblems.push(error.message));
  await teacher.goto(server.teacher);
  await teacher.waitForSelector("#status:has-text('Live')", { timeout: kWaitMs });

  // Every student signs in and gets to the stop, all at once.
  const pages = await Promise.all(pupils.map(async (pupil) => {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    return openUpToTheStop(context, origin, pupil);
  }));
  const stopStep = pupils[0].script.steps.at(-1);

  // All thirty are under way on the teacher's page, each with its login.
  await waitUntil(async () => (await underWayCount(teacher)) === kStudents,
                  "thirty lessons under way on the teacher's page");
  const listed = Object.keys(await tileStates(teacher));
  check(pupils.every((pupil) => listed.includes(pupil.login.slice(0, 8))), `the teacher's page lists ${listed.join(", ")}`);
  if (shots) await teacher.screenshot({ path: path.join(shots, "teacher-under-way.png"), fullPage: true });

  // The first half stops while the server is up: their files land, and the report shows them.
  const half = kStudents / 2;
  await Promise.all(pages.slice(0, half).map((page) => runSteps(page, [stopStep])));
  await waitUntil(() => pupils.slice(0, half).every(fileLanded), "the first half's files");
  const landedAt = Date.now();
  await teacher.click("#tab-report");
  const report = teacher.frameLocator("#report");
  await waitUntil(async () => {
    const text = await report.locator("body").textContent().catch(() => "");
    return pupils.slice(0, half).every((pupil) => text.includes(pupil.login));
  }, "the first half in the teacher's report");
  console.log(`the report showed the first half ${Date.now() - landedAt} ms after their files landed`);
  if (shots) await teacher.screenshot({ path: path.join(shots, "teacher-report.png"), fullPage: true });

  // Killed mid-class; the other half stops while it is down, and the server starts again on its port. The
  // teacher's page loses its server then, and its key with it.
  check(teacherProblems.length === 0, `the teacher's page reported: ${teacherProblems.join("; ")}`);
  teacher.removeAllListeners("console");
  server.child.kill("SIGKILL");
  await ended(server);
  await Promise.all(pages.slice(half).map((page) => runSteps(page, [stopStep])));
  await sleep(500);
  server = await startServer(classProgram, folder, work, server.port);
  await waitUntil(() => pupils.every(fileLanded), "every student's file after the server started again");
  await Promise.all(pages.map((page) => page.waitForSelector("#status-line:has-text('Sent to the teacher')",
                                                            { timeout: kWaitMs }).catch(() => {})));
  await sleep(3000);  // a resend still under way would land by now

  const expectedNames = pupils.map((pupil) => pupil.name).sort();
  check(JSON.stringify(folderFiles()) === JSON.stringify(expectedNames),
        `the folder holds ${folderFiles().join(", ")}`);
  for (const pupil of pupils) {
    const landed = existsSync(path.join(folder, pupil.name)) ? readFileSync(path.join(folder, pupil.name)) : Buffer.alloc(0);
    check(landed.equals(pupil.bytes), `${pupil.name} differs from the native program's file`);
  }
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
console.log(failures.length === 0 ? "ok   thirty students through the class server" : "FAIL thirty students through the class server");
process.exit(failures.length === 0 ? 0 : 1);
