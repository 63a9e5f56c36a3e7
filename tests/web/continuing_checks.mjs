// The lesson goes on when the page does not: a reload in the middle of item 3 resumes at item 3 and the
// finished file is the uninterrupted lesson's (three_items.keys, replayed by the native program) and keeps
// the run of the closing save it resumed from; with its server stopped a reopened tab opens from the service
// worker, installable, and the save made meanwhile arrives once the server is back.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";

import {
  at, browser, check, expectedProgram, giveKeysToLesson, here, kStepTimeoutMs, kTypes, keyScript, origin,
  readKeyScript, runSteps, screenshot, site, startedPage, waitForScreen, waitForStatus,
} from "./page_driver.mjs";

const threeItemsScript = path.join(here, "three_items.keys");

function nativeScoreFile(script) {
  const expected = execFileSync(expectedProgram, [script]);
  return expected.subarray(expected.indexOf(10) + 1);
}

async function waitFor(condition, what, timeoutMs = kStepTimeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await condition()) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check(false, `${what} never came`);
  return false;
}

export async function checkReloadAtItemThreeResumes() {
  const script = readKeyScript(threeItemsScript);
  const page = await startedPage(`${origin}/index.html?clock=${script.clock}`);
  page.on("dialog", (dialog) => dialog.accept());
  const pronunciation = script.steps.findIndex((step) =>
    step.conditions.some((condition) => condition.text === "WORD #  3") &&
    step.conditions.some((condition) => condition.text.startsWith("   S ")));
  await runSteps(page, script.steps.slice(0, pronunciation));
  const before = await waitForScreen(page, script.steps[pronunciation].conditions, "item 3's pronunciation");
  await page.reload();
  const after = await waitForScreen(page, script.steps[pronunciation].conditions, "item 3 resumed after the reload");
  await screenshot(page, "resumed-at-item-3");
  check(after[0] === before[0], `the resumed screen's header is "${after[0]}", before the reload "${before[0]}"`);
  check(await page.locator("#saved").isHidden(), "the kept list shows in the resumed lesson");
  const keptRuns = () => page.evaluate(() => Object.keys(localStorage)
    .filter((key) => key.startsWith("manyfold score file state: "))
    .map((key) => JSON.parse(localStorage.getItem(key)).run));
  const closingRuns = await keptRuns();
  const download = page.waitForEvent("download", { timeout: kStepTimeoutMs });
  await runSteps(page, script.steps.slice(pronunciation));
  const bytes = readFileSync(await (await download).path());
  const expected = nativeScoreFile(threeItemsScript);
  check(bytes.equals(expected), `the resumed lesson's file differs from the uninterrupted one:\n${bytes}\n---\n${expected}`);
  const kept = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith("manyfold score file: ")));
  check(kept.length === 1, `after the resumed lesson the browser keeps ${JSON.stringify(kept)}`);
  const finishedRuns = await keptRuns();
  check(closingRuns.length === 1 && /^[0-9a-f]{32}$/.test(closingRuns[0]) &&
        JSON.stringify(finishedRuns) === JSON.stringify(closingRuns),
        `the resumed lesson's file has the run ${JSON.stringify(finishedRuns)}, its closing save ${JSON.stringify(closingRuns)}`);
  await page.context().close();
}

// A class server of its own for this check, on a port it can stop and take again: the site's files at "/",
// and the class server's answers under "/api/".
function classServerOnItsOwn() {
  const received = [];
  const sockets = new Set();
  const server = http.createServer(async (request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    const chunks = [];
    for await (const chunk of request) chunks.push(chunk);
    if (name === "/api/class") return response.writeHead(200, { "Content-Type": "application/json" }).end('{"classServer":1}');
    if (name === "/api/progress") return response.writeHead(204).end();
    if (name === "/api/scores") {
      received.push(Buffer.concat(chunks));
      return response.writeHead(200, { "Content-Type": "application/json" }).end('{"saved":"CBRENAX.KVX"}');
    }
    try {
      const file = name === "/" ? "index.html" : path.basename(name);
      const bytes = readFileSync(path.join(site, file));
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                                "Cache-Control": "no-cache" }).end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return {
    received,
    port: 0,
    async start(port = 0) {
      await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
      this.port = server.address().port;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

export async function checkOfflineReopenedTab() {
  const script = readKeyScript(keyScript);
  const server = classServerOnItsOwn();
  await server.start();
  const address = `http://127.0.0.1:${server.port}/?clock=${script.clock}`;
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  const first = await context.newPage();
  await first.goto(address);
  await waitForScreen(first, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice");
  await first.evaluate(() => navigator.serviceWorker.ready);
  const session = await context.newCDPSession(first);
  // A test's browser context is a private window, where nothing is installed; that is the only error allowed.
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  const errors = installabilityErrors.filter((error) => error.errorId !== "in-incognito");
  check(errors.length === 0, `the page cannot be installed: ${JSON.stringify(errors)}`);
  const manifest = await session.send("Page.getAppManifest");
  check(manifest.errors.length === 0 && manifest.data.includes('"Manyfold"'), `the manifest: ${JSON.stringify(manifest.errors)}`);
  await first.close();

  await server.stop();
  const reopened = await context.newPage();
  await reopened.goto(address);
  await waitForScreen(reopened, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the page opened from the service worker");
  await screenshot(reopened, "opened-offline");
  await giveKeysToLesson(reopened);
  await runSteps(reopened, script.steps);
  await waitForScreen(reopened, [at(21, 1, "YOUR CHOICE: ? ")], "the teacher's menu");
  await waitForStatus(reopened, "Not sent yet: kept in this browser, sending again", "with the server stopped");
  check(server.received.length === 0, "a file reached a stopped server");

  await server.start(server.port);
  await waitFor(() => server.received.length > 0, "the save, once the server was back", 60000);
  const expected = nativeScoreFile(keyScript);
  check(server.received.length > 0 && server.received[0].equals(expected),
        `the server got:\n${server.received[0]}\n---\n${expected}`);
  await waitForStatus(reopened, "Sent to the teacher", "once the server was back");
  await context.close();
  await server.stop();
}
