// The game in a real browser: Debian's Chromium, headless, on the page scripts/web serves.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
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
const chest = (p) => [(p.head[0] + p.hips[0]) / 2, (p.head[1] + p.hips[1]) / 2];

// Opens the game at `query` for `body({page, cdp})`; a failure shows the page's console.
async function withGame(query, options, body) {
  const game = await openGame(chromium.browser, site.origin + "/" + query, options);
  try {
    await body(game);
  } catch (e) {
    e.message += "\n--- the page's console ---\n" + game.logs.slice(-40).join("\n");
    throw e;
  } finally {
    await game.page.close();
  }
}

// One person from the spawn panel, placed by a finger at a world point; the panel closes again.
async function placePerson(cdp, page, world) {
  await tap(cdp, page, await uiCentre(page, "Spawn Button"));
  await tap(cdp, page, await uiCentre(page, "Person Preview"));
  await tap(cdp, page, worldToPage(await dump(page), world));
  await tap(cdp, page, await uiCentre(page, "Spawn Button"));
}

test("the page loads and the first scene's crates come to rest", () =>
  withGame("", {}, async ({ page }) => {
    await waitFrames(page, 150);
    const d = await dump(page);
    assert.equal(crates(d).length, 3, JSON.stringify(d.objects.map((o) => o.name)));
    for (const c of crates(d)) assert.ok(speed(c.velocity) < 0.05, `a crate still moves: ${JSON.stringify(c)}`);
    assert.ok(d.ui.some((u) => u.name === "Spawn Button"));
    await shoot(page, "first-scene.png");
  }));

test("at a device pixel ratio of 2 the canvas has every pixel and a tap lands where it is meant", () =>
  withGame("", { scale: 2 }, async ({ page, cdp }) => {
    const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(size, [2560, 1440]);
    await waitFrames(page, 20);
    // The dump's screen pixels are the device's: a page point is half of one.
    const [x, y] = await uiCentre(page, "Spawn Button");
    await tap(cdp, page, [x / 2, y / 2]);
    await waitFrames(page, 10);
    assert.ok((await dump(page)).ui.some((u) => u.name === "Person Preview"), "the tap opened the spawn panel");
  }));

test("the sound starts at the player's first touch, as browsers ask", () =>
  withGame("", {}, async ({ page, cdp }) => {
    // Headless Chromium lets a page start sound unasked; a phone's browser holds it
    // suspended as this does, until a gesture.
    await page.evaluate("window.Module.SDL2.audioContext.suspend()");
    await waitFrames(page, 5);
    assert.equal(await page.evaluate("window.Module.SDL2.audioContext.state"), "suspended");
    await tap(cdp, page, [640, 200]);
    await page.waitForFunction("window.Module.SDL2.audioContext.state === 'running'", { timeout: 5000 });
  }));

test("a script from the page's own site drives the game and the dump follows it", () =>
  withGame("?script=/fixtures/spawn_person.jsonl", { touch: false }, async ({ page }) => {
    await page.waitForFunction("window.ragyard.dump().frame >= 90", { timeout: 60000 });
    const d = await dump(page);
    assert.equal(d.people.length, 1, JSON.stringify(d.people));
    assert.equal(d.people[0].alive, true);
  }));

test("without WebGL 2 the page says so and loads nothing more", async () => {
  const page = await chromium.browser.newPage();
  try {
    // A browser without WebGL 2: its canvases give no such context.
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    });
    await page.goto(site.origin + "/");
    await page.waitForFunction("window.ragyard && window.ragyard.error", { timeout: 20000 });
    assert.match(await page.$eval("#status", (e) => e.textContent), /WebGL 2 is missing/);
    assert.equal(await page.evaluate("typeof window.Module"), "undefined", "the game's files were not asked for");
  } finally {
    await page.close();
  }
});

test("the page's fullscreen button takes the whole screen", () =>
  withGame("", {}, async ({ page }) => {
    await page.click("#fullscreen");
    await page.waitForFunction("document.fullscreenElement !== null", { timeout: 5000 });
  }));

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

test("with a finger: place a person from the spawn panel, drag it and fling it", () =>
  withGame("", {}, async ({ page, cdp }) => {
    await waitFrames(page, 30);
    await placePerson(cdp, page, [1.5, 3]);
    await waitFrames(page, 90);
    let d = await dump(page);
    assert.equal(d.people.length, 1, "one tap places one person");
    const before = d.people[0];

    // One finger on the chest, up and then hard to the right, and let go.
    const [x, y] = worldToPage(d, chest(before));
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
  }));

test("the options persist across a reload", () =>
  withGame("", {}, async ({ page, cdp }) => {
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
  }));

test("two fingers lift two people at once, and a pinch zooms the view", () =>
  withGame("", {}, async ({ page, cdp }) => {
    await waitFrames(page, 20);
    await placePerson(cdp, page, [-1.5, 3]);
    await placePerson(cdp, page, [2.5, 3]);
    await waitFrames(page, 90);
    let d = await dump(page);
    assert.equal(d.people.length, 2);
    const fingers = d.people.map((p, i) => {
      const [x, y] = worldToPage(d, chest(p));
      return { id: i + 1, x, y };
    });
    await drag(cdp, page, fingers, [[0, -8], [0, -8]], 15, { lift: false });
    d = await dump(page);
    for (const p of d.people) assert.equal(p.grabbedByTool, true, `each finger holds one person: ${JSON.stringify(p)}`);
    await touch(cdp, "touchEnd", []);
    await waitFrames(page, 120);

    // Two fingers on empty sky, spread apart: the view zooms in (a smaller half-height).
    const zoomBefore = (await dump(page)).camera.halfHeight;
    await drag(cdp, page, [{ id: 1, x: 560, y: 200 }, { id: 2, x: 720, y: 200 }], [[-10, 0], [10, 0]], 15);
    await waitFrames(page, 10);
    const zoomAfter = (await dump(page)).camera.halfHeight;
    assert.ok(zoomAfter < zoomBefore * 0.9, `spreading the fingers zooms in: ${zoomBefore} -> ${zoomAfter}`);
  }));

