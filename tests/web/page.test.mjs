// The game in a real browser: Debian's Chromium, headless, on the page scripts/web serves.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { servePage, startBrowser, openGame, dump, waitFrames, uiCentre, worldToPage, touch, tap, drag }
  from "./browser.mjs";

const shots = process.env.RAGYARD_WEB_SHOTS || "";
let site, chromium;
before(async () => {
  site = await servePage();
  chromium = await startBrowser();
});
after(async () => {
  await chromium?.close();
  site?.server.close();
});

async function shoot(page, name) {
  if (!shots) return;
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name) });
}

const speed = (v) => Math.hypot(v[0], v[1]);
const crates = (d) => d.objects.filter((o) => o.name === "Crate");

test("the page loads and the first scene's crates come to rest", async () => {
  const { page, logs } = await openGame(chromium.browser, site.origin + "/");
  try {
    await waitFrames(page, 150);
    const d = await dump(page);
    assert.equal(crates(d).length, 3, JSON.stringify(d.objects.map((o) => o.name)));
    for (const c of crates(d)) assert.ok(speed(c.velocity) < 0.05, `a crate still moves: ${JSON.stringify(c)}`);
    // The canvas fills the page at the device's pixel ratio, and the interface is there.
    assert.ok(d.ui.some((u) => u.name === "Spawn Button"));
    await shoot(page, "first-scene.png");
  } catch (e) {
    e.message += "\n" + logs.join("\n");
    throw e;
  } finally {
    await page.close();
  }
});

test("a script from the page's own site drives the game and the dump follows it", async () => {
  const { page } = await openGame(chromium.browser, site.origin + "/?script=/fixtures/spawn_person.jsonl",
    { touch: false });
  try {
    await page.waitForFunction("window.ragyard.dump().frame >= 90", { timeout: 60000 });
    const d = await dump(page);
    assert.equal(d.people.length, 1, JSON.stringify(d.people));
    assert.equal(d.people[0].alive, true);
  } finally {
    await page.close();
  }
});

test("a script from another site is refused with a message", async () => {
  const page = await chromium.browser.newPage();
  try {
    await page.goto(site.origin + "/?script=https://example.invalid/evil.jsonl");
    await page.waitForFunction("window.ragyard && window.ragyard.error", { timeout: 20000 });
    const error = await page.evaluate("window.ragyard.error");
    assert.match(error, /must be on this site/);
    assert.equal(await page.evaluate("typeof window.Module._main"), "undefined");  // the game never loaded
  } finally {
    await page.close();
  }
});

test("with a finger: place a person from the spawn panel, drag it and fling it", async () => {
  const { page, cdp } = await openGame(chromium.browser, site.origin + "/");
  try {
    await waitFrames(page, 30);
    await tap(cdp, page, await uiCentre(page, "Spawn Button"));
    await tap(cdp, page, await uiCentre(page, "Person Preview"));
    let d = await dump(page);
    await tap(cdp, page, worldToPage(d, [1.5, 3]));
    await tap(cdp, page, await uiCentre(page, "Spawn Button"));  // closes the panel: the grab tool again
    await waitFrames(page, 90);
    d = await dump(page);
    assert.equal(d.people.length, 1, "one tap places one person");
    const before = d.people[0];

    // One finger on the chest, up and then hard to the right, and let go.
    const [x, y] = worldToPage(d, [(before.head[0] + before.hips[0]) / 2, (before.head[1] + before.hips[1]) / 2]);
    const at = await drag(cdp, page, [{ id: 1, x, y }], [[0, -8]], 15, { lift: false });
    d = await dump(page);
    assert.equal(d.people[0].grabbedByTool, true, "the finger holds the person");
    assert.ok(d.people[0].hips[1] > before.hips[1] + 0.5, "the person is lifted");
    await drag(cdp, page, at, [[40, 0]], 4);
    await waitFrames(page, 2);
    d = await dump(page);
    assert.equal(d.people[0].grabbedByTool, false, "let go");
    await waitFrames(page, 40);
    const flung = (await dump(page)).people[0];
    assert.ok(flung.hips[0] > before.hips[0] + 1, `flung to the right: ${before.hips} -> ${flung.hips}`);
    await shoot(page, "flung-person.png");
  } finally {
    await page.close();
  }
});

test("the options persist across a reload", async () => {
  const { page, cdp } = await openGame(chromium.browser, site.origin + "/");
  try {
    await waitFrames(page, 20);
    const before = (await dump(page)).options;
    await tap(cdp, page, await uiCentre(page, "Options Button"));
    const toggles = (await dump(page)).ui.filter((u) => u.name.endsWith(" Toggle"));
    assert.ok(toggles.length > 0, "the options panel shows its toggles");
    await tap(cdp, page, await uiCentre(page, toggles[0].name));
    await tap(cdp, page, await uiCentre(page, "Options Button"));  // closing saves them
    const changed = (await dump(page)).options;
    const keys = Object.keys(changed).filter((k) => changed[k] !== before[k]);
    assert.equal(keys.length, 1, `one option changed: ${keys}`);
    // The write reaches the browser's storage before the page goes.
    await page.waitForFunction("window.Module.persistFiles && true");
    await new Promise((r) => setTimeout(r, 500));
    await page.reload();
    await page.waitForFunction("window.ragyard && window.ragyard.ready", { timeout: 60000 });
    await waitFrames(page, 5);
    const after = (await dump(page)).options;
    assert.equal(after[keys[0]], changed[keys[0]], `${keys[0]} came back after the reload`);
  } finally {
    await page.close();
  }
});
