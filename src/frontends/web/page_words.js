// The page's own words (its buttons, notices and labels, never the lesson's screen, which is the lesson itself
// and stays English) in the reader's language. The catalogues come before this script (page_catalogue.js,
// made from po/ by the build), so that a page opened from a folder has them as well as one a class server
// serves. The language is the page's setting language= when it names one, else the first of the browser's
// languages (the same list it sends as Accept-Language) that has a catalogue, unless English comes first.
// The other page scripts say their words through words(); index.html marks its texts with data-words (the
// element's text) and data-label-words (its aria-label), which useLanguage() translates in place.
Module.pageWords = (function () {
  "use strict";
  const catalogues = Module.pageCatalogues || {};
  let catalogue = {};

  function languageOf(wanted) {
    for (const tag of wanted) {
      const primary = String(tag).toLowerCase().split("-")[0];
      if (primary === "en") return "en";
      if (catalogues[primary]) return primary;
    }
    return "en";
  }

  // `text` in the page's language, or `text` itself where there is no translation of it.
  function words(text) {
    return catalogue[text] || text;
  }

  // `pattern` with each "{}" in turn taken by the next of `values`, so that a translation puts them where its
  // sentence needs them.
  function filled(pattern, values) {
    let next = 0;
    return pattern.replace(/\{\}/g, (place) => (next < values.length ? String(values[next++]) : place));
  }

  const spaced = (text) => text.replace(/\s+/g, " ").trim();

  // Takes the language from `setting` (the page's language setting, "" for none) or the browser's list, and
  // says the page's marked texts in it. The lesson's own parts keep lang="en".
  function useLanguage(setting) {
    const language = languageOf(setting ? [setting] : navigator.languages || [navigator.language || "en"]);
    catalogue = catalogues[language] || {};
    if (language === "en") return;
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll("[data-words]")) {
      element.textContent = words(spaced(element.textContent));
    }
    for (const element of document.querySelectorAll("[data-label-words]")) {
      element.setAttribute("aria-label", words(spaced(element.getAttribute("aria-label"))));
    }
  }

  return { words, filled, useLanguage };
})();
