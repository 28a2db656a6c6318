// Runs before the game's main: the save folder on IndexedDB, ICU's data, the command line.
// Shared by the page and by anything else that loads brinewake.js.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var SAVE_DIR = '/save';
  Module.preRun = (Module.preRun || []).concat([function () {
    ENV.ICU_DATA = '/icu';
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    // The game starts only once the saves of an earlier visit are back in the folder.
    addRunDependency('brinewake-saves');
    FS.syncfs(true, function (err) {
      if (err) console.error('brinewake: the saves could not be read from IndexedDB:', err);
      // What came back from IndexedDB, before the game touches it (the page test reads it).
      Module.restoredSaves = {};
      FS.readdir(SAVE_DIR).forEach(function (name) {
        var path = SAVE_DIR + '/' + name;
        if (FS.isFile(FS.stat(path).mode)) Module.restoredSaves[name] = FS.readFile(path);
      });
      removeRunDependency('brinewake-saves');
    });
  }]);
  if (!Module.arguments) Module.arguments = [];
  if (Module.arguments.indexOf('--data-dir') < 0) Module.arguments.push('--data-dir', SAVE_DIR);

  // The game calls this after each file it has saved. Writes to IndexedDB one sync at a time;
  // a save that lands during a sync is written by one more sync right after it.
  var syncing = false, again = false;
  Module.savesPending = function () { return syncing || again; };
  Module.brinewakeSaved = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('brinewake: a save could not be written to IndexedDB:', err);
      else if (Module.onSaved) Module.onSaved();
      if (again) { again = false; Module.brinewakeSaved(); }
    });
  };
})();
