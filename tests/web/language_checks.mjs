// The page's own words in the reader's language: a German browser (its languages, the list it also sends as
// Accept-Language) gets the page's buttons, notices and labels in German and the lesson's screen exactly as in
// English; the page's setting language= goes over the browser's.
import { check, origin, passTitle, screenRows, screenshot, startedPage } from "./page_driver.mjs";

const pageWords = (page) => page.evaluate(() => ({
  lang: document.documentElement.lang,
  keyboard: document.getElementById("keyboard-switch").textContent,
  teacher: document.getElementById("teacher").getAttribute("aria-label"),
  kept: document.querySelector("#saved h2").textContent,
  lessonLang: document.getElementById("screen-rows").lang,
}));

export async function checkPageLanguage() {
  const cases = [
    { name: "an English browser", address: "index.html", locale: "en-US", lang: "en", keyboard: "Keyboard",
      teacher: "Teacher: hold for 2 seconds", kept: "Score files kept in this browser" },
    { name: "a German browser", address: "index.html", locale: "de-DE", lang: "de", keyboard: "Tastatur",
      teacher: "Lehrkraft: 2 Sekunden gedrückt halten", kept: "In diesem Browser aufbewahrte Ergebnisdateien" },
    { name: "an Austrian browser that also reads English", address: "index.html", locale: "de-AT", lang: "de",
      keyboard: "Tastatur" },
    { name: "language=de in an English browser", address: "index.html?language=de", locale: "en-US", lang: "de",
      keyboard: "Tastatur" },
    { name: "language=en in a German browser", address: "index.html?language=en", locale: "de-DE", lang: "en",
      keyboard: "Keyboard" },
    { name: "a French browser, without a French catalogue", address: "index.html", locale: "fr-FR", lang: "en",
      keyboard: "Keyboard" },
  ];
  let englishScreen = null;
  for (const c of cases) {
    const page = await startedPage(`${origin}/${c.address}`, { locale: c.locale });
    const seen = await pageWords(page);
    for (const key of ["lang", "keyboard", "teacher", "kept"]) {
      if (c[key] !== undefined) check(seen[key] === c[key], `${c.name}: ${key} is "${seen[key]}", not "${c[key]}"`);
    }
    check(seen.lessonLang === "en", `${c.name}: the lesson's rows are marked ${seen.lessonLang}`);
    await passTitle(page);
    const rows = (await screenRows(page)).join("\n");
    if (englishScreen === null) englishScreen = rows;
    check(rows === englishScreen, `${c.name}: the title screen differs from the English one:\n${rows}`);
    if (c.locale === "de-DE" && c.lang === "de") await screenshot(page, "german-page");
    await page.context().close();
  }
}
