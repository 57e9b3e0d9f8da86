// Runs inside the game's module (emcc --pre-js), where the file system lives: the data folder
// is kept in the browser's IndexedDB. It is read in before the game starts, and copied out after
// every save the game writes (one copy at a time, one more queued, so a burst of saves ends with
// the last one stored). A browser that refuses storage (a private window, a full quota) leaves
// play going in memory; the page warns once.
Module.preRun = Module.preRun || [];
Module.preRun.push(function mountStorage() {
  const page = Module.ttPage;
  const storage = { usable: true, busy: false, again: false, copies: 0 };
  window.ttStorage = storage;
  const refuse = (error) => {
    storage.usable = false;
    page.storageRefused(error);
  };
  page.flushStorage = function () {
    if (!storage.usable) return;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    FS.syncfs(false, (error) => {
      storage.busy = false;
      if (error) return refuse(error);
      storage.copies += 1;
      if (storage.again) {
        storage.again = false;
        page.flushStorage();
      }
    });
  };
  FS.mkdir(page.dataDir);
  if (typeof indexedDB === "undefined") return refuse("no IndexedDB");
  try {
    FS.mount(IDBFS, {}, page.dataDir);
  } catch (e) {
    return refuse(e);
  }
  addRunDependency("tt-storage");
  FS.syncfs(true, (error) => {
    if (error) refuse(error);
    removeRunDependency("tt-storage");
  });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
});
