// The data folder in the browser: SDL's preference path lives under /libsdl, an IndexedDB-backed folder.
// It is loaded before main (the save must be there when the game reads it) and copied back after every
// atomic write of the save or the preferences (WebStorage::Persist). Failures are logged and shown.
(function () {
  var ROOT = '/libsdl';
  var storage = {mounted: false, busy: false, again: false};

  function Report(what, error) {
    var quota = error && (error.name === 'QuotaExceededError' || /quota/i.test(String(error.message || error)));
    var text = quota ? 'The browser\u2019s storage for this site is full: your progress cannot be saved. ' +
                       'Free some space (or allow this site to store data) and play on.'
                     : 'Your progress ' + what + ' in this browser (' + (error && error.message || error) + ').';
    err('error: [WebStorage]: ' + what + ': ' + (error && error.message || error));
    if (typeof SudsfireShell !== 'undefined' && SudsfireShell.ShowToast) {
      SudsfireShell.ShowToast(text, 8);
    } else if (typeof document !== 'undefined') {
      var box = document.getElementById('sudsfire-storage-error');
      if (!box) {
        box = document.createElement('div');
        box.id = 'sudsfire-storage-error';
        box.setAttribute('role', 'status');
        box.style.cssText = 'position:fixed;left:8px;right:8px;bottom:8px;padding:10px;border-radius:10px;' +
                            'background:#fff;color:#142a45;font:15px sans-serif;text-align:center;z-index:10';
        document.body.appendChild(box);
      }
      box.textContent = text;
    }
  }

  storage.persist = function () {
    if (!storage.mounted) return;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    FS.syncfs(false, function (error) {
      storage.busy = false;
      if (error) Report('could not be saved', error);
      if (storage.again) {
        storage.again = false;
        storage.persist();
      }
    });
  };
  Module.sudsfireStorage = storage;

  function Mount() {
    if (typeof indexedDB === 'undefined') {
      Report('cannot be kept', new Error('this browser offers no IndexedDB'));
      return;
    }
    try {
      FS.mkdir(ROOT);
      FS.mount(IDBFS, {}, ROOT);
    } catch (e) {
      Report('cannot be kept', e);
      return;
    }
    addRunDependency('sudsfire-storage');
    FS.syncfs(true, function (error) {
      // After a failed load the folder stays in memory only: copying it back would overwrite the save that
      // is still in IndexedDB with an empty one.
      if (error) Report('could not be loaded', error);
      else storage.mounted = true;
      removeRunDependency('sudsfire-storage');
    });
  }

  if (!Module.preRun) Module.preRun = [];
  else if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(Mount);
})();
