import { at, browser, startedPage, origin, readKeyScript, runSteps, waitForScreen, typeKeys, screenRows } from "./page_driver.mjs";
const script = readKeyScript();
const page = await startedPage(`${origin}/index.html?clock=${script.clock}`);
const marker = script.steps.findIndex((step) => step.conditions.some((c) => c.text === "XXXXX"));
await runSteps(page, script.steps.slice(0, marker));
await waitForScreen(page, [at(19, 2, "XXXXX")], "m1");
await typeKeys(page, "k");
await waitForScreen(page, [at(20, 1, "   S         Z          EZ       OTHER")], "q2");
for (let i = 0; i < 40; ++i) { const r = await screenRows(page); console.log(JSON.stringify(r[18])); await page.waitForTimeout(100); }
await page.keyboard.press("k");
for (let i = 0; i < 30; ++i) { const r = await screenRows(page); console.log(Date.now()%100000, r.map((x,j)=>x.trim()?`${j+1}:${x}`:'').filter(Boolean).join(" | ")); await page.waitForTimeout(300); }
await typeKeys(page, "BEACHES\r");
for (let i = 0; i < 40; ++i) { const r = await screenRows(page); console.log(Date.now()%100000, r.map((x,j)=>x.trim()?`${j+1}:${x}`:'').filter(Boolean).join(" | ")); await page.waitForTimeout(300); }
await browser.close(); process.exit(0);
