// The page's accessibility in Debian's chromium (accessibility_checks.mjs): screen readers, the keyboard
// alone, every screen size, reduced motion and the Teacher button's stop at once, with axe-core throughout.
// Usage: node accessibility_test.mjs SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM    (MANYFOLD_SHOTS=folder keeps
// screenshots, MANYFOLD_CHECKS=a,b runs only the checks a and b)
import {
  checkAStudentWhoHearsOnlyTheLiveRegion, checkEveryScreenSize, checkEveryStageForScreenReaders, checkReducedMotion,
  checkTabLeavesTheLessonAndComesBack, checkTeacherButtonStopsAtOnceWhileTyping,
} from "./accessibility_checks.mjs";
import { browser, failures, server } from "./page_driver.mjs";

const checks = [checkEveryStageForScreenReaders, checkAStudentWhoHearsOnlyTheLiveRegion, checkTabLeavesTheLessonAndComesBack,
                checkEveryScreenSize, checkReducedMotion, checkTeacherButtonStopsAtOnceWhileTyping];
const chosen = process.env.MANYFOLD_CHECKS ? process.env.MANYFOLD_CHECKS.split(",") : null;
try {
  for (const run of checks.filter((candidate) => !chosen || chosen.includes(candidate.name))) {
    const before = failures.length;
    await run();
    console.log(`${failures.length === before ? "ok  " : "FAIL"} ${run.name}`);
  }
} catch (error) {
  failures.push(error.stack || String(error));
} finally {
  await browser.close();
  server.close();
}
for (const failure of failures) console.log(`FAIL: ${failure}`);
process.exit(failures.length > 0 ? 1 : 0);
