// page_files.js under node (page_files_world.mjs): a lesson saved twice beside another lesson's file that
// was never sent, a file already downloaded and one the class server refuses, with every storage call and
// every request failing in turn (no answer, or 503), once or from then on, then a reload of the page on a
// machine that works again. At every step:
//   - the lesson's latest save is safe outside the page's memory (kept in storage, confirmed by the class
//     server, or downloaded), so that closing the tab loses nothing;
//   - the other lesson's file is never lost nor changed, nor the refused one (kept with the server's reason);
//   - "Sent to the teacher" is said only when the class server holds the latest save;
// and once the page is loaded again every file reaches the teacher (or, if storage could not keep it, was
// downloaded).
// Usage: node page_files_faults.mjs PAGE_FILES_JS
import { ClassServer, Faults, PageLoad, Storage, kNotAScoreFile, pageFilesSource, scoreBytes } from "./page_files_world.mjs";

const source = pageFilesSource(process.argv[2]);
const kStoragePrefix = "manyfold score file: ";
const kStatePrefix = "manyfold score file state: ";

const otherLesson = "CBRENAX.KVX   ANOTHER STUDENT'S LESSON, NEVER SENT\r\n";
const downloaded = "BAL.KVX   A LESSON DOWNLOADED LONG AGO\r\n";
const refused = kNotAScoreFile + ", KEPT UNDER A SCORE FILE'S NAME\r\n";
const firstSave = "CBRENAX.KVX   BRENAX.0 FIRST SAVE\r\n";
const secondSave = firstSave + " 1. BEACH RIGHT\r\n";

function storedFiles() {
  const entries = {};
  const keep = (key, text, state) => {
    entries[kStoragePrefix + key] = text;
    entries[kStatePrefix + key] = JSON.stringify(state);
  };
  keep("CBRENAX.KVX", otherLesson,
       { name: "CBRENAX.KVX", lesson: "an earlier lesson", downloaded: false, refused: null, savedAt: 10 });
  keep("BAL.KVX", downloaded, { name: "BAL.KVX", lesson: "a lesson of last week", downloaded: true, refused: null, savedAt: 5 });
  keep("NOTES.KVX", refused, { name: "NOTES.KVX", lesson: "notes", downloaded: false, refused: null, savedAt: 7 });
  return entries;
}

// How each kind of page meets the faults.
const kinds = [
  { name: "served by a class server", classServer: true, quota: Infinity },
  { name: "served by a class server, storage with room for one more file", classServer: true, quota: 500 },
  { name: "opened from a folder (downloads)", classServer: false, quota: Infinity },
  { name: "served by a plain web server, which answers every address with its page", classServer: false,
    plainServer: true, quota: Infinity },
];

class Watch {
  constructor(storage, server) {
    this.storage = storage;
    this.server = server;
    this.loads = [];
    this.latest = null;
    this.problems = [];
  }
  inStorage(text) {
    for (const [key, value] of this.storage.entries) if (key.startsWith(kStoragePrefix) && value === text) return true;
    return false;
  }
  // The files in storage that no class server refused.
  keptTexts() {
    const texts = [];
    for (const [key, value] of this.storage.entries) {
      if (!key.startsWith(kStoragePrefix)) continue;
      const state = JSON.parse(this.storage.entries.get(kStatePrefix + key.slice(kStoragePrefix.length)) ?? "{}");
      if (!state.refused) texts.push(value);
    }
    return texts;
  }
  safe(text) {
    return this.inStorage(text) || (this.server && this.server.holds(text)) ||
      this.loads.some((load) => load.downloads.some((file) => file.text === text));
  }
  check(moment) {
    const say = (problem) => this.problems.push(`${moment}: ${problem}`);
    if (!this.safe(otherLesson)) say("another lesson's file, never sent, is lost");
    if (!this.safe(refused)) say("a file the class server refuses is lost");
    for (const [key, value] of this.storage.entries) {
      if (key.startsWith(kStoragePrefix) && value.startsWith("CBRENAX.KVX   ANOTHER") && value !== otherLesson) {
        say("another lesson's file changed");
      }
    }
    if (this.latest !== null && !this.safe(this.latest)) say("the lesson's latest save is only in the page's memory");
    // "Sent" speaks of the files this load kept or found kept: the lesson's (saved by the first load only)
    // and every file in storage not refused.
    const load = this.loads[this.loads.length - 1];
    if (!this.server && load.statusLine().startsWith("Not sent yet")) say(`says "${load.statusLine()}" with no class server`);
    if (load.statusLine() !== "Sent to the teacher") return;
    if (!this.server) return say("said sent to the teacher, and no class server served the page");
    const unsent = this.keptTexts().filter((text) => !this.server.holds(text));
    if (this.loads.length === 1 && this.latest !== null && !this.server.holds(this.latest)) unsent.push(this.latest);
    if (unsent.length > 0) say("said sent to the teacher, and the teacher does not have " + JSON.stringify(unsent));
  }
}

