// What the class server's chromium tests share: the real manyfold-class started (and started again on its
// port) in a folder of the test's own, the browser, and the steps of a student at a page: waiting for the
// screen's text, typing, and the key scripts' steps.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

export const kWaitMs = 90000;
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const failures = [];
export const check = (condition, message) => { if (!condition) failures.push(message); };

export async function waitUntil(condition, what, waitMs = kWaitMs) {
  const deadline = Date.now() + waitMs;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`${what} never came`);
}

// --- the server: started on a free port (or the port it had), its addresses read from what it prints ------
export function startServer(program, folder, keyFile, port) {
  const child = spawn(program, ["--folder", folder, "--port", String(port), "--bind", "127.0.0.1", "--key-file", keyFile],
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

export const launchBrowser = () => chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-background-timer-throttling",
         "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"],
});

// --- a student's page --------------------------------------------------------------------------------
export const screenRows = (page) => page.evaluate(() => document.getElementById("screen").textContent.split("\n"));
export const holds = (rows, condition) => (rows[condition.row - 1] || "").startsWith(condition.text, condition.column - 1);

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
export const waitForScreen = (page, conditions, what) => waitForAnyScreen(page, [conditions], what);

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

// --- the teacher's page -------------------------------------------------------------------------------
// Each tile's login and state as the page writes them: { "S01KID": "Struggling", ... }.
export const tileStates = (teacher) => teacher.evaluate(() => Object.fromEntries(
  Array.from(document.querySelectorAll("#tiles .tile"), (tile) => [tile.querySelector(".who a").textContent,
                                                                 tile.querySelector(".words").textContent])));
export const underWayCount = async (teacher) => Number(await teacher.textContent("#count"));
