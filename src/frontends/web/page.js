// The page's side of the browser front end: the canvas and its place, the keys, the focus notice, the
// bell's sound, the score files kept in the page's storage with their downloads and list, the notice at
// the end of a lesson and the question before leaving. The C++ side (web_device.cpp, browser_folder.cpp,
// web_main.cpp) calls it; it turns events into calls back and decides nothing about the lesson.
Module.page = (function () {
  "use strict";
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const picture = canvas.getContext("2d");
  const focusNotice = document.getElementById("focus-notice");
  const ending = document.getElementById("ending");
  const endingText = document.getElementById("ending-text");
  const startAgain = document.getElementById("start-again");
  const savedList = document.getElementById("saved-list");
  const savedNone = document.getElementById("saved-none");
  const clearSaved = document.getElementById("clear-saved");
  const savedSection = document.getElementById("saved");
  const statusLine = document.getElementById("status-line");
  // The modifier bits of web_keys.h.
  const kCtrlHeld = 1, kAltHeld = 2, kMetaHeld = 4;
  const kStoragePrefix = "manyfold score file: ";

  const keys = [];
  let wakeUp = null;
  let runtimeReady = false;
  let sound = null;
  let askBeforeLeaving = false;

  // --- the screen -------------------------------------------------------------------------------------
  function placeScreen() {
    if (!runtimeReady) return;
    const scale = window.devicePixelRatio || 1;
    Module._manyfoldPlaceScreen(Math.round(stage.clientWidth * scale), Math.round(stage.clientHeight * scale));
  }
  window.addEventListener("resize", placeScreen);

  // --- keys and focus ---------------------------------------------------------------------------------
  function keyCode(event) {
    const modifiers = (event.ctrlKey ? kCtrlHeld : 0) | (event.altKey ? kAltHeld : 0) | (event.metaKey ? kMetaHeld : 0);
    const stack = stackSave();
    const length = lengthBytesUTF8(event.key) + 1;
    const key = stackAlloc(length);
    stringToUTF8(event.key, key, length);
    const code = Module._manyfoldPageKey(key, modifiers);
    stackRestore(stack);
    return code;
  }

  canvas.addEventListener("keydown", (event) => {
    startSound();
    if (!runtimeReady) return;
    const code = keyCode(event);
    if (code !== 0) event.preventDefault();
    if (code > 0) {
      keys.push(code);
      if (wakeUp) wakeUp();
    }
  });
  // The notice shows whenever the keys would not reach the screen (another element or window has them),
  // but for the end of a lesson, which has a notice of its own.
  function showFocus() {
    focusNotice.hidden = !ending.hidden || (document.hasFocus() && document.activeElement === canvas);
  }
  for (const target of [canvas, window]) {
    target.addEventListener("focus", showFocus);
    target.addEventListener("blur", showFocus);
  }
  for (const target of [canvas, focusNotice]) {
    target.addEventListener("mousedown", (event) => {
      event.preventDefault();
      canvas.focus();
    });
  }

  // --- the bell ---------------------------------------------------------------------------------------
  // Browsers let a page make sound only after a key or a click; without a sound device it stays silent.
  function startSound() {
    if (sound) return;
    try {
      sound = new AudioContext();
    } catch (error) {
      sound = { state: "none" };
    }
  }

  function playSound(samples) {
    const buffer = sound.createBuffer(1, samples.length, sound.sampleRate);
    const channel = buffer.getChannelData(0);
    for (let index = 0; index < samples.length; ++index) channel[index] = samples[index] / 32768;
    const source = sound.createBufferSource();
    source.buffer = buffer;
    source.connect(sound.destination);
    source.start();
  }

  // --- score files ------------------------------------------------------------------------------------
  // Each kept file is two entries of the page's storage: its bytes (as one character per byte) under
  // kStoragePrefix and its key, and its state under kStatePrefix: the file's name, the lesson it belongs to,
  // whether it was downloaded or sent, and why a class server refused it. A file kept before states were
  // kept has none and counts as downloaded, as every save then was.
  const kStatePrefix = "manyfold score file state: ";
  const kRefusedStatuses = [400, 411, 413, 415];
  const kFirstResendMs = 2000, kLongestResendMs = 60000;
  const classServerKnown = askForClassServer();
  let classServer = false;
  let lessonId = null;
  let leaving = false;
  let closingSave = 0;
  let resendTimer = null;
  let resendDelayMs = kFirstResendMs;
  let lastSendConfirmed = false;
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

  function storedState(key) {
    try {
      const state = JSON.parse(localStorage.getItem(kStatePrefix + key));
      if (state && typeof state.name === "string") return state;
    } catch (error) {
      // No state, or not one this page wrote: the file is one of the downloaded ones.
    }
    return { name: key, lesson: null, downloaded: true, sent: false, refused: null, savedAt: 0 };
  }

  // The keys of the kept files, oldest first.
  function keptKeys() {
    const keys = [];
    try {
      for (let index = 0; index < localStorage.length; ++index) {
        const key = localStorage.key(index);
        if (key.startsWith(kStoragePrefix)) keys.push(key.slice(kStoragePrefix.length));
      }
    } catch (error) {
      // Storage turned off: nothing is kept, and the list stays empty.
    }
    return keys.map((key) => ({ key, state: storedState(key) }))
      .sort((a, b) => a.state.savedAt - b.state.savedAt || (a.key < b.key ? -1 : 1));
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
      if (localStorage.getItem(kStoragePrefix + key) === null) return;
      localStorage.setItem(kStatePrefix + key, JSON.stringify(Object.assign(storedState(key), change)));
    } catch (error) {
      // The state stays as it was; the file itself is kept.
    }
  }

  // A save replaces the kept file of its name when that one is of the same lesson, or safe elsewhere
  // already (downloaded or sent); another student's file that is safe nowhere else keeps its place.
  function keyForSave(name) {
    for (let number = 1; ; ++number) {
      const key = number === 1 ? name : `${name} (${number})`;
      if (storedText(key) === null) return key;
      const state = storedState(key);
      if (state.lesson === lessonId || state.downloaded || state.sent) return key;
    }
  }

  // Stores the file; when storage runs short, the files already downloaded or sent go first, oldest first.
  function store(key, text, state) {
    const safeElsewhere = keptKeys().filter((kept) => kept.key !== key && (kept.state.downloaded || kept.state.sent));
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
    const send = classServer || (leaving && closingServerKnown());
    const state = { name, lesson: lessonId, downloaded: false, sent: false, refused: null, savedAt: Date.now() };
    const kept = store(key, text, state);
    if (!kept) unsentInMemory.set(key, { name, text });
    if (send) {
      sendScoreFile(key, text);
      if (!kept && !leaving) download(name, text);
    } else if (!leaving) {
      download(name, text);
      updateState(key, { downloaded: true });
    }
    if (!kept) showNotice("No copy is kept in this browser.");
    showSavedList();
    return null;
  }

  // While the tab closes there is no time to ask the server whether it is one; the answer at load stands.
  const closingServerKnown = () => classServer;

  function sendingFailed() {
    lastSendConfirmed = false;
    scheduleResend();
    showSendState();
  }

  async function sendScoreFile(key, text) {
    let answer;
    try {
      answer = await fetch("api/scores", { method: "POST", body: textAsBytes(text), keepalive: leaving,
                                          headers: { "Content-Type": "application/octet-stream" } });
    } catch (error) {
      return sendingFailed();
    }
    if (answer.status === 200) {
      // Confirmed: the file is the teacher's now, unless a later save of it was kept meanwhile.
      if (storedText(key) === text) forget(key);
      if (unsentInMemory.has(key) && unsentInMemory.get(key).text === text) unsentInMemory.delete(key);
      lastSendConfirmed = true;
      resendDelayMs = kFirstResendMs;
      showSavedList();
    } else if (kRefusedStatuses.includes(answer.status)) {
      let reason = `refused (${answer.status})`;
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

  // The files a class server has not confirmed nor refused, as { key, text }. (The page's build tools take
  // no destructuring in loops.)
  function unsentFiles() {
    const files = keptKeys().filter((kept) => !kept.state.sent && kept.state.refused === null)
      .map((kept) => ({ key: kept.key, text: storedText(kept.key) })).filter((file) => file.text !== null);
    unsentInMemory.forEach((file, key) => files.push({ key, text: file.text }));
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
    for (const file of unsentFiles()) sendScoreFile(file.key, file.text);
  }

  function showSendState() {
    if (!classServer) return;
    const waiting = unsentFiles().length > 0;
    if (waiting) showNotice("Not sent yet: kept in this browser, sending again");
    else if (lastSendConfirmed) showNotice("Sent to the teacher");
  }

  function showNotice(text) {
    statusLine.textContent = text;
  }

  // --- the kept list: the teacher's, hidden while a lesson is under way ---------------------------------
  function fileStateText(state) {
    if (state.refused !== null) return `not taken by the teacher's computer: ${state.refused}`;
    if (state.sent) return "sent to the teacher";
    if (state.downloaded) return "downloaded";
    return classServer ? "not sent yet" : "not downloaded yet";
  }

  function clearKept(kept) {
    const safeElsewhere = kept.state.downloaded || kept.state.sent;
    const question = `${kept.state.name} was never downloaded or sent to the teacher. Clear it anyway? Its scores are then lost.`;
    if (!safeElsewhere && !window.confirm(question)) return;
    forget(kept.key);
    showSavedList();
  }

  function listItem(kept) {
    const item = document.createElement("li");
    const downloadButton = document.createElement("button");
    downloadButton.type = "button";
    downloadButton.textContent = "Download " + kept.state.name;
    downloadButton.addEventListener("click", () => {
      const text = storedText(kept.key);
      if (text === null) return showSavedList();
      download(kept.state.name, text);
      updateState(kept.key, { downloaded: true });
      showSavedList();
    });
    const clear = document.createElement("button");
    clear.type = "button";
    clear.textContent = "Clear";
    clear.setAttribute("aria-label", "Clear " + kept.state.name);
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
    clearSaved.hidden = !kept.some((file) => file.state.downloaded || file.state.sent);
  }

  clearSaved.addEventListener("click", () => {
    for (const kept of keptKeys()) if (kept.state.downloaded || kept.state.sent) forget(kept.key);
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

  // --- progress notes for a class server ------------------------------------------------------------------
  function newLessonId() {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  }

  function sendProgress(note) {
    if (!classServer || lessonId === null) return;
    fetch("api/progress", { method: "POST", body: JSON.stringify(Object.assign({ lesson: lessonId }, note)),
                            headers: { "Content-Type": "application/json" }, keepalive: true })
      .catch(() => {});
  }

  function lessonProgress(login, section, item, score) {
    if (item === 0) {
      lessonId = newLessonId();
      showKeptList(false);
    }
    sendProgress({ login, section, item, score });
  }

  function lessonEnded() {
    showKeptList(true);
    sendProgress({ ended: true });
  }

  // Closing or reloading the tab keeps what the lesson has not saved since its last stop (and sends it).
  window.addEventListener("pagehide", () => {
    if (!runtimeReady || closingSave === 0) return;
    leaving = true;
    Module._manyfoldSaveBeforeClosing(closingSave);
    leaving = false;
    if (lessonId !== null) sendProgress({ ended: true });
  });

  classServerKnown.then(() => {
    resendUnsent();
    showSendState();
  });

  // --- the end of a lesson, and leaving -----------------------------------------------------------------
  function showEnding(notice) {
    endingText.textContent = notice;
    ending.hidden = false;
    showKeptList(true);
    startAgain.focus();
    showFocus();
    return new Promise((resolve) => {
      startAgain.onclick = () => {
        ending.hidden = true;
        keys.length = 0;
        canvas.focus();
        showFocus();
        resolve();
      };
    });
  }

  window.addEventListener("beforeunload", (event) => {
    if (!askBeforeLeaving) return;
    event.preventDefault();
    event.returnValue = "";
  });

  Module.onRuntimeInitialized = () => {
    runtimeReady = true;
    placeScreen();
    showSavedList();
    canvas.focus();
    showFocus();
  };

  return {
    showScreen(rgba, firstRow, rowCount, text) {
      const frame = new ImageData(new Uint8ClampedArray(rgba), canvas.width, canvas.height);
      picture.putImageData(frame, 0, 0, 0, firstRow, canvas.width, rowCount);
      canvas.textContent = text;
    },
    placeScreen(x, y, width, height) {
      const scale = window.devicePixelRatio || 1;
      canvas.style.left = x / scale + "px";
      canvas.style.top = y / scale + "px";
      canvas.style.width = width / scale + "px";
      canvas.style.height = height / scale + "px";
    },
    keysWaiting() {
      return keys.length;
    },
    takeKey() {
      return keys.length > 0 ? keys.shift() : 0;
    },
    // One timer to the deadline at most, cleared by the key that comes first: no polling.
    nextKey(milliseconds) {
      return new Promise((resolve) => {
        let timer = null;
        wakeUp = () => {
          wakeUp = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (keys.length > 0) wakeUp();
        else if (milliseconds >= 0) timer = setTimeout(wakeUp, milliseconds);
      });
    },
    soundRate() {
      return sound && sound.state !== "none" ? sound.sampleRate : 0;
    },
    playSound,
    keepScoreFile,
    showEnding,
    lessonProgress,
    lessonEnded,
    closingSave(save) {
      closingSave = save;
    },
    askBeforeLeaving(ask) {
      askBeforeLeaving = ask;
    },
  };
})();