// The lesson under the faults, then a reload without them; returns the problems seen, and how many
// operations the faulty load made.
async function lessonUnder(kind, faults) {
  const storage = new Storage(storedFiles(), kind.quota);
  const server = kind.classServer ? new ClassServer() : null;
  const watch = new Watch(storage, server);
  const page = new PageLoad(source, { storage, server, faults, plainServer: kind.plainServer });
  watch.loads.push(page);
  await page.settle();
  watch.check("the page loaded");
  page.files.lessonStarted();
  page.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
  for (const [moment, save] of [["the stop's save", firstSave], ["the save of 4", secondSave]]) {
    page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(save));
    watch.latest = save;
    watch.check(moment);
    await page.settle();
  }
  server?.deliver();
  await page.settle();
  watch.check("the class server answered");
  await page.advance(5 * 60_000);
  watch.check("five minutes later");
  const operations = faults.count;
  // Without a class server every save is downloaded at once: the student's only way to hand it over.
  if (!server && !page.downloads.some((file) => file.text === secondSave)) watch.problems.push("the save of 4 was not downloaded");

  const again = new PageLoad(source, { storage, server, plainServer: kind.plainServer });
  watch.loads.push(again);
  await again.advance(5 * 60_000);
  watch.check("the page loaded again");
  // A save that storage could not keep was downloaded instead: the student hands that file over.
  const downloadedSave = watch.loads.some((load) => load.downloads.some((file) => file.text === secondSave));
  if (server && !server.holds(otherLesson)) watch.problems.push("the page loaded again: the other lesson never reached the teacher");
  const refusal = storage.entries.get(kStatePrefix + "NOTES.KVX");
  if (server && !(refusal && JSON.parse(refusal).refused === "not a score file")) {
    watch.problems.push("the page loaded again: the refused file is not kept with the class server's reason");
  }
  if (server && !server.holds(secondSave) && !downloadedSave) {
    watch.problems.push("the page loaded again: the lesson neither reached the teacher nor was downloaded");
  }
  return { problems: watch.problems, operations };
}

let runs = 0;
const failures = [];
for (const kind of kinds) {
  const clean = await lessonUnder(kind, new Faults());
  for (const problem of clean.problems) failures.push(`${kind.name}, no fault: ${problem}`);
  // A request that fails gets no answer, or "cannot save now" (503); a storage call that fails throws.
  for (let failing = 1; failing <= clean.operations; ++failing) {
    for (const [stays, answer] of [[false, null], [true, null], [false, 503], [true, 503]]) {
      const outcome = await lessonUnder(kind, new Faults(failing, stays, answer));
      ++runs;
      const fault = (stays ? `operations from ${failing} on fail` : `operation ${failing} fails`) +
        (answer ? `, a request with ${answer}` : "");
      for (const problem of outcome.problems) failures.push(`${kind.name}, ${fault}: ${problem}`);
    }
  }
  if (clean.operations < 10) failures.push(`${kind.name}: only ${clean.operations} operations, the world is not watched`);
}

