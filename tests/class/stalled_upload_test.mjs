// A stalled upload in headless chromium on the real manyfold-class: the page is served through a small
// TCP relay of the test's own on loopback, which passes everything on but holds back the rest of each
// score file's body after its first bytes, as weak Wi-Fi or a tablet gone to sleep mid-send would. The
// server answers 408 once the request's time is over; the page says the file is not sent yet and sends it
// again; once the relay lets bodies through, the file is confirmed and lands in the class folder byte for
// byte the native program's file, once.
// Usage: node stalled_upload_test.mjs CLASS_PROGRAM EXPECTED_SCORE_FILE_PROGRAM
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { ended, launchChromium, openUpToTheStop, runSteps, sleep, startServer, student, waitUntil }
  from "./class_page.mjs";

const [classProgram, expectedProgram] = process.argv.slice(2);
// The server's time for a whole score file is 60 s; a stalled one is answered a little after.
const kStallAnswerMs = 75000;
const work = mkdtempSync(path.join(os.tmpdir(), "class-stall-"));
const folder = path.join(work, "class");
execFileSync("mkdir", [folder]);

const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

// The relay: each connection of the browser gets one to the server. While `holding`, a request for
// api/scores goes on only up to the end of its header and 100 bytes of its body; the rest never does.
// Every request asks for its connection to close after it: on a kept connection chromium's network stack
// would send a request answered 408 again by itself, and the page's own sending is what is tested here.
// The statuses of the answers to score files are noted in order.
function startRelay(serverPort) {
  const relay = { holding: true, held: 0, statuses: [], sockets: new Set() };
  relay.server = net.createServer((browserSide) => {
    const serverSide = net.connect(serverPort, "127.0.0.1");
    relay.sockets.add(browserSide).add(serverSide);
    let sent = Buffer.alloc(0);
    let stalled = false;
    let scoresAsked = 0;
    browserSide.on("data", (chunk) => {
      if (stalled) return;
      const closing = chunk.toString("latin1").replaceAll("\r\nConnection: keep-alive\r\n", "\r\nConnection: close\r\n");
      sent = Buffer.concat([sent, Buffer.from(closing, "latin1")]);
      const start = sent.indexOf("POST /api/scores ");
      const headerEnd = start < 0 ? -1 : sent.indexOf("\r\n\r\n", start);
      if (relay.holding && headerEnd >= 0) {
        stalled = true;
        ++relay.held;
        serverSide.write(sent.subarray(0, headerEnd + 4 + 100));
        return;
      }
      if (start < 0 || headerEnd >= 0) {
        scoresAsked += start < 0 ? 0 : 1;
        serverSide.write(sent);
        sent = Buffer.alloc(0);
      }
    });
    serverSide.on("data", (chunk) => {
      const status = /^HTTP\/1\.1 (\d{3})/.exec(chunk.toString("latin1"));
      if (status && (stalled || scoresAsked > 0)) {
        relay.statuses.push(Number(status[1]));
        scoresAsked = Math.max(0, scoresAsked - 1);
      }
      browserSide.write(chunk);
    });
    const close = () => { browserSide.destroy(); serverSide.destroy(); };
    browserSide.on("close", close).on("error", close);
    serverSide.on("close", close).on("error", close);
  });
  return new Promise((resolve) => relay.server.listen(0, "127.0.0.1", () => {
    relay.port = relay.server.address().port;
    resolve(relay);
  }));
}

const browser = await launchChromium();
let server = null;
let relay = null;
try {
  server = await startServer(classProgram, folder, work, 0);
  relay = await startRelay(server.port);
  const pupil = student(work, expectedProgram, 1);
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await openUpToTheStop(context, `http://127.0.0.1:${relay.port}`, pupil);
  const statusLine = () => page.textContent("#status-line");

  const stalledAt = Date.now();
  await runSteps(page, [pupil.script.steps.at(-1)]);
  await waitUntil(async () => (await statusLine()).startsWith("Not sent yet"), "the page's \"Not sent yet\"",
                  kStallAnswerMs);
  console.log(`the page was told after ${Date.now() - stalledAt} ms that its stalled file was not taken`);
  check(relay.statuses.includes(408), `the server's answers to the stalled files: ${relay.statuses.join(", ")}`);
  check(!existsSync(path.join(folder, pupil.name)), "a stalled file was saved");

  relay.holding = false;
  await waitUntil(async () => (await statusLine()) === "Sent to the teacher", "the page's \"Sent to the teacher\"");
  await sleep(3000);  // a resend still under way would land by now
  const files = readdirSync(folder).filter((name) => name.endsWith(".KVX") || name === "earlier");
  check(JSON.stringify(files) === JSON.stringify([pupil.name]), `the folder holds ${files.join(", ")}`);
  const landed = existsSync(path.join(folder, pupil.name)) ? readFileSync(path.join(folder, pupil.name)) : Buffer.alloc(0);
  check(landed.equals(pupil.bytes), `${pupil.name} differs from the native program's file`);
  check(relay.held === 1 && relay.statuses.at(-1) === 200, `the answers to the score files: ${relay.statuses.join(", ")}`);
  console.log(`${relay.held} sends held back; the answers to the score files: ${relay.statuses.join(", ")}`);
} catch (error) {
  failures.push(error.stack || String(error));
} finally {
  await browser.close();
  if (relay) {
    for (const socket of relay.sockets) socket.destroy();
    relay.server.close();
  }
  if (server) {
    server.child.kill("SIGTERM");
    await ended(server);
  }
  rmSync(work, { recursive: true, force: true });
}
for (const failure of failures) console.log(`FAIL: ${failure}`);
console.log(failures.length === 0 ? "ok   a stalled upload is sent again until confirmed" : "FAIL a stalled upload");
process.exit(failures.length === 0 ? 0 : 1);
