// The page's score files: kept in the browser's storage, downloaded, or sent to the class server that served
// the page until it confirms them; and the kept list, which is the teacher's. page.js shows the lesson; the
// C++ side's saves come here through Module.page. The lesson's progress notes are page_room.js's.
Module.pageFiles = (function () {
  "use strict";
  const savedSection = document.getElementById("saved");
  const savedList = document.getElementById("saved-list");
  const savedNone = document.getElementById("saved-none");
  const clearSaved = document.getElementById("clear-saved");
  const statusLine = document.getElementById("status-line");
  const kStoragePrefix = "manyfold score file: ";
  // Each kept file is two entries of the page's storage: its bytes (as one character per byte) under
  // kStoragePrefix and its key, and its state under kStatePrefix: the file's name, the lesson it belongs to,
  // whether it was downloaded, and why a class server refused it. A file a class server confirmed leaves the
  // storage. A file kept before states were kept has none and counts as downloaded, as every save then was.
  const kStatePrefix = "manyfold score file state: ";
  // The upload protocol (the class server's table, scorefile/upload_protocol.h, which a test holds this
  // against): only 200 with {"saved": NAME} confirms; these statuses say the file will never be taken; every
  // other answer, and no answer, says: send it again later.
  const kNeverStatuses = [400, 413, 415, 422];
  const kRunHeader = "X-Manyfold-Run";
  const kFirstResendMs = 2000, kLongestResendMs = 60000;
  const { words, filled } = Module.pageWords;
  const classServerKnown = askForClassServer();
  let classServer = false;
  let lessonId = null;
  // This load of the page is one run: its id goes with every save it keeps and every note it sends. A lesson
  // that a reload resumes goes on with the run of the kept file it resumes.
  let runId = newRunId();
  let continuedLesson = null;  // the lesson id of a kept file whose lesson a reload resumed
  let continuedRun = null;  // and the run id it was saved with
  let lastSavedKey = null;
  let leaving = false;  // while the tab closes: no download, and the sends outlive the page
  let resendTimer = null;
  let resendDelayMs = kFirstResendMs;
  let lastSendConfirmed = false;
  let keptListWhole = true;  // the last reading of the kept list read all of storage
  let lastSavedAs = "";  // the name the class server saved the last file under, when it is not the lesson's own
  const unsentInMemory = new Map();  // files a class server has not confirmed, that storage could not keep

  function bytesAsText(bytes) {
    let text = "";
    for (let start = 0; start < bytes.length; start += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(start, start + 8192));
    }
    return text;
  }
  const textAsBytes = (text) => Uint8Array.from(text, (character) => character.charCodeAt(0));

  function download(name, text) {
    const address = URL.createObjectURL(new Blob([textAsBytes(text)], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = address;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }

  // Served by a class server, the page sends its files there; from a folder or a plain web server it does not.
  async function askForClassServer() {
    if (location.protocol !== "http:" && location.protocol !== "https:") return false;
    try {
      const answer = await fetch("api/class", { cache: "no-store" });
      classServer = answer.status === 200 && (await answer.json()).classServer === 1;
    } catch (error) {
      classServer = false;
    }
    return classServer;
  }

  function storedText(key) {
    try {
      return localStorage.getItem(kStoragePrefix + key);
    } catch (error) {
      return null;
    }
  }

  // The state kept as `text` for the file `key`. No state, or not one this page wrote: the file is one of
  // the downloaded ones.
  function stateOf(text, key) {
    try {
      const state = JSON.parse(text);
      if (state && typeof state.name === "string") return state;
    } catch (error) {
      // Not a state this page wrote.
    }
    return { name: key, lesson: null, downloaded: true, refused: null, savedAt: 0, run: "" };
  }

  // The file's state; null while storage cannot be read.
  function storedState(key) {
    let text;
    try {
      text = localStorage.getItem(kStatePrefix + key);
    } catch (error) {
      return null;
    }
    return stateOf(text, key);
  }

  // A file whose state cannot be read now counts as safe nowhere else, so that no save replaces it and no
  // shortage of storage evicts it.
  const unreadableState = (key) => ({ name: key, lesson: null, downloaded: false, refused: null, savedAt: 0 });

  // The keys of the kept files, oldest first. `keptListWhole` says whether storage could be read through.
  function keptKeys() {
    const keys = [];
    keptListWhole = true;
    try {
      for (let index = 0; index < localStorage.length; ++index) {
        const key = localStorage.key(index);
        if (key.startsWith(kStoragePrefix)) keys.push(key.slice(kStoragePrefix.length));
      }
    } catch (error) {
      // Storage turned off: nothing is kept, and the list stays empty.
      keptListWhole = false;
    }
    return keys.map((key) => ({ key, state: storedState(key) ?? unreadableState(key) }))
      .sort((a, b) => a.state.savedAt - b.state.savedAt || (a.key < b.key ? -1 : 1));
  }

  // A state whose file is gone (a removal cut short between the two) holds nothing but room, which a later
  // state may need: the refusal's reason of another file, say. It goes at each load of the page.
  function dropLoneStates() {
    const lone = [];
    try {
      for (let index = 0; index < localStorage.length; ++index) {
        const key = localStorage.key(index);
        const file = kStoragePrefix + key.slice(kStatePrefix.length);
        if (key.startsWith(kStatePrefix) && localStorage.getItem(file) === null) lone.push(key);
      }
      lone.forEach((key) => localStorage.removeItem(key));
    } catch (error) {
      // Storage cannot be read through now (a file that cannot be read is not known to be gone): the states
      // stay until the next load.
    }
  }

  function forget(key) {
    try {
      localStorage.removeItem(kStoragePrefix + key);
      localStorage.removeItem(kStatePrefix + key);
    } catch (error) {
      // Nothing was kept to forget.
    }
  }

  function updateState(key, change) {
    try {
      const state = storedState(key);
      if (localStorage.getItem(kStoragePrefix + key) === null || state === null) return;
      localStorage.setItem(kStatePrefix + key, JSON.stringify(Object.assign(state, change)));
    } catch (error) {
      // The state stays as it was; the file itself is kept.
    }
  }

  // A save replaces the kept file of its name when that one is of the same lesson, or safe elsewhere
  // already (downloaded); another student's file that is safe nowhere else keeps its place. A name whose
  // file or state cannot be read now is passed over, as another student's: it may hold one. Past that many
  // names the save takes a name of its own that no kept file holds.
  function keyForSave(name) {
    const kMostNames = 100;
    for (let number = 1; number <= kMostNames; ++number) {
      const key = number === 1 ? name : `${name} (${number})`;
      try {
        if (localStorage.getItem(kStoragePrefix + key) === null) return key;
      } catch (error) {
        continue;
      }
      const state = storedState(key);
      if (state !== null && (state.lesson === lessonId || state.downloaded)) return key;
    }
    return `${name} (${Date.now()})`;
  }

  // Stores the file; when storage runs short, the files already downloaded go first, oldest first (those
  // sent to a class server have left already).
  function store(key, text, state) {
    const safeElsewhere = keptKeys().filter((kept) => kept.key !== key && kept.state.downloaded);
    for (;;) {
      try {
        localStorage.setItem(kStoragePrefix + key, text);
        localStorage.setItem(kStatePrefix + key, JSON.stringify(state));
        return true;
      } catch (error) {
        forget(key);
        if (!(error && error.name === "QuotaExceededError") || safeElsewhere.length === 0) return false;
        forget(safeElsewhere.shift().key);
      }
    }
  }

  // Keeps the file and sends it to the class server, or downloads it. A file that storage cannot keep is
  // still downloaded (and sent), so the save counts as done; the page then says no copy is kept here.
  // Returns null: the page refuses no save.
  function keepScoreFile(name, bytes) {
    const text = bytesAsText(bytes);
    const key = keyForSave(name);
    const state = { name, lesson: lessonId, downloaded: false, refused: null, savedAt: Date.now(), run: runId };
    const kept = store(key, text, state);
    lastSavedKey = kept ? key : null;
    if (!kept) unsentInMemory.set(key, { name, text, run: runId });
    if (classServer) {
      sendScoreFile(key, text, runId);
      if (!kept && !leaving) download(name, text);
    } else if (!leaving) {
      download(name, text);
      updateState(key, { downloaded: true });
    }
    if (!kept) showNotice(words("No copy is kept in this browser."));
    showSavedList();
    return null;
  }

  function sendingFailed() {
    lastSendConfirmed = false;
    scheduleResend();
    showSendState();
  }

  // The name the class server saved the file under, when its answer confirms it; else null.
  async function confirmedName(answer) {
    if (answer.status !== 200) return null;
    try {
      const saved = (await answer.json()).saved;
      return typeof saved === "string" && saved !== "" ? saved : null;
    } catch (error) {
      return null;
    }
  }

  // `run`: the id of the run that saved the file (an older kept file has none).
  async function sendScoreFile(key, text, run) {
    let answer;
    const headers = { "Content-Type": "application/octet-stream" };
    if (run) headers[kRunHeader] = run;
    try {
      answer = await fetch("api/scores", { method: "POST", body: textAsBytes(text), keepalive: leaving, headers });
    } catch (error) {
      return sendingFailed();
    }
    const saved = await confirmedName(answer);
    if (saved !== null) {
      // Confirmed: the file is the teacher's now, unless a later save of it was kept meanwhile.
      // The name the file gives itself in its first line, which the server takes unless another's file has it.
      const ownName = text.slice(0, Math.max(0, text.search(/[ \r]/)));
      lastSavedAs = saved !== ownName ? saved : "";
      if (storedText(key) === text) forget(key);
      if (unsentInMemory.has(key) && unsentInMemory.get(key).text === text) unsentInMemory.delete(key);
      lastSendConfirmed = true;
      resendDelayMs = kFirstResendMs;
      showSavedList();
    } else if (kNeverStatuses.includes(answer.status)) {
      let reason = filled(words("refused ({})"), [answer.status]);
      try {
        reason = (await answer.json()).error || reason;
      } catch (error) {
        // The status alone says it.
      }
      updateState(key, { refused: reason });
      unsentInMemory.delete(key);
      lastSendConfirmed = false;
      showSavedList();
    } else {
      return sendingFailed();
    }
    showSendState();
  }

  // The files a class server has not confirmed nor refused, as { key, text, run }. (The page's build tools
  // take no destructuring in loops.)
  function unsentFiles() {
    const files = keptKeys().filter((kept) => kept.state.refused === null)
      .map((kept) => ({ key: kept.key, text: storedText(kept.key), run: kept.state.run || "" }))
      .filter((file) => file.text !== null);
    unsentInMemory.forEach((file, key) => files.push({ key, text: file.text, run: file.run }));
    return files;
  }

  // Resent every few seconds at first, then less and less often, while any file waits.
  function scheduleResend() {
    if (resendTimer !== null) return;
    resendTimer = setTimeout(() => {
      resendTimer = null;
      resendDelayMs = Math.min(resendDelayMs * 2, kLongestResendMs);
      resendUnsent();
    }, resendDelayMs);
  }

  function resendUnsent() {
    if (!classServer) return;
    for (const file of unsentFiles()) sendScoreFile(file.key, file.text, file.run);
  }

  // While storage cannot be read through, a file kept there may still wait: "sent" is not said then.
  function showSendState() {
    if (!classServer) return;
    const waiting = unsentFiles().length > 0 || !keptListWhole;
    if (waiting) showNotice(words("Not sent yet: kept in this browser, sending again"));
    else if (lastSendConfirmed) {
      showNotice(lastSavedAs ? filled(words("Sent to the teacher, saved as {}"), [lastSavedAs]) : words("Sent to the teacher"));
    }
  }

  function showNotice(text) {
    statusLine.textContent = text;
  }

  // --- the kept list: the teacher's, hidden while a lesson is under way ---------------------------------
  function fileStateText(state) {
    if (state.refused !== null) return filled(words("not taken by the teacher's computer: {}"), [state.refused]);
    if (state.downloaded) return words("downloaded");
    return classServer ? words("not sent yet") : words("not downloaded yet");
  }

  function clearKept(kept) {
    const question = filled(words("{} was never downloaded or sent to the teacher. Clear it anyway? Its scores are then lost."),
                            [kept.state.name]);
    if (!kept.state.downloaded && !window.confirm(question)) return;
    forget(kept.key);
    showSavedList();
  }

  function listItem(kept) {
    const item = document.createElement("li");
    const downloadButton = document.createElement("button");
    downloadButton.type = "button";
    downloadButton.textContent = filled(words("Download {}"), [kept.state.name]);
    downloadButton.addEventListener("click", () => {
      const text = storedText(kept.key);
      if (text === null) return showSavedList();
      download(kept.state.name, text);
      updateState(kept.key, { downloaded: true });
      showSavedList();
    });
    const clear = document.createElement("button");
    clear.type = "button";
    clear.textContent = words("Clear");
    clear.setAttribute("aria-label", filled(words("Clear {}"), [kept.state.name]));
    clear.addEventListener("click", () => clearKept(kept));
    const state = document.createElement("span");
    state.textContent = " " + fileStateText(kept.state) + " ";
    item.append(downloadButton, state, clear);
    return item;
  }

  function showSavedList() {
    const kept = keptKeys();
    savedList.replaceChildren(...kept.map(listItem));
    savedNone.hidden = kept.length > 0;
    clearSaved.hidden = !kept.some((file) => file.state.downloaded);
  }

  clearSaved.addEventListener("click", () => {
    for (const kept of keptKeys()) if (kept.state.downloaded) forget(kept.key);
    showSavedList();
  });

  // Another tab of this browser changed the list.
  window.addEventListener("storage", (event) => {
    if (event.key === null || event.key.startsWith(kStoragePrefix) || event.key.startsWith(kStatePrefix)) showSavedList();
  });

  function showKeptList(shown) {
    savedSection.hidden = !shown;
    if (shown) showSavedList();
  }

  // --- the lesson a save belongs to, and the page load's run -----------------------------------------------
  // 32 lowercase hexadecimal digits from the browser's random source.
  function newRandomId() {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  }
  function newLessonId() {
    return newRandomId();
  }
  function newRunId() {
    return newRandomId();
  }

  function lessonProgress(login, section, item) {
    if (item === 0 && lessonId === null) lessonId = newLessonId();
  }

  // `save` runs the lesson's closing save; whatever it keeps is neither downloaded nor waited for.
  function whileLeaving(save) {
    leaving = true;
    try {
      save();
    } finally {
      leaving = false;
    }
  }

  dropLoneStates();
  classServerKnown.then(() => {
    resendUnsent();
    showSendState();
  });


  return {
    // This page load's run, which the progress notes carry too (page_room.js).
    get runId() {
      return runId;
    },
    keepScoreFile,
    showKeptList,
    lessonProgress,
    whileLeaving,
    // A new lesson has no id until its first item, a resumed one has its kept file's; the list is hidden while
    // it is under way.
    lessonStarted() {
      lessonId = continuedLesson;
      if (continuedRun !== null) runId = continuedRun;
      continuedLesson = null;
      continuedRun = null;
      showKeptList(false);
    },
    // For resuming a lesson (page_resume.js): the key the last save was kept under (null when storage did not
    // keep it), a kept file's text and state, and the state of the kept file whose lesson the next start
    // continues.
    keyOfLastSave: () => lastSavedKey,
    keptFile(key) {
      const text = storedText(key);
      return text === null ? null : { text, state: storedState(key) };
    },
    continueLesson(state) {
      continuedLesson = typeof state.lesson === "string" ? state.lesson : null;
      continuedRun = typeof state.run === "string" && /^[0-9a-f]{32}$/.test(state.run) ? state.run : null;
    },
  };
})();