// The kept list, which is the teacher's: clearing a file never sent asks first and keeps it when the
// teacher says no; a file downloaded from the list counts as downloaded, and so does one kept before the
// page kept states (every save was downloaded then); "clear" of the downloaded ones clears those alone;
// another tab's change shows.
async function keptListProblems() {
  const problems = [];
  const storage = new Storage(storedFiles());
  storage.entries.set(kStoragePrefix + "OLD.KVX", "KEPT BEFORE THE PAGE KEPT STATES\r\n");  // downloaded then
  storage.entries.set(kStoragePrefix + "HAND.KVX", "A STATE EDITED BY HAND\r\n");  // counts as one of those
  storage.entries.set(kStatePrefix + "HAND.KVX", "{downloaded: no");
  storage.entries.set(kStoragePrefix + "ELSE.KVX", "A STATE ANOTHER PAGE WROTE\r\n");
  storage.entries.set(kStatePrefix + "ELSE.KVX", '{"note":"not the page\'s"}');
  const page = new PageLoad(source, { storage });
  await page.settle();
  page.files.showKeptList(true);
  const button = (name, index) => page.element("saved-list").children
    .find((item) => item.children[0].textContent === "Download " + name)?.children[index];
  const kept = (key) => storage.entries.has(kStoragePrefix + key);
  for (const name of ["HAND.KVX", "ELSE.KVX"]) {
    if (button(name, 1)?.textContent !== " downloaded ") {
      problems.push(`the kept list: ${name}, whose state is not the page's, shows as "${button(name, 1)?.textContent}"`);
    }
  }
  if (!page.element("saved-none").hidden || page.element("clear-saved").hidden) {
    problems.push("the kept list: with files downloaded in it, it says it is empty or offers no clear of those");
  }
  const order = page.element("saved-list").children.map((item) => item.children[0].textContent.slice("Download ".length));
  if (order.join() !== "ELSE.KVX,HAND.KVX,OLD.KVX,BAL.KVX,NOTES.KVX,CBRENAX.KVX") {
    problems.push(`the kept list: not oldest first, the name between files of one time: ${order}`);
  }
  const clearButton = button("CBRENAX.KVX", 2);
  if (clearButton?.textContent !== "Clear" || clearButton?.attributes["aria-label"] !== "Clear CBRENAX.KVX") {
    problems.push(`the kept list: its clear button reads "${clearButton?.textContent}", named "${clearButton?.attributes["aria-label"]}"`);
  }
  button("CBRENAX.KVX", 2).click();
  if (!page.questions.some((question) => question.startsWith("CBRENAX.KVX was never downloaded or sent"))) {
    problems.push("the kept list: a file never sent is cleared without asking");
  }
  if (!kept("CBRENAX.KVX")) problems.push("the kept list: a file never sent is cleared though the teacher said no");
  button("NOTES.KVX", 0).click();
  if (!page.downloads.some((file) => file.name === "NOTES.KVX" && file.text === refused)) {
    problems.push("the kept list: its download button downloads nothing");
  }
  if (button("NOTES.KVX", 1)?.textContent !== " downloaded ") problems.push("the kept list: a file downloaded from it does not show so");
  page.element("clear-saved").click();
  if (kept("BAL.KVX") || kept("NOTES.KVX") || kept("OLD.KVX") || kept("HAND.KVX") || kept("ELSE.KVX")) {
    problems.push("the kept list: the downloaded files (one kept before states were) stay after their clear");
  }
  if (!kept("CBRENAX.KVX")) problems.push("the kept list: the clear of the downloaded ones took a file never sent");
  const listed = () => page.element("saved-list").children.map((item) => item.children[0].textContent).join();
  if (listed() !== "Download CBRENAX.KVX") problems.push(`the kept list: after the clear of the downloaded ones it shows ${listed()}`);
  if (!page.element("clear-saved").hidden) problems.push("the kept list: with nothing downloaded left, it still offers their clear");
  page.confirms = true;
  button("CBRENAX.KVX", 2).click();
  if (kept("CBRENAX.KVX")) problems.push("the kept list: a file the teacher chose to clear stays");
  if (listed() !== "" || page.element("saved-none").hidden) problems.push(`the kept list: once empty it shows "${listed()}"`);
  storage.entries.set(kStoragePrefix + "FROM.KVX", "ANOTHER TAB'S FILE\r\n");
  page.windowListeners.storage({ key: kStoragePrefix + "FROM.KVX" });
  if (!button("FROM.KVX", 0)) problems.push("the kept list: another tab's file does not show");
  storage.entries.clear();  // another tab cleared the whole storage
  page.windowListeners.storage({ key: null });
  if (listed() !== "") problems.push(`the kept list: after another tab cleared the storage it shows ${listed()}`);
  return problems;
}

