// The page's recorded words: with ?speech=after, a right answer to the sound question plays the plural's
// clip through the page's audio context (AudioBufferSourceNode.start, hooked), and nothing plays before it;
// the bundle is fetched after the first frame, and not at all without speech; opened from a folder, the
// page takes the clips from their script.
import { readFileSync } from "node:fs";
import path from "node:path";

import {
  at, check, giveKeysToLesson, goToFirstQuestion, kStepTimeoutMs, openPage, origin, readKeyScript, site, startedPage,
  typeKeys, waitForScreen,
} from "./page_driver.mjs";

// Every clip's length in seconds, from its stream's last page (its granule position less the pre-skip).
function clipSeconds() {
  const bytes = readFileSync(path.join(site, "manyfold-speech.bin"));
  const starts = [];
  for (let at = 0; at + 27 <= bytes.length;) {
    if (bytes[at + 5] & 2) starts.push(at);
    let end = at + 27 + bytes[at + 26];
    for (let segment = 0; segment < bytes[at + 26]; ++segment) end += bytes[at + 27 + segment];
    at = end;
  }
  return starts.map((start, index) => {
    const stream = bytes.subarray(start, index + 1 < starts.length ? starts[index + 1] : bytes.length);
    const last = stream.lastIndexOf("OggS");
    const preSkip = stream.readUInt16LE(stream.indexOf("OpusHead") + 10);
    return (Number(stream.readBigInt64LE(last + 6)) - preSkip) / 48000;
  });
}

const recordPlayed = () => {
  window.played = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...when) {
    window.played.push(this.buffer.duration);
    return start.apply(this, when);
  };
};

const bundleRequests = (page) => page.evaluate(() => performance.getEntriesByType("resource")
  .filter((entry) => /manyfold-speech\.(bin|js)$/.test(entry.name)).map((entry) => entry.startTime));
const firstFrameTime = (page) => page.evaluate(() => performance.getEntriesByName("manyfold: first frame")[0].startTime);

// Item 1 is BEACH: its spelling ES (the marker's first place), its sound EZ (the third).
async function answerBeachsQuestions(page) {
  await goToFirstQuestion(page, readKeyScript());
  await typeKeys(page, "k");
  await waitForScreen(page, [at(20, 1, "   S         Z          EZ       OTHER"), at(19, 22, "XXXXX")], "the marker on EZ");
  const before = await page.evaluate(() => window.played.length);
  await typeKeys(page, "k");
  return before;
}

export async function checkSpeech() {
  const seconds = clipSeconds();
  check(seconds.length === 240, `the bundle holds ${seconds.length} clips, not 240`);

  const page = await startedPage(`${origin}/index.html?speech=after`, { beforeLoad: recordPlayed });
  const before = await answerBeachsQuestions(page);
  check(before === 0, `${before} sounds played before the sound question was answered`);
  await page.waitForFunction(() => window.played.length > 0, null, { timeout: kStepTimeoutMs }).catch(() => {});
  const played = await page.evaluate(() => window.played);
  check(played.length === 1 && Math.abs(played[0] - seconds[1]) < 0.005,
        `after the right sound the page played ${JSON.stringify(played)} s, not BEACHES's clip of ${seconds[1]} s`);
  const requests = await bundleRequests(page);
  const firstFrame = await firstFrameTime(page);
  check(requests.length === 1 && requests[0] > firstFrame,
        `the clips were fetched at ${requests} ms, the first frame drawn at ${firstFrame} ms`);
  await page.context().close();

  const silent = await startedPage(`${origin}/index.html`, { beforeLoad: recordPlayed });
  await answerBeachsQuestions(silent);
  await waitForScreen(silent, [at(5, 10, "CORRECT")], "the sound question's CORRECT");
  const silentRequests = await bundleRequests(silent);
  const silentPlayed = await silent.evaluate(() => window.played);
  check(silentRequests.length === 0 && silentPlayed.length === 0,
        `without speech the page fetched the clips ${silentRequests.length} times and played ${silentPlayed.length} sounds`);
  await silent.context().close();

  // From a folder the clips come as a script; a key lets the page make sound, and the first question speaks.
  const folderPage = await openPage(`file://${path.resolve(site)}/index.html?speech=before-and-after`,
                                    { beforeLoad: recordPlayed });
  await waitForScreen(folderPage, [at(11, 1, "CAPS LOCK ON, THEN PRESS ANY KEY.")], "the caps-lock notice from a folder");
  await giveKeysToLesson(folderPage);
  await goToFirstQuestion(folderPage, readKeyScript());
  await folderPage.waitForFunction(() => window.played.length > 0, null, { timeout: kStepTimeoutMs }).catch(() => {});
  const fromFolder = await folderPage.evaluate(() => window.played);
  check(fromFolder.length === 1 && Math.abs(fromFolder[0] - seconds[0]) < 0.005,
        `from a folder the first question played ${JSON.stringify(fromFolder)} s, not BEACH's clip of ${seconds[0]} s`);
  await folderPage.context().close();
}
