// A lesson interrupted in the browser (the page reloaded, or its tab closed and opened again) goes on where it
// was at the page's next load, instead of at the title. Its closing save is kept by page_files.js like every
// save; beside it this keeps what resuming needs: the file as that save kept it (a class server may confirm
// it, and the kept list let it go, before the next load), its kept state (the lesson it belongs to) and the
// speed. The C++ side (web_main.cpp) decides whether a lesson can be resumed, and resumes it.
Module.pageResume = (function () {
  "use strict";
  const files = Module.pageFiles;
  const kRecord = "manyfold lesson to resume";
  // A lesson closed longer ago is not resumed, so that the next class at a shared machine starts its own.
  const kResumeWithinMs = 30 * 60 * 1000;
  let closingDwellCount = 0;
  let takenState = null;

  function forget() {
    try {
      localStorage.removeItem(kRecord);
    } catch (error) {
      // Nothing was kept.
    }
  }

  function record() {
    try {
      const kept = JSON.parse(localStorage.getItem(kRecord));
      if (kept && typeof kept.text === "string" && kept.state && Number.isInteger(kept.dwellCount) &&
          typeof kept.savedAt === "number") {
        return kept;
      }
    } catch (error) {
      // No record, or not one this page wrote.
    }
    return null;
  }

  return {
    // Just before the closing save: the speed when the lesson can be resumed from that save, else 0.
    closingSaveResumes(dwellCount) {
      closingDwellCount = dwellCount;
    },
    // After the closing save: what resuming needs, beside the file it kept; nothing when it cannot be resumed.
    keepAfterClosing() {
      forget();
      const key = files.keyOfLastSave();
      const kept = closingDwellCount > 0 && key !== null ? files.keptFile(key) : null;
      if (kept !== null) {
        try {
          localStorage.setItem(kRecord, JSON.stringify({ text: kept.text, state: kept.state,
                                                         dwellCount: closingDwellCount, savedAt: Date.now() }));
        } catch (error) {
          // Without room for the record the lesson starts afresh next time; its file is kept all the same.
        }
      }
      closingDwellCount = 0;
    },
    // The lesson's stop, or a page that lives on: there is nothing to resume.
    forget,
    // The kept file and the speed of a lesson to resume, once: { text, dwellCount }, or null.
    take() {
      const kept = record();
      forget();
      if (kept === null || !(Date.now() - kept.savedAt < kResumeWithinMs)) return null;
      takenState = kept.state;
      return { text: kept.text, dwellCount: kept.dwellCount };
    },
    // The lesson taken goes on as the kept file's lesson: its saves replace that file, as they would have.
    resumed() {
      if (takenState !== null) files.continueLesson(takenState);
      takenState = null;
    },
  };
})();