// The save made while the tab closes: kept and sent with keepalive, never downloaded. (The lesson's end told
// to the class server is page_room.js's, held by the class checks in chromium.)
async function closingSaveProblems() {
  const problems = [];
  const storage = new Storage({});
  const server = new ClassServer();
  const page = new PageLoad(source, { storage, server });
  await page.settle();
  page.files.lessonStarted();
  page.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
  page.files.whileLeaving(() => page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(firstSave)));
  const upload = page.requests.find((request) => request.address === "api/scores");
  if (!upload || upload.options.keepalive !== true) problems.push("the closing save: not sent with keepalive");
  if (page.downloads.length > 0) problems.push("the closing save: downloaded while the tab closes");
  if (!storage.entries.has(kStoragePrefix + "CBRENAX.KVX")) problems.push("the closing save: not kept");
  await page.advance(60_000);
  if (!server.holds(firstSave)) problems.push("the closing save: never reached the teacher");
  // The tab did not close after all (the browser kept the page to go back to): its later saves are as ever.
  page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(secondSave));
  const later = page.requests.filter((request) => request.address === "api/scores").pop();
  if (later?.options.keepalive !== false) problems.push("a save after a closing save that did not close the tab: sent as closing");
  return problems;
}

// Two lessons in one load of the page, the first one's file not yet sent: the second lesson's save, of the
// same name, is kept beside it, never over it; each lesson's later saves replace its own file.
async function twoLessonProblems() {
  const problems = [];
  const storage = new Storage({});
  const server = new ClassServer();
  server.answersLost = true;
  const page = new PageLoad(source, { storage, server });
  await page.settle();
  const nextStudent = "CBRENAX.KVX   BRENAX.0 ANOTHER STUDENT AFTER\r\n";
  for (const lesson of [[firstSave, secondSave], [nextStudent, nextStudent + " 1. BUS RIGHT\r\n"]]) {
    page.files.lessonStarted();
    for (const [item, save] of lesson.entries()) {
      page.files.lessonProgress("BRENAX.0", "OPC", item, 0);  // the end of each item, the first one first
      page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(save));
      await page.settle();
    }
  }
  const kept = [...storage.entries].filter(([key]) => key.startsWith(kStoragePrefix)).map(([, text]) => text).sort();
  const expected = [secondSave, nextStudent + " 1. BUS RIGHT\r\n"].sort();
  if (JSON.stringify(kept) !== JSON.stringify(expected)) problems.push(`two lessons in one load: kept ${JSON.stringify(kept)}`);
  return problems;
}

