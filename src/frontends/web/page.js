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
  function bytesAsText(bytes) {
    let text = "";
    for (let start = 0; start < bytes.length; start += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(start, start + 8192));
    }
    return text;
  }

  function download(name, text) {
    const bytes = Uint8Array.from(text, (character) => character.charCodeAt(0));
    const address = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = address;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }

  function savedNames() {
    const names = [];
    try {
      for (let index = 0; index < localStorage.length; ++index) {
        const key = localStorage.key(index);
        if (key.startsWith(kStoragePrefix)) names.push(key.slice(kStoragePrefix.length));
      }
    } catch (error) {
      // Storage turned off: nothing is kept, and the list stays empty.
    }
    return names.sort();
  }

  function showSavedList() {
    savedList.replaceChildren();
    const names = savedNames();
    for (const name of names) {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "Download " + name;
      button.addEventListener("click", () => download(name, localStorage.getItem(kStoragePrefix + name)));
      item.appendChild(button);
      savedList.appendChild(item);
    }
    savedNone.hidden = names.length > 0;
    clearSaved.hidden = names.length === 0;
  }

  clearSaved.addEventListener("click", () => {
    if (!window.confirm("Remove every score file kept in this browser? Files already downloaded stay.")) return;
    for (const name of savedNames()) localStorage.removeItem(kStoragePrefix + name);
    showSavedList();
  });

  function keepScoreFile(name, bytes) {
    const text = bytesAsText(bytes);
    try {
      localStorage.setItem(kStoragePrefix + name, text);
    } catch (error) {
      if (error && error.name === "QuotaExceededError") {
        return "the browser's storage for this page is full: download the kept files below the screen, clear them, and save again";
      }
      return "this browser does not let the page keep files (" + (error && error.name ? error.name : error) + ")";
    }
    download(name, text);
    showSavedList();
    return null;
  }

  // --- the end of a lesson, and leaving -----------------------------------------------------------------
  function showEnding(notice) {
    endingText.textContent = notice;
    ending.hidden = false;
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
    askBeforeLeaving(ask) {
      askBeforeLeaving = ask;
    },
  };
})();
