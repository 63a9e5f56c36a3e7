// page.js alone (page_runtime.js in place of the lesson's code): which key calls the page makes for keys,
// taps of mouse, finger and pen, the on-page keyboard and the Teacher button, and where the focus goes.
import { at, browser, check, kViewport, origin } from "./page_driver.mjs";

async function pageAlone({ touch = false } = {}) {
  const context = await browser.newContext(touch ? { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }
                                                 : { viewport: kViewport });
  const page = await context.newPage();
  page.on("pageerror", (error) => console.log("page error:", error.message));
  await page.goto(`${origin}/alone/index.html`);
  await page.waitForFunction(() => document.activeElement === document.getElementById("screen"));
  return page;
}

const sentKeys = async (page) => {
  const keys = await page.evaluate(() => window.sentKeys.splice(0));
  return keys.map((sent) => `${sent.key}/${sent.modifiers}`).join(" ");
};

// The keyboard's keys reach the lesson with their modifiers and the repeat bit, from anywhere on the page
// but one of its own controls.
export async function checkPageKeys() {
  const page = await pageAlone();
  const cases = [
    { name: "a letter", press: async () => page.keyboard.press("a"), sent: "a/0" },
    { name: "with Ctrl", press: async () => page.keyboard.press("Control+r"), sent: "Control/1 r/1" },
    { name: "held down", press: async () => {
      await page.keyboard.down("k");
      await page.keyboard.down("k");
      await page.keyboard.up("k");
    }, sent: "k/0 k/8" },
    { name: "with the focus on the page itself", press: async () => {
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press("x");
    }, sent: "x/0" },
    { name: "with a control of the page focused", press: async () => {
      await page.evaluate(() => {
        const control = document.getElementById("keyboard-switch");
        control.hidden = false;
        control.focus();
      });
      await page.keyboard.press("x");
    }, sent: "" },
  ];
  for (const testCase of cases) {
    await testCase.press();
    const sent = await sentKeys(page);
    check(sent === testCase.sent, `page keys, ${testCase.name}: sent "${sent}" instead of "${testCase.sent}"`);
  }
  await page.context().close();
}

// A press on the screen is a key whatever presses it; one on the black area, or on the focus notice, only
// gives the keys back. Space and the arrows never scroll the page.
export async function checkPageTaps() {
  const page = await pageAlone();
  const session = await page.context().newCDPSession(page);
  const box = await page.locator("#screen").boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  const pen = async (type) => session.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1, pointerType: "pen" });
  // A tap names the text column it was on, here the middle one, 21, in the bits from 8 on (web_keys.h).
  const middle = `Insert/${21 << 8}`;
  const cases = [
    { name: "a mouse click on the screen", press: async () => page.mouse.click(x, y), sent: middle },
    { name: "a mouse click on the first column", press: async () => page.mouse.click(box.x + 2, y), sent: `Insert/${1 << 8}` },
    { name: "a pen on the screen", press: async () => { await pen("mousePressed"); await pen("mouseReleased"); }, sent: middle },
    { name: "a click on the black bar", press: async () => page.mouse.click(5, 300), sent: "" },
  ];
  for (const testCase of cases) {
    await page.evaluate(() => document.getElementById("start-again").focus());
    await testCase.press();
    const sent = await sentKeys(page);
    check(sent === testCase.sent, `taps, ${testCase.name}: sent "${sent}" instead of "${testCase.sent}"`);
    const focused = await page.evaluate(() => document.activeElement.id);
    check(focused === "screen", `taps, ${testCase.name}: the focus is on "${focused}"`);
  }
  // With the kept list shown, the page is taller than the window; still Space and the arrows are the lesson's.
  await page.evaluate(() => { document.getElementById("saved").hidden = false; document.getElementById("saved").style.height = "3000px"; });
  await page.keyboard.press(" ");
  await page.keyboard.press("ArrowDown");
  check((await page.evaluate(() => window.scrollY)) === 0, "Space or an arrow scrolled the page");
  check((await sentKeys(page)) === " /0 ArrowDown/0", "Space and the arrow did not reach the lesson");
  await page.context().close();

  const phone = await pageAlone({ touch: true });
  await phone.tap("#screen");
  const tapped = await sentKeys(phone);
  check(tapped === middle, `a finger's tap on the screen sent "${tapped}"`);
  await phone.context().close();
}