// A page just loaded: before it knows whether a class server served it, a save is downloaded as from a folder
// (it is kept, and sent as well once the server answers); with nothing sent it says nothing of sending.
async function firstMomentProblems() {
  const problems = [];
  const fromFolder = new PageLoad(source, { storage: new Storage({}) });
  fromFolder.files.keepScoreFile("CBRENAX.KVX", scoreBytes(firstSave));
  if (!fromFolder.downloads.some((file) => file.text === firstSave)) {
    problems.push("a save before the page knows its server: not downloaded");
  }
  fromFolder.files.showKeptList(true);
  const shown = fromFolder.element("saved-list").children[0]?.children[1].textContent;
  if (shown !== " downloaded ") problems.push(`a save downloaded: the kept list says "${shown}"`);
  const served = new PageLoad(source, { storage: new Storage({}), server: new ClassServer() });
  await served.advance(10_000);
  if (served.statusLine() !== "") problems.push(`a page that sent nothing says "${served.statusLine()}"`);
  // Loaded with a file kept and never sent, while the class server has not answered yet.
  const waiting = new PageLoad(source, { storage: new Storage(storedFiles()), server: new ClassServer() });
  await waiting.settle();
  if (waiting.statusLine() !== kNotSent) problems.push(`a page loaded with a file not sent says "${waiting.statusLine()}"`);
  return problems;
}

// What the page makes of each answer to the stop's upload, with the kept list open: only 200
// with the name saved confirms (a name of the server's own is told); a refusal for good keeps the file with
// the server's reason, or the status when the answer says no more, and is not sent again; every other answer
// keeps the file and sends it again, which the server, working again, then confirms. A file that storage
// could not keep (downloaded then, and held in memory) goes the same ways.
const kAnswers = [
  { answer: { status: 200, body: '{"saved":"CBRENAX.KVX"}' }, notice: "Sent to the teacher" },
  { answer: { status: 200, body: '{"saved":"CBRENAX-2.KVX"}' }, notice: "Sent to the teacher, saved as CBRENAX-2.KVX" },
  { answer: { status: 200, body: '{"saved":""}' }, again: true },
  { answer: { status: 200, body: "{}" }, again: true },
  { answer: { status: 200, body: "<!doctype html><title>Sign in to the network</title>" }, again: true },
  { answer: { status: 201, body: '{"saved":"CBRENAX.KVX"}' }, again: true },
  { answer: { status: 507, body: '{"error":"the disk is full"}' }, again: true },
  { answer: { status: 503, body: "" }, again: true },
  { answer: { status: 413, body: '{"error":"larger than 1 MiB"}' }, refused: "larger than 1 MiB" },
  { answer: { status: 413, body: "<html>Request Entity Too Large</html>" }, refused: "refused (413)" },
  { answer: { status: 422, body: '{"error":"not a score file"}' }, refused: "not a score file" },
  { answer: { status: 200, body: '{"saved":"CBRENAX.KVX"}' }, full: true, notice: "Sent to the teacher" },
  { answer: { status: 507, body: '{"error":"the disk is full"}' }, full: true, again: true },
  { answer: { status: 422, body: '{"error":"not a score file"}' }, full: true, refused: "not a score file" },
];
const kNotSent = "Not sent yet: kept in this browser, sending again";
const kNoCopy = "No copy is kept in this browser.";

