// The page's settings, in one place: what the page's address asks for (index.html?marker=by-hand&menu=...),
// with the browser's own wish for reduced motion. `settingsFrom` reads them from any list of parameters, so
// that settings from elsewhere (a class server's room) can be read the same way. The lesson's C++ side asks
// for each by name and checks it again where it uses it; the page's own parts read them here too.
Module.pageSettings = (function () {
  "use strict";
  // The settings that take one of a few words, the built-in one first. Any other word is the built-in one.
  const kChoices = {
    marker: ["walking", "by-hand"],
    "extra-slow": ["off", "on"],
    motion: ["full", "reduced"],
  };
  // Settings that are texts, checked by the C++ side where they are used: the program menu's address and the
  // still clock of a test run.
  const kTexts = ["menu", "clock"];

  // `parameters`: anything with get(name), such as URLSearchParams. With `prefersReducedMotion` the flashes
  // stand still whatever the parameters say.
  function settingsFrom(parameters, prefersReducedMotion) {
    const settings = {};
    for (const name of Object.keys(kChoices)) {
      const given = parameters.get(name);
      settings[name] = kChoices[name].includes(given) ? given : kChoices[name][0];
    }
    if (prefersReducedMotion) settings.motion = "reduced";
    for (const name of kTexts) settings[name] = parameters.get(name) || "";
    return settings;
  }

  const reducedMotionWished = typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
  const current = settingsFrom(new URLSearchParams(location.search), reducedMotionWished);

  return {
    settingsFrom,
    // The setting of that name in effect on this page; the empty text for a name that is no setting.
    value(name) {
      return Object.prototype.hasOwnProperty.call(current, name) ? current[name] : "";
    },
  };
})();
