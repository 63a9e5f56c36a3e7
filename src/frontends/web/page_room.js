// The page's side of the teacher's room, for a page that a class server served: the lesson's progress notes
// (its start-up, every answer, each item's end, its stop, the page's closing, and every few seconds the same
// state again, so that a server started again knows every open lesson at once), the teacher's stop carried
// in the answer to a note, and the room's settings. page.js passes the lesson's notes and keys here and
// carries out the stop; page_files.js sends the score files.
Module.pageRoom = (function () {
  "use strict";
  // A note every 3 seconds while nothing else is said (upload_protocol.h's kProgressHeartbeat).
  const kHeartbeatMs = 3000;
  const ownRun = newId();  // for a page without page_files.js, as in a test of this script alone
  const runId = () => (Module.pageFiles && Module.pageFiles.runId) || ownRun;
  let classServer = false;
  let room = {};
  let lessonId = null;
  let lessonEnded = false;
  let state = {};        // the lesson's state as every note carries it
  let startedAt = 0;
  let signedInAt = null;
  let lastKeyAt = 0;
  let heartbeat = null;
  let stopCarriedOut = false;
  let stopAtOnce = () => {};
  let settingsCame = () => {};
  let askedAt = 0;

  function newId() {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  }

  // Whether a class server served the page, and its room's settings; asked at load and at every lesson's
  // start, so a setting the teacher changed reaches the next lesson.
  async function askTheRoom(again = false) {
    if (location.protocol !== "http:" && location.protocol !== "https:") return;
    if (!again && Date.now() - askedAt < kHeartbeatMs) return;
    askedAt = Date.now();
    try {
      const answer = await fetch("api/class", { cache: "no-store" });
      const told = answer.status === 200 ? await answer.json() : {};
      classServer = told.classServer === 1;
      room = classServer && told.room && typeof told.room === "object" ? told.room : {};
      settingsCame();
    } catch (error) {
      // No class server now: the notes wait for the next lesson, the settings stay as they were.
    }
  }
  const roomKnown = askTheRoom();

  function noteBody(extra) {
    const now = Date.now();
    const body = Object.assign({ lesson: lessonId }, state, { keyAgoMs: Math.max(0, now - Math.max(lastKeyAt, startedAt)),
                                                             sinceStartMs: Math.max(0, now - startedAt) });
    if (signedInAt !== null) body.sinceSignInMs = Math.max(0, now - signedInAt);
    return JSON.stringify(Object.assign(body, extra));
  }

  // The answer to a note may carry the teacher's stop: carried out once per lesson.
  function send(extra) {
    if (!classServer || lessonId === null) return;
    const lesson = lessonId;
    fetch("api/progress", { method: "POST", body: noteBody(extra), keepalive: true,
                            headers: { "Content-Type": "application/json", "X-Manyfold-Run": runId() } })
      .then((answer) => (answer.status === 200 ? answer.json() : null))
      .then((answer) => {
        if (!answer || answer.stop !== true || lesson !== lessonId || lessonEnded || stopCarriedOut) return;
        stopCarriedOut = true;
        stopAtOnce();
      })
      .catch(() => {});
  }

  function beat() {
    if (heartbeat !== null) clearInterval(heartbeat);
    heartbeat = setInterval(() => send({}), kHeartbeatMs);
  }

  // A lesson starts: the room's settings as they are now, waited for a short while at most.
  const kLongestSettingsWaitMs = 1500;
  let lessonsStarted = 0;
  async function freshSettings() {
    const again = lessonsStarted++ > 0;  // the first lesson takes the answer the page's load asked for
    const asked = roomKnown.then(() => (classServer && again ? askTheRoom(true) : undefined));
    await Promise.race([asked, new Promise((resolve) => setTimeout(resolve, kLongestSettingsWaitMs))]);
  }

  return {
    freshSettings,
    // The page's way of stopping its lesson, as the Teacher button does.
    onStop(stop) {
      stopAtOnce = stop;
    },
    // Called whenever the room's settings have come, which may change what setting() gives.
    onSettings(came) {
      settingsCame = came;
    },
    // A room's setting, or undefined where the room leaves it to the page.
    setting(name) {
      return Object.prototype.hasOwnProperty.call(room, name) ? String(room[name]) : undefined;
    },
    keyPressed() {
      lastKeyAt = Date.now();
    },
    lessonStarted() {
      lessonId = newId();
      lessonEnded = false;
      stopCarriedOut = false;
      state = {};
      startedAt = Date.now();
      signedInAt = null;
      roomKnown.then(askTheRoom).then(() => {
        send({});
        beat();
      });
    },
    itemEnded(login, section, item, score) {
      if (item === 0) signedInAt = Date.now();
      // The first item's beginning starts the history afresh; an item's end keeps its answers' history.
      state = item === 0 ? { login, section, item, score } : Object.assign({}, state, { login, section, item, score });
      send({});
    },
    answered(login, section, history) {
      state = Object.assign({ login, section }, history);
      send({});
    },
    lessonEnded() {
      if (lessonId === null || lessonEnded) return;
      send({ ended: true });
      lessonEnded = true;
      if (heartbeat !== null) clearInterval(heartbeat);
      heartbeat = null;
    },
    // The tab closes: a lesson still under way says so, with its last state.
    leaving() {
      if (lessonId !== null && !lessonEnded) send({ closed: true });
    },
  };
})();