async function answerProblems() {
  const problems = [];
  for (const { answer, notice, again = false, refused: reason, full = false } of kAnswers) {
    const say = (problem) => problems.push(`an upload answered ${answer.status} ${answer.body}` +
                                           `${full ? ", storage full" : ""}: ${problem}`);
    const kept = !full && (again || reason !== undefined);
    const storage = new Storage({}, full ? 0 : Infinity);
    const server = new ClassServer();
    server.answer = answer;
    const page = new PageLoad(source, { storage, server });
    await page.settle();
    page.files.lessonStarted();
    page.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
    if (!page.element("saved").hidden) say("the kept list shows while the lesson is under way");
    page.files.showKeptList(true);  // as the Teacher button shows it, before the stop's save
    if (page.element("saved").hidden) say("the kept list does not show at the stop");
    page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(firstSave));
    const listedAtOnce = page.element("saved-list").children.length;
    if (listedAtOnce !== (full ? 0 : 1)) say(`the kept list shows ${listedAtOnce} files once saved`);
    if (page.downloads.length !== (full ? 1 : 0)) say(`${page.downloads.length} downloads before an answer`);
    if (page.statusLine() !== (full ? kNoCopy : "")) say(`"${page.statusLine()}" said before an answer`);
    server.deliver();
    await page.settle();
    const state = JSON.parse(storage.entries.get(kStatePrefix + "CBRENAX.KVX") ?? "null");
    if (storage.entries.has(kStoragePrefix + "CBRENAX.KVX") !== kept) say(kept ? "the file is no longer kept" : "the file is kept");
    const expectedNotice = notice ?? (again ? kNotSent : full ? kNoCopy : "");
    if (page.statusLine() !== expectedNotice) say(`the page says "${page.statusLine()}", not "${expectedNotice}"`);
    if (kept && reason !== undefined && state?.refused !== reason) say(`kept with the reason ${state?.refused}, not "${reason}"`);
    const shown = page.element("saved-list").children.map((item) => item.children[1].textContent);
    const listed = !kept ? [] : [reason !== undefined ? ` not taken by the teacher's computer: ${reason} ` : " not sent yet "];
    if (JSON.stringify(shown) !== JSON.stringify(listed)) say(`the kept list shows ${JSON.stringify(shown)}, not ${JSON.stringify(listed)}`);
    server.answer = null;
    await page.advance(5 * 60_000);
    const uploads = page.requests.filter((request) => request.address === "api/scores").length;
    if (again && !server.holds(firstSave)) say("never sent again");
    if (again && page.statusLine() !== "Sent to the teacher") say(`once sent again, the page says "${page.statusLine()}"`);
    if (!again && uploads !== 1) say(`sent ${uploads} times`);
    const runs = new Set(page.requests.filter((request) => request.address === "api/scores")
      .map((request) => request.options.headers["X-Manyfold-Run"]));
    if (runs.size !== 1 || !runs.has(page.files.runId)) say(`sent with the runs ${[...runs]}, not the load's own`);
  }
  return problems;
}

// A run's id goes with every upload: this load's for a new lesson, the kept file's for a lesson that a reload
// resumes, whose saves then replace that file (its lesson's) rather than keep a second one beside it. A kept
// state whose run is not one this page makes leaves the resumed lesson on this load's run.
async function runProblems() {
  const problems = [];
  const keptRun = "0123456789abcdef0123456789abcdef";
  for (const { name, run, expected } of [
    { name: "a new lesson", run: null, expected: "this load's" },
    { name: "a resumed lesson", run: keptRun, expected: keptRun },
    { name: "a resumed lesson whose kept run is damaged", run: "KEPT RUN", expected: "this load's" },
  ]) {
    const storage = new Storage({});
    const server = new ClassServer();
    server.answersLost = true;  // so that the kept file stays to be resumed
    const first = new PageLoad(source, { storage, server });
    await first.settle();
    first.files.lessonStarted();
    first.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
    first.files.keepScoreFile("CBRENAX.KVX", scoreBytes(firstSave));
    await first.settle();
    const kept = first.files.keptFile(first.files.keyOfLastSave());
    if (kept?.text !== firstSave) problems.push(`${name}: the last save's kept file reads ${JSON.stringify(kept)}`);
    const page = new PageLoad(source, { storage, server: new ClassServer() });
    await page.settle();
    const resent = page.requests.find((request) => request.address === "api/scores")?.options.headers["X-Manyfold-Run"];
    if (resent !== first.files.runId) problems.push(`${name}: the kept file resent at the next load with the run "${resent}"`);
    if (run !== null) page.files.continueLesson({ ...kept?.state, run });
    const loadRun = page.files.runId;
    page.files.lessonStarted();
    if (run === null) page.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
    page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(secondSave));
    const upload = page.requests.filter((request) => request.address === "api/scores").pop();
    const sent = upload?.options.headers["X-Manyfold-Run"];
    const want = expected === "this load's" ? loadRun : expected;
    if (!/^[0-9a-f]{32}$/.test(loadRun)) problems.push(`${name}: the load's run id is "${loadRun}"`);
    if (sent !== want) problems.push(`${name}: sent with the run "${sent}", not ${expected} "${want}"`);
    if (run === null && sent === kept?.state.run) problems.push(`${name}: a new load took the earlier load's run`);
    const keys = [...storage.entries.keys()].filter((key) => key.startsWith(kStoragePrefix));
    if (run !== null && keys.length !== 1) problems.push(`${name}: its save kept beside the file it resumes: ${keys}`);
  }
  return problems;
}