// The on-page keyboard: buttons of at least 44 CSS pixels labelled with what they type, which send the keys
// a keyboard sends and leave the keys with the lesson; shown only while the lesson reads a typed line, then
// always on a touch device and once asked for elsewhere.
export async function checkOnPageKeyboard() {
  const page = await pageAlone();
  const lineTyped = (typing) => page.evaluate((shown) => Module.page.showTypingInput(shown), typing);
  const shown = () => page.locator("#keyboard").isVisible();
  await lineTyped(true);
  check(!(await shown()), "the on-page keyboard shows on a computer with a keyboard");
  await page.click("#keyboard-switch");
  check(await shown(), "the on-page keyboard does not show when asked for while a line is typed");
  check((await page.locator("#keyboard-switch").getAttribute("aria-pressed")) === "true", "the switch does not say it is on");
  await lineTyped(false);
  check(!(await shown()), "the on-page keyboard stays when the line is ended");
  await lineTyped(true);
  check(await shown(), "the on-page keyboard asked for does not come back at the next line");
  const buttons = await page.locator("#keyboard button").evaluateAll((all) => all.map((button) => {
    const box = button.getBoundingClientRect();
    return { label: button.textContent, key: button.dataset.key, width: box.width, height: box.height };
  }));
  const small = buttons.filter((button) => button.width < 44 || button.height < 44).map((button) => button.label);
  check(small.length === 0, `keys smaller than 44 pixels: ${small.join(" ")}`);
  const labels = buttons.map((button) => button.label).join("");
  check(labels === "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.'-SPACEERASECLEARENTER", `the keys are ${labels}`);
  for (const label of ["Q", "7", "'", "SPACE", "ERASE", "CLEAR", "ENTER"]) await page.click(`#keyboard button:text-is("${label}")`);
  const sent = await sentKeys(page);
  check(sent === "Q/0 7/0 '/0  /0 Backspace/0 Escape/0 Enter/0", `the on-page keys sent "${sent}"`);
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === "screen", `after the on-page keys the focus is on "${focused}"`);
  await page.click("#keyboard-switch");
  check(!(await shown()), "the on-page keyboard stays when the switch is turned off");
  await page.context().close();

  const phone = await pageAlone({ touch: true });
  check(await phone.locator("#keyboard-switch").isHidden(), "a touch device offers a switch for its keyboard");
  check(await phone.locator("#keyboard").isHidden(), "a touch device shows its keyboard while no line is typed");
  await phone.evaluate(() => Module.page.showTypingInput(true));
  check(await phone.locator("#keyboard").isVisible(), "a touch device shows no on-page keyboard while a line is typed");
  await phone.tap('#keyboard button:text-is("S")');
  check((await sentKeys(phone)) === "S/0", "a tap on the on-page S did not send S");
  await phone.context().close();
}

