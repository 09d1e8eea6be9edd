// web.people30.frame_ms: the mean time between the page's frames with 30 people in the
// scene, in headless Chromium on this machine's software GL (its animation frames come at
// most 60 a second, so 16.7 is the best it can show). Needs build/web (scripts/build-web).
import { servePage, startBrowser, openGame, waitFrames } from "../tests/web/browser.mjs";

const people = 30;
const lines = [
  { frame: 10, do: "click", ui: "Spawn Button" },
  { frame: 20, do: "click", ui: "Person Preview" },
  { frame: 26, do: "click", ui: "Spawn Mode Button" },  // Many: one person per tap
];
for (let i = 0; i < people; ++i) {
  const frame = 40 + i * 4, world = [-8 + (i % 15) * 1.1, 2 + Math.floor(i / 15) * 3];
  lines.push({ frame, do: "mouse", button: "down", world }, { frame: frame + 1, do: "mouse", button: "up", world });
}
lines.push({ frame: 40 + people * 4 + 4, do: "click", ui: "Spawn Button" });
const script = lines.map((l) => JSON.stringify(l)).join("\n") + "\n";

const site = await servePage({ "/bench/people30.jsonl": script });
const chromium = await startBrowser();
try {
  const { page } = await openGame(chromium.browser, site.origin + "/?script=/bench/people30.jsonl", { touch: false });
  await page.waitForFunction((n) => window.ragyard.dump().frame >= n, { timeout: 120000 }, 40 + people * 4 + 60);
  const count = await page.evaluate("window.ragyard.dump().people.length");
  if (count !== people) throw new Error(`the bench placed ${count} people, not ${people}`);
  await waitFrames(page, 30);
  const ms = await page.evaluate(() => new Promise((resolve) => {
    const start = window.ragyard.dump().frame, t0 = performance.now();
    setTimeout(() => resolve((performance.now() - t0) / (window.ragyard.dump().frame - start)), 4000);
  }));
  console.log(`web.people30.frame_ms ${ms.toFixed(2)}`);
} finally {
  await chromium.close();
  site.server.close();
}
