// Runs inside the game's module before main(): the data folder and the assets' place.
// The preferences and save slots live in /data, a folder kept in the browser's IndexedDB:
// its files are loaded before the game starts, and every change the game writes (a temporary
// file renamed over the old one, as on the desktop) is sent back by Module.persistFiles.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.RAGYARD_ASSETS = "/assets";
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("data-folder");
  FS.syncfs(true, function (err) {
    if (err) console.warn("Ragyard: the saved preferences could not be read from the browser's storage:", err);
    removeRunDependency("data-folder");
  });
  if (Module.scriptText !== undefined) FS.writeFile("/script.jsonl", Module.scriptText);
});

// One sync at a time; changes made while one runs go in the next.
(function () {
  var syncing = false, again = false;
  Module.persistFiles = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("Ragyard: could not keep the preferences in the browser's storage:", err);
      if (Module.onPersisted) Module.onPersisted(err);
      if (again) { again = false; Module.persistFiles(); }
    });
  };
})();

// The page's side of automation: the --dump JSON of the scene now, and files the game wrote.
Module.dump = function () {
  var text = UTF8ToString(Module._ragyard_dump());
  return text ? JSON.parse(text) : null;
};
Module.readFile = function (path) { return FS.readFile(path, { encoding: "utf8" }); };

// SDL opens its Web Audio context at start; browsers keep it silent until the player's first
// gesture (a tap, a click, a key). SDL 2.26 asks the toolchain for this helper, which
// Emscripten 3.1.6 does not have yet: the context resumes at the first gesture that counts.
function autoResumeAudioContext(ctx) {
  var events = ["touchend", "pointerup", "pointerdown", "mousedown", "keydown"];
  function resume() {
    if (ctx.state !== "suspended") return done();
    ctx.resume().then(function () { if (ctx.state === "running") done(); }, function () {});
  }
  function done() {
    events.forEach(function (e) { document.removeEventListener(e, resume, true); });
  }
  events.forEach(function (e) { document.addEventListener(e, resume, true); });
}