// The Teacher button stops at once only when held 2 seconds, by the mouse or by Space or ENTER while it has
// the focus; a shorter press, or a click, does nothing. It never sends F10, which would wait for a line's ENTER.
export async function checkTeacherHold() {
  const page = await pageAlone();
  await page.clock.install();
  const box = await page.locator("#teacher").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const mouse = { down: () => page.mouse.down(), up: () => page.mouse.up() };
  const key = (name) => ({ down: async () => { await page.focus("#teacher"); await page.keyboard.down(name); },
                           up: () => page.keyboard.up(name) });
  const cases = [
    { name: "a click", hold: mouse, holdMs: 0, stops: 0 },
    { name: "a press of 1.9 seconds", hold: mouse, holdMs: 1900, stops: 0 },
    { name: "a press of 2 seconds", hold: mouse, holdMs: 2000, stops: 1 },
    { name: "Space held 1.9 seconds", hold: key(" "), holdMs: 1900, stops: 0 },
    { name: "Space held 2 seconds", hold: key(" "), holdMs: 2000, stops: 1 },
    { name: "ENTER held 2 seconds", hold: key("Enter"), holdMs: 2000, stops: 1 },
  ];
  for (const testCase of cases) {
    await page.evaluate(() => { window.stopsAtOnce = 0; window.teacherKeys = 0; });
    await testCase.hold.down();
    check(testCase.holdMs === 0 || await page.locator("#teacher.holding").count() === 1,
          `${testCase.name}: the Teacher button shows no progress`);
    await page.clock.runFor(testCase.holdMs);
    await testCase.hold.up();
    await page.clock.runFor(3000);
    const [stops, teacherKeys] = await page.evaluate(() => [window.stopsAtOnce, window.teacherKeys]);
    check(stops === testCase.stops && teacherKeys === 0,
          `${testCase.name} on the Teacher button gave ${stops} stops at once and ${teacherKeys} F10s`);
  }
  check(await page.locator("#saved").isVisible(), "the kept list is not shown behind the Teacher button");
  await page.context().close();
}

// The focus notice shows when the keys would not reach the lesson, in the bar beside the picture and never
// over it, and goes when a click on the black area gives them back.
export async function checkFocusNotice() {
  const page = await pageAlone();
  check(await page.locator("#focus-notice").isHidden(), "the focus notice shows while the lesson has the keys");
  await page.focus("#teacher");
  await page.waitForTimeout(50);
  const box = await page.locator("#focus-notice").boundingBox();
  const screen = await page.locator("#screen").boundingBox();
  check(box !== null && box.y >= 0 && box.y + box.height <= kViewport.height, `the focus notice stands at ${JSON.stringify(box)}`);
  const apart = (a, b) => a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  check(box !== null && apart(box, screen), `the focus notice at ${JSON.stringify(box)} stands over the picture at ${JSON.stringify(screen)}`);
  await page.mouse.click(5, 300);
  await page.waitForTimeout(50);
  check(await page.locator("#focus-notice").isHidden(), "the focus notice stays after a click on the black area");
  await page.context().close();
}

// The kept list: all the downloaded files cleared at once, a file never downloaded only after a second
// question, and another tab's change shown at once.
export async function checkKeptList() {
  const page = await pageAlone();
  await page.evaluate(() => {
    localStorage.setItem("manyfold score file: OLD.KVX", "downloaded long ago");
    localStorage.setItem("manyfold score file: NEW.KVX", "never downloaded");
    localStorage.setItem("manyfold score file state: NEW.KVX", JSON.stringify({ name: "NEW.KVX", lesson: "x",
      downloaded: false, refused: null, savedAt: 1 }));
    Module.page.lessonEnded();
  });
  const listed = async () => (await page.locator("#saved-list button:not([aria-label])").allTextContents()).join();
  check((await listed()) === "Download OLD.KVX,Download NEW.KVX", `the kept list shows ${await listed()}`);
  await page.click("#clear-saved");
  check((await listed()) === "Download NEW.KVX", `clearing the downloaded files leaves ${await listed()}`);
  const answers = [false, true];
  const questions = [];
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    return answers.shift() ? dialog.accept() : dialog.dismiss();
  });
  await page.click('#saved-list button[aria-label="Clear NEW.KVX"]');
  check((await listed()) === "Download NEW.KVX", "a file never downloaded went without a second question");
  await page.click('#saved-list button[aria-label="Clear NEW.KVX"]');
  check((await listed()) === "" && questions.length === 2, `after two questions the list shows "${await listed()}"`);
  const otherTab = await page.context().newPage();
  await otherTab.goto(`${origin}/alone/index.html`);
  await otherTab.evaluate(() => localStorage.setItem("manyfold score file: TAB.KVX", "from another tab"));
  await page.waitForFunction(() => document.getElementById("saved-list").textContent.includes("TAB.KVX"), null,
                             { timeout: 5000 }).catch(() => {});
  check((await listed()) === "Download TAB.KVX", `another tab's file shows as "${await listed()}"`);
  await page.context().close();
}
