// What a screen reader finds on the page: the lesson's screen as 25 rows of text to read and review, what is
// new on it in a polite live region, and the caps-lock notice as a status. What the rows read and what is
// said are the core's (frontends/shared/screen_reading.h, through web_device.cpp); this only puts them where
// a screen reader looks.
Module.pageReading = (function () {
  "use strict";
  const rows = document.getElementById("screen-rows");
  const spoken = document.getElementById("announcements");
  const capsStatus = document.getElementById("caps-status");
  const kRows = 25;
  const kCapsLockNotice = "Caps lock is off: the answers are in capitals.";

  // One paragraph a row, changed only where its text changes; a blank row is an empty paragraph, which a
  // screen reader passes over.
  for (let row = 0; row < kRows; ++row) rows.appendChild(document.createElement("p"));

  function showRows(texts) {
    texts.forEach((text, index) => {
      const row = rows.children[index];
      if (row && row.textContent !== text) row.textContent = text;
    });
  }

  // Each announcement is a new element of the live region, a paragraph a line, so that the same words said
  // again (the marker on the same choice a round later) are said again, and so that two frames shown in one
  // turn of the browser's loop (a screen, then its marker at once) are both said. The oldest go once enough
  // have come after them, long after a screen reader has taken them.
  const kKeptAnnouncements = 12;
  function announce(text) {
    if (text === "") return;
    const said = document.createElement("div");
    for (const line of text.split("\n")) {
      const paragraph = document.createElement("p");
      paragraph.textContent = line;
      said.appendChild(paragraph);
    }
    spoken.appendChild(said);
    while (spoken.childElementCount > kKeptAnnouncements) spoken.firstElementChild.remove();
  }

  // The status is always there and only its text comes and goes, as screen readers hear a status change.
  function showCapsLockNotice(shown) {
    if (!shown) return capsStatus.replaceChildren();
    const notice = document.createElement("span");
    notice.id = "caps-notice";
    notice.textContent = kCapsLockNotice;
    capsStatus.replaceChildren(notice);
  }

  return { showRows, announce, showCapsLockNotice };
})();
