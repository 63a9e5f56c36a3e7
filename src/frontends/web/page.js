// The page's side of the browser front end: the canvas and its place, the keys from the keyboard, from the
// on-page keyboard, from taps and from the Teacher button, the focus notice, the on-page keyboard while typed
// keys are read, the bell's sound and the recorded words, the notice at the end of a lesson, the save when the
// tab closes, and the page's settings. The C++ side (web_device.cpp, browser_folder.cpp, web_main.cpp) calls it;
// it turns events into calls back and decides nothing about the lesson. The score files are page_files.js's,
// what screen readers find page_reading.js's, the class server's room (progress notes, the teacher's
// stop, the room's settings) page_room.js's.
Module.page = (function () {
  "use strict";
  const files = Module.pageFiles;
  const reading = Module.pageReading;
  const room = Module.pageRoom;
  const resume = Module.pageResume;
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const picture = canvas.getContext("2d");
  const loading = document.getElementById("loading");
  const focusNotice = document.getElementById("focus-notice");
  const fallbackText = document.getElementById("screen-fallback");
  const screenAsText = document.getElementById("screen-text");
  const ending = document.getElementById("ending");
  const endingText = document.getElementById("ending-text");
  const startAgain = document.getElementById("start-again");
  const keyboard = document.getElementById("keyboard");
  const keyboardSwitch = document.getElementById("keyboard-switch");
  const teacher = document.getElementById("teacher");
  // The modifier bits of web_keys.h.
  const kCtrlHeld = 1, kAltHeld = 2, kMetaHeld = 4, kRepeatedKey = 8;
  // A tap on the screen is a key that types nothing: every "any key" wait and every marker takes it, a
  // typed line ignores it.
  const kTapKey = "Insert";
  const kTeacherHoldMs = 2000;
  // Room round the picture for the focus ring, so that it never covers the picture's edge.
  const kRingPx = 4;

  // The 320x200 picture as the lesson draws it; the canvas shows it scaled to its real pixels.
  const frame = document.createElement("canvas");
  frame.width = 320;
  frame.height = 200;
  const framePicture = frame.getContext("2d");

  const keys = [];
  let wakeUp = null;
  let runtimeReady = false;
  let sound = null;
  let askBeforeLeaving = false;
  let closingSave = 0;

  // --- the page's settings ------------------------------------------------------------------------------
  // Every setting of the page is read here, by its name: from the page's address (?speech=after,
  // ?marker=by-hand), else from the class server's settings for the room (the teacher's page sets those for
  // every page it serves), else none (""). The browser's own wish for reduced motion is the setting
  // motion=reduced, whatever the address or the room says.
  const addressSettings = new URLSearchParams(location.search);
  const reducedMotionWished = window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  function setting(name) {
    if (name === "motion" && reducedMotionWished) return "reduced";
    const fromRoom = room.setting(name);
    return addressSettings.get(name) || (fromRoom === undefined ? "" : fromRoom);
  }

  // --- the screen -------------------------------------------------------------------------------------
  // The stage less the focus ring's room, in real pixels.
  function placeScreen() {
    if (!runtimeReady) return;
    const scale = window.devicePixelRatio || 1;
    const width = Math.max(0, stage.clientWidth - 2 * kRingPx), height = Math.max(0, stage.clientHeight - 2 * kRingPx);
    Module._manyfoldPlaceScreen(Math.round(width * scale), Math.round(height * scale));
  }
  new ResizeObserver(placeScreen).observe(stage);
  window.addEventListener("resize", placeScreen);

  function drawFrame() {
    picture.imageSmoothingEnabled = false;
    picture.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  // --- keys: the keyboard, the on-page keyboard, taps and the Teacher button all come here --------------
  function pageKeyCode(key, modifiers) {
    const stack = stackSave();
    const length = lengthBytesUTF8(key) + 1;
    const text = stackAlloc(length);
    stringToUTF8(key, text, length);
    const code = Module._manyfoldPageKey(text, modifiers);
    stackRestore(stack);
    return code;
  }

  // Queues the key for the lesson; returns whether the page keeps it from the browser's own use.
  function sendKey(key, modifiers) {
    startSound();
    if (!runtimeReady || !ending.hidden) return false;
    const code = pageKeyCode(key, modifiers);
    queueInput(code);
    return code !== 0;
  }

  // A positive code is an input of web_keys.h's queue.
  function queueInput(code) {
    if (code <= 0) return;
    keys.push(code);
    room.keyPressed();
    if (wakeUp) wakeUp();
  }

  // The teacher key from outside the keyboard, as the Teacher button and the teacher's stop give it: at a
  // typing prompt the line is ended first, as ENTER would end it.
  function stopAtOnce() {
    if (runtimeReady && ending.hidden) queueInput(Module._manyfoldStopAtOnce());
    files.showKeptList(true);
    giveKeysToLesson();
  }
  room.onStop(stopAtOnce);

  // The text column (1 to 40) a tap on the screen was on, in the bits the C++ side reads it from: the marker
  // moved by hand takes a tap on a choice's columns (web_keys.h).
  const kTapColumnShift = 8;
  function tapColumnBits(event) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((event.clientX - box.left) / box.width) * 40) + 1;
    return column >= 1 && column <= 40 ? column << kTapColumnShift : 0;
  }

  const lessonFocus = (element) => element === null || element === canvas || element === document.body ||
                                   element === document.documentElement;
  // The page's own controls (the kept list's buttons, "Start again") keep their keys; everywhere else the
  // keys are the lesson's.
  const pageControlHasFocus = () => !lessonFocus(document.activeElement);

  window.addEventListener("keydown", (event) => {
    if (pageControlHasFocus()) return;
    const modifiers = (event.ctrlKey ? kCtrlHeld : 0) | (event.altKey ? kAltHeld : 0) |
                      (event.metaKey ? kMetaHeld : 0) | (event.repeat ? kRepeatedKey : 0);
    if (sendKey(event.key, modifiers)) event.preventDefault();
  });

  function giveKeysToLesson() {
    if (ending.hidden) canvas.focus({ preventScroll: true });
    showFocus();
  }

  // The notice shows whenever the keys would not reach the lesson (another window or one of the page's
  // controls has them), but for the end of a lesson, which has a notice of its own.
  function showFocus() {
    focusNotice.hidden = !ending.hidden || (document.hasFocus() && !pageControlHasFocus());
  }
  window.addEventListener("focus", showFocus);
  window.addEventListener("blur", showFocus);
  document.addEventListener("focusin", showFocus);
  document.addEventListener("focusout", () => setTimeout(showFocus, 0));

  // Pointer events are mouse, touch and pen alike. A press on the screen is a key; one anywhere on the black
  // area, or on the focus notice, gives the keys back to the lesson.
  stage.addEventListener("pointerdown", (event) => {
    if (!ending.hidden && ending.contains(event.target)) return;
    event.preventDefault();
    giveKeysToLesson();
    if (event.target === canvas && event.isPrimary) sendKey(kTapKey, tapColumnBits(event));
  });
  focusNotice.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    giveKeysToLesson();
  });
  // Nothing of the lesson's area opens a menu on a long press or a right click.
  for (const area of [stage, keyboard, teacher]) area.addEventListener("contextmenu", (event) => event.preventDefault());

  // --- the on-page keyboard: real buttons that send the keys a keyboard sends ----------------------------
  // In the order of the alphabet, as the keys wrap to the page's width; then what logins and answers use.
  const kCharacterKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.'-";
  const kNamedKeys = [{ label: "SPACE", key: " " }, { label: "ERASE", key: "Backspace" },
                      { label: "CLEAR", key: "Escape" }, { label: "ENTER", key: "Enter" }];

  function keyButton(label, key) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.dataset.key = key;
    return button;
  }

  // Made when first shown: where nobody asks for it, it costs the first frame nothing.
  function buildKeyboard() {
    if (keyboard.childElementCount > 0) return;
    for (const character of kCharacterKeys) keyboard.appendChild(keyButton(character, character));
    const namedRow = document.createElement("div");
    namedRow.className = "named-keys";
    kNamedKeys.forEach((named) => namedRow.appendChild(keyButton(named.label, named.key)));
    keyboard.appendChild(namedRow);
  }

  // The keys keep the focus where it was, so that the physical keyboard still reaches the lesson.
  for (const control of [keyboard, keyboardSwitch, teacher]) {
    control.addEventListener("mousedown", (event) => event.preventDefault());
  }
  keyboard.addEventListener("pointerdown", (event) => event.preventDefault());
  keyboard.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    sendKey(button.dataset.key, 0);
    giveKeysToLesson();
  });

  // The keyboard shows only while the lesson reads typed keys (a line, or the letter a screen asks for), so
  // that the picture is as large as the page at every other moment: on a device whose pointer is a finger
  // always then, elsewhere once the switch asks for it.
  const touchDevice = window.matchMedia("(any-pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  let lineTyped = false;
  let keyboardWanted = touchDevice;
  function showKeyboard() {
    const shown = lineTyped && keyboardWanted;
    if (shown) buildKeyboard();
    keyboard.hidden = !shown;
    keyboardSwitch.setAttribute("aria-pressed", String(keyboardWanted));
  }
  keyboardSwitch.hidden = touchDevice;
  keyboardSwitch.addEventListener("click", () => {
    keyboardWanted = !keyboardWanted;
    showKeyboard();
    giveKeysToLesson();
  });

  // --- the Teacher button: a stop at once, for a press held 2 seconds -------------------------------------
  // Held by a finger, a pen, the mouse, or Space or ENTER while the button has the focus. At a typing prompt
  // the stop ends the line first, so it never waits for the student's ENTER (web_keys.h, screen services).
  let teacherTimer = null;
  function holdTeacher() {
    if (teacherTimer !== null) return;
    teacher.classList.add("holding");
    teacherTimer = setTimeout(() => {
      teacherTimer = null;
      teacher.classList.remove("holding");
      startSound();
      stopAtOnce();
    }, kTeacherHoldMs);
  }
  function releaseTeacher() {
    if (teacherTimer !== null) clearTimeout(teacherTimer);
    teacherTimer = null;
    teacher.classList.remove("holding");
  }
  teacher.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    if (!event.isPrimary) return;
    teacher.setPointerCapture(event.pointerId);
    holdTeacher();
  });
  for (const type of ["pointerup", "pointercancel", "lostpointercapture", "blur"]) teacher.addEventListener(type, releaseTeacher);
  const holdingKey = (event) => event.key === " " || event.key === "Enter";
  teacher.addEventListener("keydown", (event) => {
    if (!holdingKey(event)) return;
    event.preventDefault();
    if (!event.repeat) holdTeacher();
  });
  teacher.addEventListener("keyup", (event) => {
    if (holdingKey(event)) releaseTeacher();
  });
  // A click alone (a tap, a screen reader's action) is not a hold, and does nothing.
  teacher.addEventListener("click", (event) => event.preventDefault());

  // Reduced motion, from the browser, the page's setting or the room's, keeps the Teacher button's fill from
  // growing.
  function followMotionSetting() {
    document.documentElement.classList.toggle("reduced-motion", setting("motion") === "reduced");
  }
  followMotionSetting();
  room.onSettings(followMotionSetting);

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

  // --- the recorded words -------------------------------------------------------------------------------
  // Loaded only when the lesson speaks, and only once its first frame is drawn: one bundle, a chain of Ogg
  // Opus streams, one a clip. Served over http(s) it is fetched; a page opened from a folder, which may not
  // fetch the files beside it, takes it from a script. A clip is decoded when it is to be played. Like the bell,
  // the words sound only once a key or a tap has let the page make sound.
  const kSpeechBundle = "manyfold-speech.bin";
  const kSpeechScript = "manyfold-speech.js";
  let speechWanted = false;
  let speechBundle = null;  // a promise of { bytes, streams }
  const decodedClips = new Map();
  let speaking = null;
  let clipsAsked = 0;  // a clip that is still being decoded when a later one is asked for stays silent

  function bundleFromScript() {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = kSpeechScript;
      script.onload = () => {
        const text = atob(Module.speechBundle);
        delete Module.speechBundle;
        const bytes = new Uint8Array(text.length);
        for (let index = 0; index < text.length; ++index) bytes[index] = text.charCodeAt(index);
        resolve(bytes);
      };
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }

  // Where each clip's stream lies: a stream begins at an Ogg page marked as its first.
  function oggStreams(bytes) {
    const streams = [];
    let at = 0;
    while (at + 27 <= bytes.length && bytes[at] === 0x4f && bytes[at + 1] === 0x67 && bytes[at + 2] === 0x67 &&
           bytes[at + 3] === 0x53) {
      const segments = bytes[at + 26];
      let end = at + 27 + segments;
      for (let segment = 0; segment < segments; ++segment) end += bytes[at + 27 + segment];
      if (end > bytes.length) break;
      if ((bytes[at + 5] & 2) !== 0) streams.push({ start: at, end });
      if (streams.length > 0) streams[streams.length - 1].end = end;
      at = end;
    }
    return streams;
  }

  function loadSpeechBundle() {
    if (!speechWanted || speechBundle) return;
    const bytes = location.protocol === "file:" ? bundleFromScript()
      : fetch(kSpeechBundle).then((answer) => answer.ok ? answer.arrayBuffer() : Promise.reject(answer.status))
        .then((buffer) => new Uint8Array(buffer));
    speechBundle = bytes.then((loaded) => ({ bytes: loaded, streams: oggStreams(loaded) })).catch(() => null);
  }

  // The few clips of the item at hand stay decoded (a word may be spoken three times); older ones go, so
  // that a whole lesson's clips never fill a small machine's memory.
  const kDecodedClipsKept = 4;
  function decodedClip(index) {
    if (!decodedClips.has(index)) {
      if (decodedClips.size >= kDecodedClipsKept) decodedClips.delete(decodedClips.keys().next().value);
      decodedClips.set(index, speechBundle.then((bundle) => {
        const stream = bundle && bundle.streams[index];
        if (!stream) return null;
        return sound.decodeAudioData(bundle.bytes.slice(stream.start, stream.end).buffer);
      }).catch(() => null));
    }
    return decodedClips.get(index);
  }

  // A clip takes the place of one still playing.
  function playClip(index) {
    if (!speechBundle || !sound || sound.state === "none") return;
    const asked = ++clipsAsked;
    decodedClip(index).then((buffer) => {
      if (!buffer || asked !== clipsAsked) return;
      if (speaking) speaking.stop();
      speaking = sound.createBufferSource();
      speaking.buffer = buffer;
      speaking.connect(sound.destination);
      speaking.start();
    });
  }

  // --- the end of a lesson, and leaving -----------------------------------------------------------------
  // The ended lesson's screen goes, and its rows for screen readers with it, so that the notice stands over
  // nothing.
  function showEnding(notice) {
    endingText.textContent = notice;
    ending.hidden = false;
    stage.classList.add("ended");
    screenAsText.hidden = true;
    files.showKeptList(true);
    startAgain.focus();
    showFocus();
    return new Promise((resolve) => {
      startAgain.onclick = () => {
        ending.hidden = true;
        stage.classList.remove("ended");
        screenAsText.hidden = false;
        // Keys pressed while the notice showed belong to the ended lesson, not to the next one.
        keys.length = 0;
        giveKeysToLesson();
        resolve();
      };
    });
  }

  window.addEventListener("beforeunload", (event) => {
    if (!askBeforeLeaving) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // Closing or reloading the tab keeps what the lesson has not saved since its last stop (and sends it), and
  // what the next load needs to resume it there.
  window.addEventListener("pagehide", () => {
    if (runtimeReady && closingSave !== 0) {
      files.whileLeaving(() => Module._manyfoldSaveBeforeClosing(closingSave));
      resume.keepAfterClosing();
    }
    room.leaving();
  });
  // A page the browser kept whole goes on with its own lesson: nothing is left to resume.
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) resume.forget();
  });

  // The marks let a test see where the time to the first frame goes.
  Module.onRuntimeInitialized = () => {
    performance.mark("manyfold: code ready");
    runtimeReady = true;
    placeScreen();
    // The lesson starts at once and draws its first frame; the focus, which makes the browser lay the page
    // out again, comes after it.
    setTimeout(giveKeysToLesson, 0);
  };

  return {
    // The changed rows of pixels; the screen's 40x25 text, its rows as a screen reader reads them, and what
    // to say of what is new (page_reading.js).
    showScreen(rgba, firstRow, rowCount, text, readableRows, announcement) {
      if (rowCount > 0) {
        // A view of the lesson's own bytes, not a copy: putImageData copies only the changed rows.
        const rows = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), frame.width, frame.height);
        framePicture.putImageData(rows, 0, 0, 0, firstRow, frame.width, rowCount);
        drawFrame();
      }
      if (!loading.hidden) {
        performance.mark("manyfold: first frame");
        // The words load once the first frame is on its way to the glass.
        setTimeout(loadSpeechBundle, 0);
      }
      loading.hidden = true;
      fallbackText.textContent = text;
      reading.showRows(readableRows.split("\n"));
      reading.announce(announcement);
    },
    // The place and size in real pixels: the canvas has as many pixels as the screen shows there. It is moved
    // with a transform, which moves nothing else and is no shift of the page's layout.
    placeScreen(x, y, width, height) {
      const scale = window.devicePixelRatio || 1;
      canvas.style.transform = `translate(${x / scale + kRingPx}px, ${y / scale + kRingPx}px)`;
      canvas.style.width = width / scale + "px";
      canvas.style.height = height / scale + "px";
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        // A new size clears the canvas; before the first frame there is nothing yet to draw again.
        if (loading.hidden) drawFrame();
      }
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
    // The lesson will speak: the words load after the first frame.
    wantSpeech() {
      speechWanted = true;
      if (loading.hidden) loadSpeechBundle();
    },
    playClip,
    setting,
    showCapsLockNotice: reading.showCapsLockNotice,
    showTypingInput(typing) {
      lineTyped = typing;
      showKeyboard();
    },
    keepScoreFile: files.keepScoreFile,
    showEnding,
    lessonStarted() {
      files.lessonStarted();
      room.lessonStarted();
    },
    lessonProgress(login, section, item, score) {
      files.lessonProgress(login, section, item, score);
      room.itemEnded(login, section, item, score);
    },
    lessonAnswered: room.answered,
    lessonEnded() {
      room.lessonEnded();
      resume.forget();
      files.showKeptList(true);
    },
    closingSave(save) {
      closingSave = save;
    },
    askBeforeLeaving(ask) {
      askBeforeLeaving = ask;
    },
  };
})();
