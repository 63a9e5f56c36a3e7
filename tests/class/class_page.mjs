// What the class server's chromium tests share: the real manyfold-class started on a port and its addresses
// read from what it prints, a student's keys with a login of its own and the native program's file for
// them, and the steps of a student's page, each waiting on the page's 40x25 screen.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { at, parseKeyScript } from "../web/key_script.mjs";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

export const kWaitMs = 90000;
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitUntil(condition, what, timeoutMs = kWaitMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`${what} never came`);
}

// --- the server: started on a free port (or the port it had), its addresses read from what it prints ------
export function startServer(classProgram, folder, work, port) {
  const child = spawn(classProgram, ["--folder", folder, "--port", String(port), "--bind", "127.0.0.1",
                                     "--key-file", path.join(work, "teacher.key")],
                      { stdio: ["ignore", "pipe", "pipe"] });
  let printed = "";
  child.stdout.on("data", (chunk) => { printed += chunk; });
  child.stderr.on("data", (chunk) => { printed += chunk; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`manyfold-class did not start:\n${printed}`)), 20000);
    const look = () => {
      const found = /teacher: (http:\/\/127\.0\.0\.1:(\d+)\/teacher\?key=[0-9a-f]{32})\n/.exec(printed);
      if (!found) return;
      clearTimeout(timer);
      child.stdout.off("data", look);
      resolve({ child, teacher: found[1], port: Number(found[2]), printed: () => printed });
    };
    child.stdout.on("data", look);
    child.on("exit", () => { clearTimeout(timer); reject(new Error(`manyfold-class ended:\n${printed}`)); });
  });
}
export const ended = (server) => new Promise((resolve) => {
  if (server.child.exitCode !== null || server.child.signalCode !== null) resolve();
  else server.child.once("exit", resolve);
});

// --- a student's keys: the web test's first steps with a login of the student's own ------------------------
const here = path.dirname(fileURLToPath(import.meta.url));
const baseKeys = readFileSync(path.join(here, "..", "web", "first_item.keys"), "latin1");
export function student(work, expectedProgram, number) {
  const login = `S${String(number).padStart(2, "0")}KID`;
  const keys = baseKeys.replace("type BRENAX.03\\r", `type ${login}\\r`);
  const keysFile = path.join(work, `${login}.keys`);
  writeFileSync(keysFile, keys, "latin1");
  const expected = execFileSync(expectedProgram, [keysFile]);
  const nameEnd = expected.indexOf(10);
  return { login, script: parseKeyScript(keys), name: expected.toString("latin1", 0, nameEnd), bytes: expected.subarray(nameEnd + 1) };
}

// --- a student's page --------------------------------------------------------------------------------
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-background-timer-throttling",
           "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"],
  });
}

const screenRows = (page) => page.evaluate(() => document.getElementById("screen").textContent.split("\n"));
const holds = (rows, condition) => (rows[condition.row - 1] || "").startsWith(condition.text, condition.column - 1);
export const waitForScreen = (page, conditions, what) => waitForAnyScreen(page, [conditions], what);
export async function waitForAnyScreen(page, choices, what) {
  const deadline = Date.now() + kWaitMs;
  let rows = [];
  while (Date.now() < deadline) {
    rows = await screenRows(page);
    if (choices.some((conditions) => conditions.every((condition) => holds(rows, condition)))) return;
    await sleep(50);
  }
  throw new Error(`${what} never came; the screen shows:\n${rows.join("\n")}`);
}
export async function typeKeys(page, keys) {
  for (const part of keys.split(/(\r)/)) {
    if (part === "\r") await page.keyboard.press("Enter");
    else if (part) await page.keyboard.type(part);
  }
}
export async function runSteps(page, steps) {
  for (const step of steps) {
    await waitForScreen(page, step.conditions, `the screen for "${step.line}"`);
    if (step.kind === "teacher") await page.keyboard.press("F10");
    else await typeKeys(page, step.keys);
  }
}

// Opens the page at `origin` with the student's still clock, and takes it through every step but the last
// (the stop, which saves). With many pages starting at once the notice may have gone by the time the key
// comes (any key passes it, and the title takes only S), so the first step waits for the notice or the title.
export async function openUpToTheStop(context, origin, pupil) {
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log(`${pupil.login}: page error: ${error.message}`));
  await page.goto(`${origin}/index.html?clock=${pupil.script.clock}`);
  await waitForScreen(page, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  await page.click("#screen");
  const [passNotice, ...rest] = pupil.script.steps.slice(0, -1);
  await waitForAnyScreen(page, [passNotice.conditions, [at(21, 2, "PRESS S TO START THE LESSON")]], "the notice or the title");
  await typeKeys(page, passNotice.keys);
  await runSteps(page, rest);
  return page;
}

// --- the teacher's page -------------------------------------------------------------------------------
// Each tile's login and state as the page writes them: { "S01KID": "Struggling", ... }.
export const tileStates = (teacher) => teacher.evaluate(() => Object.fromEntries(
  Array.from(document.querySelectorAll("#tiles .tile"), (tile) => [tile.querySelector(".who a").textContent,
                                                                 tile.querySelector(".words").textContent])));
export const underWayCount = async (teacher) => Number(await teacher.textContent("#count"));
