// The page around the game: checks that the browser can run it, shows the loading bar,
// passes automation (?script=URL) on, and gives tests window.ragyard.
(function () {
  "use strict";
  var cover = document.getElementById("cover");
  var fill = document.getElementById("fill");
  var statusLine = document.getElementById("status");
  var fullscreenButton = document.getElementById("fullscreen");

  function fail(message) {
    cover.hidden = false;
    cover.classList.add("failed");
    statusLine.textContent = message;
    window.ragyard.error = message;
  }

  // What tests and the console can call once the game runs.
  window.ragyard = {
    ready: false,
    ended: null,
    error: null,
    dump: function () { return window.ragyard.ready ? Module.dump() : null; },
    readFile: function (path) { return Module.readFile(path); },
  };

  function hasWebGL2() {
    try {
      return !!document.createElement("canvas").getContext("webgl2");
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== "object") {
    fail("This browser cannot run Ragyard: it has no WebAssembly. Try a current Chrome, Firefox or Safari.");
    return;
  }
  if (!hasWebGL2()) {
    fail("This browser cannot draw Ragyard: WebGL 2 is missing or turned off. " +
         "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration in its settings.");
    return;
  }

  // Fingers on a touch screen are the game's touches (its --touch path); a mouse stays a mouse.
  var touch = window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  var args = touch ? ["--touch"] : [];
  // The deployment's suggestion box (settings.js, from the build), never one from the address.
  var settings = window.ragyardSettings || {};
  if (settings.suggestionsUrl) args.push("--suggestions-url", settings.suggestionsUrl);

  var canvas = document.getElementById("canvas");
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // "Downloading data... (received/total)" while the files arrive.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])) + "%";
      if (text) statusLine.textContent = text.replace(/\s*\(.*\)$/, "…");
    },
    gameStarted: function () {
      fill.style.width = "100%";
      cover.hidden = true;
      fullscreenButton.hidden = !document.fullscreenEnabled;
      window.ragyard.ready = true;
      window.ragyard.startedAt = performance.now();
      canvas.focus();
    },
    gameEnded: function (code) {
      window.ragyard.ready = false;
      window.ragyard.ended = code;
      fail(code === 0 ? "The game has ended. Reload the page to play again." :
           "The game stopped with an error (" + code + "); the browser's console says more.");
    },
    onAbort: function (what) { fail("The game stopped: " + what); },
  };
  window.addEventListener("error", function (e) {
    if (!window.ragyard.ready) fail("The game could not start: " + e.message);
  });

  // Fullscreen from the page's own button (browsers allow it only in answer to a press), and
  // landscape where the device lets a page ask for it.
  fullscreenButton.addEventListener("click", function () {
    var going = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    Promise.resolve(going).then(function () {
      if (document.fullscreenElement && screen.orientation && screen.orientation.lock)
        return screen.orientation.lock("landscape");
    }).catch(function () {});
  });
  // Changes not yet in the browser's storage go there when the page is hidden or closed.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && Module.persistFiles) Module.persistFiles();
  });

  function start() {
    var s = document.createElement("script");
    s.src = "ragyard.js";
    s.onerror = function () { fail("The game's files could not be loaded. Check the connection and reload."); };
    document.body.appendChild(s);
  }

  // ?script=URL: the same lines as --script FILE, read from this page's own site only.
  var scriptParam = new URLSearchParams(location.search).get("script");
  if (scriptParam === null) {
    start();
    return;
  }
  var scriptUrl;
  try {
    scriptUrl = new URL(scriptParam, location.href);
  } catch (e) {
    fail("?script= is not a web address: " + scriptParam);
    return;
  }
  if (scriptUrl.origin !== location.origin) {
    fail("?script= must be on this site (" + location.origin + "), not " + scriptUrl.origin);
    return;
  }
  fetch(scriptUrl.href, { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw new Error(response.status + " " + response.statusText);
    return response.text();
  }).then(function (text) {
    Module.scriptText = text;
    Module.arguments.push("--script", "/script.jsonl");
    start();
  }).catch(function (e) {
    fail("The script " + scriptUrl.pathname + " could not be read: " + e.message);
  });
})();