// Storage short of room for the save made while the tab closes (neither downloaded nor waited for): the
// files already downloaded make room, oldest first, and no more of them than the save needs; a file never
// sent keeps its place. Once nothing downloaded is left, the save is not kept and the page says so.
async function shortageProblems() {
  const problems = [];
  const downloadedFile = (name, savedAt) => [name, name + "   DOWNLOADED ".padEnd(400, ".") + "\r\n",
                                             { name, lesson: name, downloaded: true, refused: null, savedAt, run: "" }];
  const neverSent = ["CBRENAX.KVX", otherLesson, { name: "CBRENAX.KVX", lesson: "an earlier lesson", downloaded: false,
                                                   refused: null, savedAt: 10, run: "" }];
  for (const { name, files, gone, kept } of [
    { name: "two downloaded files", files: [downloadedFile("ANEW.KVX", 8), downloadedFile("ZOLD.KVX", 5), neverSent],
      gone: ["ZOLD.KVX"], kept: true },
    { name: "none downloaded", files: [neverSent], gone: [], kept: false },
  ]) {
    const entries = {};
    for (const [key, text, state] of files) {
      entries[kStoragePrefix + key] = text;
      entries[kStatePrefix + key] = JSON.stringify(state);
    }
    const storage = new Storage(entries);
    storage.quota = storage.used() + 50;
    const server = new ClassServer();
    server.answersLost = true;
    const page = new PageLoad(source, { storage, server });
    await page.settle();
    page.files.lessonStarted();
    page.files.lessonProgress("BRENAX.0", "OPC", 0, 0);
    page.files.whileLeaving(() => page.files.keepScoreFile("CBRENAX.KVX", scoreBytes(firstSave)));
    const say = (problem) => problems.push(`storage short, ${name}: ${problem}`);
    const inStorage = [...storage.entries.values()];
    if (inStorage.includes(firstSave) !== kept) say(kept ? "the closing save is not kept" : "the closing save is kept");
    if (!inStorage.includes(otherLesson)) say("the file never sent made room");
    for (const [key] of files) {
      if (storage.entries.has(kStoragePrefix + key) === gone.includes(key)) say(`${key} ${gone.includes(key) ? "stays" : "went"}`);
    }
    const notice = kept ? kNotSent : "No copy is kept in this browser.";
    if (page.statusLine() !== notice) say(`the page says "${page.statusLine()}", not "${notice}"`);
  }
  return problems;
}

failures.push(...await keptListProblems(), ...await closingSaveProblems(), ...await firstMomentProblems(),
              ...await answerProblems(), ...await runProblems(), ...await shortageProblems(), ...await twoLessonProblems());

if (failures.length > 0) {
  console.log((process.env.ALL ? failures : failures.slice(0, 40)).join("\n"));
  console.log(`FAIL: ${failures.length} problems in ${runs} runs`);
  process.exit(1);
}
console.log(`page_files.js: ${runs} runs, every storage call and request failing in turn, nothing lost`);
