// The teacher's page: the students as tiles kept up to date by the server's events (each event carries only
// the lessons that changed), the stops, the class report on a tab of its own, the notices and the room's
// settings. Every text is set through textContent, never as HTML.
(() => {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const tiles = $("tiles");
  const none = $("none");
  const count = $("count");
  const status = $("status");
  const figures = $("figures");
  const tomorrowLines = $("tomorrow-lines");
  const tomorrow = $("tomorrow");
  const folderMissing = $("folder-missing");
  const notices = $("notices");
  const noticesNone = $("notices-none");
  const noticeCount = $("notice-count");
  const report = $("report");
  const stopAll = $("stop-all");
  const stopDialog = $("stop-dialog");
  const stopQuestion = $("stop-question");
  const stopConfirm = $("stop-confirm");
  const settingsForm = $("settings");
  const settingsSaved = $("settings-saved");

  // Each state's words and mark; its colour is the stylesheet's (.state-NAME).
  const kStates = {
    "signing-in": { words: "Signing in", mark: "…" },
    "working": { words: "Working", mark: "●" },
    "struggling": { words: "Struggling", mark: "▲" },
    "guessing": { words: "Guessing", mark: "?" },
    "idle": { words: "Idle", mark: "‖" },
    "stopping": { words: "Stopping…", mark: "■" },
    "left": { words: "Left", mark: "✕" },
    "stopped": { words: "Stopped", mark: "■" },
    "saved": { words: "Saved", mark: "✓" },
  };
  const kUnderWay = ["signing-in", "working", "struggling", "guessing", "idle", "stopping"];
  const kReportReloadMs = 3000;

  const lessons = new Map();  // id -> { lesson, tile }
  let serverOffsetMs = 0;     // the server's clock minus this one's
  let sections = {};          // "OPA" -> "7B"
  let marks = new Map();      // "LOGIN\nSECTION" -> why the student is to be looked at
  let reportVersion = null;
  let reportShown = null;
  let reportTimer = null;
  let lastEventAt = 0;

  const serverNow = () => Date.now() + serverOffsetMs;
  const clock = (ms) => new Date(ms - serverOffsetMs).toLocaleTimeString();
  function duration(ms) {
    const seconds = Math.max(0, Math.round(ms / 1000));
    return seconds < 120 ? `${seconds} s` : `${Math.floor(seconds / 60)} min`;
  }
  // A section by the school's name for it, when it has one ("7B"), else as sign-in took it ("OPA").
  const sectionText = (section) => sections[section] || section;
  const element = (tag, className, text) => {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };

  // --- the tiles ------------------------------------------------------------------------------------------
  function makeTile() {
    const tile = element("li", "tile");
    const who = element("p", "who");
    const name = element("a");
    name.target = "_blank";
    name.rel = "noopener";
    who.append(name);
    const state = element("p", "state");
    state.append(element("span", "mark"), element("span", "words"), element("span", "when"));
    const stop = element("button", "stop-one", "Stop");
    stop.type = "button";
    tile.append(who, state, element("p", "where"), element("p", "why"), element("p", "file"), element("p", "two"), stop);
    stop.addEventListener("click", () => askToStop(tile.dataset.id));
    return tile;
  }

  // The words that change with time alone (how long since the last key, since the last note) are the page's.
  function whyText(lesson) {
    if (lesson.state === "idle") return `No key for ${duration(serverNow() - lesson.lastKey)}`;
    if (lesson.state === "left" && !lesson.closed) return `Nothing heard for ${duration(serverNow() - lesson.lastHeard)}`;
    if (lesson.state === "stopped") return "its file is on its way";
    if (lesson.state === "saved") return `Stopped at ${clock(lesson.stopped)}`;
    return lesson.reason || "";
  }

  // When the stop's steps came: asked, stopped, its file saved.
  function stateTime(lesson) {
    if (lesson.state === "stopping") return ` ${clock(lesson.stopAsked)}`;
    if (lesson.state === "stopped") return ` ${clock(lesson.stopped)}`;
    if (lesson.state === "saved") return ` ${clock(lesson.saved)}`;
    return "";
  }

  // The name its file took; for a file that came without a stop (a closed tab's), its time too.
  function fileText(lesson) {
    if (!lesson.saved) return "";
    return lesson.state === "saved" ? lesson.savedName : `${lesson.savedName} saved at ${clock(lesson.saved)}`;
  }

  function showTile(entry) {
    const { lesson, tile } = entry;
    const state = kStates[lesson.state] || kStates.working;
    tile.dataset.id = lesson.id;
    tile.className = `tile state-${lesson.state}`;
    const name = tile.querySelector(".who a");
    name.textContent = lesson.login || "(signing in)";
    if (lesson.login) {
      name.href = `teacher/student?section=${encodeURIComponent(lesson.section)}&login=${encodeURIComponent(lesson.login)}`;
      name.title = "This student's page of the report, to print";
    } else {
      name.removeAttribute("href");
    }
    tile.querySelector(".mark").textContent = state.mark;
    tile.querySelector(".words").textContent = state.words;
    tile.querySelector(".when").textContent = stateTime(lesson);
    tile.querySelector(".where").textContent = lesson.login && lesson.signedIn !== null
      ? `${sectionText(lesson.section)} · item ${Math.max(lesson.item, 1)} · score ${lesson.score}`
      : `On ${lesson.address}`;
    for (const [part, text] of [[".why", whyText(lesson)], [".file", fileText(lesson)]]) {
      const line = tile.querySelector(part);
      line.textContent = text;
      line.title = text;  // the whole of a line cut short
    }
    // Two machines under way at once, as the board sees them, or a mark of the room's (the upload log's).
    const two = tile.querySelector(".two");
    const mark = marks.get(`${lesson.login}\n${lesson.section}`);
    two.hidden = lesson.otherMachines.length === 0 && mark === undefined;
    two.textContent = lesson.otherMachines.length > 0
      ? `Two machines: ${[lesson.address].concat(lesson.otherMachines).join(" and ")}` : `Look at: ${mark}`;
    const stop = tile.querySelector(".stop-one");
    stop.hidden = !["signing-in", "working", "struggling", "guessing", "idle"].includes(lesson.state);
    stop.setAttribute("aria-label", `Stop the lesson of ${lesson.login || lesson.address}`);
    tile.setAttribute("aria-label", `${lesson.login || "Signing in"} of ${sectionText(lesson.section || "")}: ${state.words}`);
  }

  // The login's order, as a class list goes (those still signing in last): a tile keeps its place.
  const orderOf = (lesson) => [lesson.login ? 0 : 1, lesson.login, lesson.section, lesson.started, lesson.id];
  function before(one, other) {
    const a = orderOf(one);
    const b = orderOf(other);
    for (let index = 0; index < a.length; ++index) {
      if (a[index] !== b[index]) return a[index] < b[index];
    }
    return false;
  }

  function placeTiles() {
    const sorted = Array.from(lessons.values()).sort((one, other) => (before(one.lesson, other.lesson) ? -1 : 1));
    sorted.forEach((entry, index) => {
      if (tiles.children[index] !== entry.tile) tiles.insertBefore(entry.tile, tiles.children[index] || null);
    });
    const underWay = sorted.filter((entry) => kUnderWay.includes(entry.lesson.state)).length;
    count.textContent = String(underWay);
    none.hidden = lessons.size > 0;
    stopAll.disabled = !sorted.some((entry) => !["stopped", "saved", "left"].includes(entry.lesson.state));
  }

  function takeLessons(update) {
    if (update.everything) {
      for (const entry of lessons.values()) entry.tile.remove();
      lessons.clear();
    }
    for (const id of update.gone || []) {
      const entry = lessons.get(id);
      if (entry) entry.tile.remove();
      lessons.delete(id);
    }
    for (const lesson of update.lessons || []) {
      const entry = lessons.get(lesson.id) || { tile: makeTile() };
      entry.lesson = lesson;
      lessons.set(lesson.id, entry);
      showTile(entry);
    }
    placeTiles();
  }

  // --- the class's figures, tomorrow's lesson, the notices ------------------------------------------------
  function showFigures(shown) {
    figures.textContent = shown.join(" · ");
  }

  function showTomorrow(lines) {
    tomorrowLines.replaceChildren(...lines.map((line) => element("li", "", line)));
    tomorrow.hidden = lines.length === 0;
  }

  function showNotices(lines) {
    notices.replaceChildren(...lines.slice().reverse().map((line) => element("li", "", line)));
    noticesNone.hidden = lines.length > 0;
    noticeCount.textContent = String(lines.length);
  }

  function showSettings(settings) {
    for (const field of settingsForm.querySelectorAll("input[type=radio]")) {
      field.checked = (settings[field.name] || "") === field.value;
    }
  }

  // --- the report's tab: loaded when it shows, and again after a change while it shows --------------------
  function showReport() {
    if (reportTimer !== null || reportShown === reportVersion || $("report-panel").hidden) return;
    reportTimer = setTimeout(() => {
      reportTimer = null;
      if ($("report-panel").hidden) return;
      reportShown = reportVersion;
      report.src = `teacher/report?v=${encodeURIComponent(reportVersion)}`;
    }, reportShown === null ? 0 : kReportReloadMs);
  }

  // --- tabs ---------------------------------------------------------------------------------------------
  const tabs = Array.from(document.querySelectorAll("[role=tab]"));
  function selectTab(chosen) {
    for (const tab of tabs) {
      const selected = tab === chosen;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
      $(tab.getAttribute("aria-controls")).hidden = !selected;
    }
    showReport();
  }
  tabs.forEach((tab, index) => {
    tab.addEventListener("click", () => selectTab(tab));
    tab.addEventListener("keydown", (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      const next = tabs[(index + step + tabs.length) % tabs.length];
      next.focus();
      selectTab(next);
    });
  });

  // --- stops: one lesson or all, each after a question ----------------------------------------------------
  async function post(address, body) {
    const answer = await fetch(address, { method: "POST", body: JSON.stringify(body),
                                          headers: { "Content-Type": "application/json" }, cache: "no-store" });
    if (!answer.ok) throw new Error(`the class server answered ${answer.status}`);
    return answer.json();
  }

  function confirmStop(question) {
    stopQuestion.textContent = question;
    stopDialog.returnValue = "";
    stopDialog.showModal();
    stopConfirm.focus();
    return new Promise((resolve) => {
      stopDialog.addEventListener("close", () => resolve(stopDialog.returnValue === "stop"), { once: true });
    });
  }

  stopConfirm.addEventListener("click", () => stopDialog.close("stop"));
  $("stop-cancel").addEventListener("click", () => stopDialog.close("cancel"));

  async function askToStop(id) {
    const entry = lessons.get(id);
    if (!entry) return;
    const who = entry.lesson.login || `the page on ${entry.lesson.address}`;
    if (!(await confirmStop(`Stop the lesson of ${who} now? It stops and saves its score file as the Teacher button does.`))) return;
    try {
      await post("teacher/stop", { lesson: id });
    } catch (error) {
      status.textContent = `The stop did not reach the class server (${error.message}); try again.`;
    }
  }

  stopAll.addEventListener("click", async () => {
    const reached = Array.from(lessons.values()).filter((entry) => !["stopped", "saved", "left"].includes(entry.lesson.state));
    const question = `Stop every lesson now? ${reached.length === 1 ? "1 lesson stops" : `${reached.length} lessons stop`} ` +
                     "and saves its score file, as the Teacher button does on each machine.";
    if (!(await confirmStop(question))) return;
    try {
      const answer = await post("teacher/stop", { all: true });
      status.textContent = `Asked ${answer.reached} lessons to stop at ${new Date().toLocaleTimeString()}.`;
    } catch (error) {
      status.textContent = `The stop did not reach the class server (${error.message}); try again.`;
    }
  });

  // --- the room's settings --------------------------------------------------------------------------------
  settingsForm.addEventListener("change", async () => {
    const chosen = {};
    for (const field of settingsForm.querySelectorAll("input[type=radio]:checked")) chosen[field.name] = field.value;
    try {
      showSettings(await post("teacher/settings", chosen));
      settingsSaved.textContent = `Kept at ${new Date().toLocaleTimeString()}: pages take them as they open or start again.`;
    } catch (error) {
      settingsSaved.textContent = `Not kept (${error.message}); try again.`;
    }
  });

  // --- the dialog of the QR code --------------------------------------------------------------------------
  $("show-qr").addEventListener("click", () => $("qr-dialog").showModal());
  $("qr-close").addEventListener("click", () => $("qr-dialog").close());

  // --- the events ------------------------------------------------------------------------------------------
  const events = new EventSource("teacher/events");
  events.addEventListener("room", (event) => {
    const update = JSON.parse(event.data);
    serverOffsetMs = update.now - Date.now();
    lastEventAt = Date.now();
    if (update.sections) sections = update.sections;
    if (update.lessons || update.gone || update.everything) takeLessons(update);
    if (update.figures) showFigures(update.figures);
    if (update.tomorrow) showTomorrow(update.tomorrow);
    if (update.notices) showNotices(update.notices);
    if (update.marks) {
      marks = new Map(update.marks.map((marked) => [`${marked.login}\n${marked.section}`, marked.why]));
      for (const entry of lessons.values()) showTile(entry);
    }
    if (update.settings) showSettings(update.settings);
    if ("folderThere" in update) folderMissing.hidden = update.folderThere;
    if (update.report !== undefined) {
      reportVersion = update.report;
      showReport();
    }
    status.textContent = `Live · ${new Date().toLocaleTimeString()}`;
  });
  events.onerror = () => {
    status.textContent = events.readyState === EventSource.CLOSED
      ? "The class server does not take this page any more: open the teacher's address it printed."
      : "The class server does not answer; trying again…";
  };

  // The words that change with time alone, every second.
  setInterval(() => {
    for (const entry of lessons.values()) {
      if (["idle", "left"].includes(entry.lesson.state)) entry.tile.querySelector(".why").textContent = whyText(entry.lesson);
    }
    if (lastEventAt > 0 && Date.now() - lastEventAt > 12000) status.textContent = "No news from the class server for a while…";
  }, 1000);
})();
