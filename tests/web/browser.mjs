// What the browser tests share: the page served on loopback, Debian's Chromium started
// headless on it, touches through the DevTools protocol, and the game's dump.
import { createServer } from "node:http";
import { readFile, stat, mkdtemp, rm } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";

const here = path.dirname(new URL(import.meta.url).pathname);
export const sourceDir = path.resolve(here, "../..");
export const pageDir = process.env.RAGYARD_WEB_DIR || path.join(sourceDir, "build/web");
const modules = process.env.RAGYARD_WEB_TEST_MODULES || path.join(sourceDir, "build/web-test/node_modules");
const require = createRequire(path.join(modules, "index.js"));
const puppeteer = require("puppeteer-core");

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".json": "application/json", ".jsonl": "text/plain" };

// The page's files at /, this folder's fixtures at /fixtures/ (the same origin, as ?script=
// asks) and `extra` files by path ({"/bench/x.jsonl": text}). Anything else, or a path that
// climbs out, is a 404.
export async function servePage(extra = {}) {
  const roots = [["/fixtures/", path.join(here, "fixtures")], ["/", pageDir]];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (Object.hasOwn(extra, url.pathname)) {
      res.writeHead(200, { "Content-Type": "text/plain" });
      res.end(extra[url.pathname]);
      return;
    }
    for (const [prefix, root] of roots) {
      if (!url.pathname.startsWith(prefix)) continue;
      let file = path.join(root, decodeURIComponent(url.pathname.slice(prefix.length)) || "index.html");
      if (!file.startsWith(root)) break;
      try {
        if ((await stat(file)).isDirectory()) file = path.join(file, "index.html");
        const body = await readFile(file);
        res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
        res.end(body);
        return;
      } catch {
        break;
      }
    }
    res.writeHead(404);
    res.end("not found");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

function findChromium() {
  if (process.env.RAGYARD_CHROMIUM) return process.env.RAGYARD_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (scripts/setup installs it; RAGYARD_CHROMIUM names another)");
  }
}

// Headless Chromium on its own empty profile; WebGL 2 through its software renderer.
export async function startBrowser() {
  const profile = await mkdtemp(path.join(tmpdir(), "ragyard-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root has no sandbox
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true,
    userDataDir: profile, protocolTimeout: 120000 });
  return { browser, close: async () => { await browser.close(); await rm(profile, { recursive: true, force: true }); } };
}

// A touch screen of 1280x720 CSS pixels at a device pixel ratio of 1: screen pixels in the
// dump are page pixels.
export async function openGame(browser, url, { touch = true, width = 1280, height = 720, scale = 1 } = {}) {
  const page = await browser.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("page error: " + e.message));
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch, isMobile: false });
  const cdp = await page.createCDPSession();
  if (touch) await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await page.goto(url);
  await page.waitForFunction("window.ragyard && (window.ragyard.ready || window.ragyard.error)", { timeout: 60000 });
  const error = await page.evaluate("window.ragyard.error");
  if (error) throw new Error(`the page did not start: ${error}\n${logs.join("\n")}`);
  return { page, cdp, logs };
}

export const dump = (page) => page.evaluate("window.ragyard.dump()");

// Waits for `frames` of the game's frames (from the dump's frame counter).
export async function waitFrames(page, frames) {
  const start = (await dump(page)).frame;
  await page.waitForFunction((n) => window.ragyard.dump().frame >= n, { timeout: 60000, polling: 50 }, start + frames);
}

// The centre of a UI element the dump lists, in page pixels.
export async function uiCentre(page, name) {
  const element = (await dump(page)).ui.find((u) => u.name === name);
  if (!element) throw new Error(`no UI element named "${name}" is showing`);
  const [x, y, w, h] = element.rect;
  return [x + w / 2, y + h / 2];
}

// A world point in page pixels, through the main camera of the dump (as the game's
// "world" script points).
export function worldToPage(d, [wx, wy], width = 1280, height = 720) {
  const half = d.camera.halfHeight, halfWidth = (half * width) / height;
  return [((wx - d.camera.x + halfWidth) / (2 * halfWidth)) * width,
    (1 - (wy - d.camera.y + half) / (2 * half)) * height];
}

// Real touches (Input.dispatchTouchEvent): each finger {id, x, y}.
export const touch = (cdp, type, fingers) => cdp.send("Input.dispatchTouchEvent", {
  type, touchPoints: type === "touchEnd" ? [] : fingers.map((f) => ({ x: f.x, y: f.y, id: f.id })) });

export async function tap(cdp, page, [x, y]) {
  await touch(cdp, "touchStart", [{ id: 1, x, y }]);
  await waitFrames(page, 3);
  await touch(cdp, "touchEnd", []);
  await waitFrames(page, 3);
}

// Drags fingers from their start points along per-frame steps, `frames` times, then lifts them.
export async function drag(cdp, page, fingers, step, frames, { lift = true } = {}) {
  const at = fingers.map((f) => ({ ...f }));
  await touch(cdp, "touchStart", at);
  await waitFrames(page, 3);
  for (let i = 0; i < frames; ++i) {
    at.forEach((f, k) => { f.x += step[k][0]; f.y += step[k][1]; });
    await touch(cdp, "touchMove", at);
    await waitFrames(page, 1);
  }
  if (lift) await touch(cdp, "touchEnd", []);
  return at;
}

export function pageBuilt() {
  return existsSync(path.join(pageDir, "ragyard.wasm"));
}
