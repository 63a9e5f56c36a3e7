// Stands in for the lesson's compiled code, so that page.js can be tested alone: the page's key calls are
// recorded in window.sentKeys as { key, modifiers } (a stop at once as the key "stop at once", also counted
// in window.stopsAtOnce), and every key the page's key table knows counts as input; nothing of the lesson runs. The page's scripts come after this one, as they do in manyfold.js.
var Module = {};
var memoryTexts = new Map();
var stackSave = () => 0;
var stackRestore = () => {};
var lengthBytesUTF8 = (text) => text.length;
var stackAlloc = () => memoryTexts.size + 1;
var stringToUTF8 = (text, address) => memoryTexts.set(address, text);
window.sentKeys = [];
window.teacherKeys = 0;
window.stopsAtOnce = 0;
Module._manyfoldPageKey = (address, modifiers) => {
  const key = memoryTexts.get(address);
  memoryTexts.clear();
  if (key === "F10") ++window.teacherKeys;
  window.sentKeys.push({ key, modifiers });
  return key.length === 1 || ["Enter", "Backspace", "Escape", "Insert", "F10", "ArrowDown"].includes(key) ? 1 << 17 : 0;
};
Module._manyfoldStopAtOnce = () => {
  ++window.stopsAtOnce;
  window.sentKeys.push({ key: "stop at once", modifiers: 0 });
  return 1 << 19;
};
Module._manyfoldPlaceScreen = () => {};
window.addEventListener("load", () => Module.onRuntimeInitialized());