test("a save slot survives a reload and loads back", () =>
  withGame("", {}, async ({ page, cdp }) => {
    await waitFrames(page, 20);
    await placePerson(cdp, page, [0.5, 3]);
    await waitFrames(page, 30);
    await tap(cdp, page, await uiCentre(page, "Save Button"));
    await tap(cdp, page, await uiCentre(page, "Save Slot 2 Button"));
    await waitFrames(page, 10);
    await new Promise((r) => setTimeout(r, 500));  // the browser's storage takes the write
    await page.reload();
    await page.waitForFunction("window.ragyard && window.ragyard.ready", { timeout: 60000 });
    await waitFrames(page, 20);
    assert.equal((await dump(page)).people.length, 0, "a fresh scene after the reload");
    await tap(cdp, page, await uiCentre(page, "Save Button"));
    await tap(cdp, page, await uiCentre(page, "Load Slot 2 Button"));
    await waitFrames(page, 20);
    assert.equal((await dump(page)).people.length, 1, "the saved person is back");
    await shoot(page, "loaded-slot.png");
  }));

// The project's own suggestion box server on another origin (another port), filled with two
// ideas, letting the page at `allowOrigin` read its answers.
async function startBox(allowOrigin) {
  const bin = process.env.RAGYARD_SUGGESTION_SERVER;
  const dir = await mkdtemp(path.join(tmpdir(), "ragyard-web-box-"));
  const db = path.join(dir, "box.db");
  execFileSync(bin, ["--sqlite", db, "--fill", "2"], { stdio: "ignore" });
  const child = spawn(bin, ["--plain", "--listen", "127.0.0.1:0", "--rate", "0", "--sqlite", db,
    "--allow-origin", allowOrigin], { stdio: ["ignore", "pipe", "pipe"] });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error("the suggestion server did not start: " + out)), 10000);
    const read = (chunk) => {
      out += chunk;
      const m = out.match(/serving (http:\/\/[^ ]+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", () => reject(new Error("the suggestion server ended: " + out)));
  });
  return {
    url,
    // The ideas as the server lists them: [{id, title, score}], best first.
    async ideas() {
      const text = await (await fetch(url + "suggestion_box.php")).text();
      const f = text.split("<br>").slice(2);
      const out = [];
      for (let i = 0; i + 3 < f.length; i += 4) out.push({ id: f[i], title: f[i + 1], score: Number(f[i + 3]) });
      return out;
    },
    async stop() {
      child.removeAllListeners("exit");
      child.kill();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

test("the suggestion panel lists and votes through the browser's fetch on the project's server, across origins", async () => {
  // The page as deployed with a suggestion box (settings.js is what the build writes).
  const settings = {};
  const deployed = await servePage(settings);
  const boxes = [];
  const openPanel = async (box) => {
    settings["/settings.js"] = `window.ragyardSettings = { suggestionsUrl: "${box.url}" };`;
    const game = await openGame(chromium.browser, deployed.origin + "/");
    await waitFrames(game.page, 20);
    await tap(game.cdp, game.page, await uiCentre(game.page, "Suggest Button"));
    await game.page.waitForFunction("(s => s.error !== null || s.rows > 0)(window.ragyard.dump().suggestions)",
      { timeout: 20000, polling: 100 });
    return game;
  };
  try {
    // A server that lets another page read it: the browser keeps its answers from this one.
    boxes.push(await startBox("https://elsewhere.example"));
    let { page, cdp } = await openPanel(boxes[0]);
    assert.match((await dump(page)).suggestions.error, /Could not reach the server/);
    await page.close();

    const box = await startBox(deployed.origin);
    boxes.push(box);
    const before = await box.ideas();
    assert.equal(before.length, 2);
    ({ page, cdp } = await openPanel(box));
    const listed = (await dump(page)).suggestions;
    assert.equal(listed.error, null);
    assert.equal(listed.ideas, 2);
    await tap(cdp, page, await uiCentre(page, "Upvote Button"));  // the best idea's, first in the list
    await waitFrames(page, 30);
    const after = await box.ideas();
    const voted = after.find((i) => i.id === before[0].id);
    assert.equal(voted.score, before[0].score + 1, JSON.stringify({ before, after }));
    await shoot(page, "suggestions.png");
    await page.close();
  } finally {
    deployed.server.close();
    for (const b of boxes) await b.stop();
  }
});

test("the toolbar offers the suggestion box only while the browser is online", () =>
  withGame("", {}, async ({ page, cdp }) => {
    // The toolbar asks when it is built, as on the desktop: the restart button builds it again.
    const showsButton = async () => (await dump(page)).ui.some((u) => u.name === "Suggest Button");
    await waitFrames(page, 10);
    assert.equal(await showsButton(), true);
    await page.setOfflineMode(true);
    await new Promise((r) => setTimeout(r, 1100));  // the check looks again after a second
    await tap(cdp, page, await uiCentre(page, "Restart Button"));
    await waitFrames(page, 10);
    assert.equal(await showsButton(), false, "offline: no suggestion button");
    await page.setOfflineMode(false);
    await new Promise((r) => setTimeout(r, 1100));
    await tap(cdp, page, await uiCentre(page, "Restart Button"));
    await waitFrames(page, 10);
    assert.equal(await showsButton(), true, "online again: the button is back");
  }));
