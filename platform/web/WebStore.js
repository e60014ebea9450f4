// The settings store's page half, linked into mirvane.js ahead of the program (--pre-js):
// IndexedDB behind a mirror in memory, which WebStore.cpp reads and writes synchronously.
//
// - The mirror is read from the database before main runs (a run dependency of the
//   program), so that the game's first Get sees the player's record.
// - A write changes the mirror at once and joins a queue. The queue goes to the database in
//   order, in one readwrite transaction at a time (the writes of one frame together), which
//   reads each stored value and writes the new one: a counter is added to what the database
//   holds then, a value that only grows keeps the larger. IndexedDB runs readwrite
//   transactions on a store one after another across every tab of the site, so two tabs
//   never lose each other's counts. localStorage cannot do this: a tab's copy of another
//   tab's write may come late, even under a lock.
// - Each transaction also counts up a sequence number in the database. The values it
//   committed go to the other tabs on a BroadcastChannel with that number, and a tab takes
//   a value only when it is newer than what it has of that key: the news of two tabs can
//   cross on the way.
// - The first time the database is made (its upgrade, which the browser runs in one tab
//   while any other opening waits), the store kept in localStorage by earlier versions
//   ("mirvane.<key>" = decimal) is copied in, under the same keys. Those entries stay as they
//   were, and are never read again.
// - Every value read, from the database, the old store or another tab, is one key of
//   letters, digits and underscores with one 32-bit integer (in plain decimal in the old
//   store); anything else is left out with one console line naming the key. A stored value
//   that is not one counts as missing when it is added to or raised.
// - When the browser refuses (no IndexedDB, storage switched off, the quota full), the
//   writes stay in the mirror and the queue, saving() is false, and the queue is tried again
//   once a second (tick, from the frame loop).
(function () {
  'use strict';
  var NAME = 'mirvane';
  var VERSION = 1;
  var VALUES = 'values';
  var META = 'meta';
  var SEQUENCE = 'sequence';
  var OLD_PREFIX = 'mirvane.';
  var CHANNEL = 'mirvane-store';
  // A database that does not answer by then is given up for the start: the game plays on
  // what it has, and takes the stored values if they come later.
  var OPEN_TIMEOUT_MS = 5000;
  var RETRY_MS = 1000;
  var MIN = -2147483648;
  var MAX = 2147483647;
  var KEY = /^[0-9A-Za-z_]{1,128}$/;
  var DECIMAL = /^-?[0-9]{1,10}$/;
  // The operations of WebStore.cpp.
  var SET = 0;
  var ADD = 1;
  var RAISE = 2;

  var db = null;
  var opening = false;
  var loaded = false;          // the database's values are in the mirror
  var committed = new Map();   // key -> what the database held at the latest news of it
  var sequenceOf = new Map();  // key -> the sequence number of that news
  var baseSequence = 0;        // the database's sequence number when it was read
  var mirror = new Map();      // what the game reads: `committed` with the queue applied
  var queue = [];              // writes not committed yet, in order: [operation, key, value]
  var inFlight = 0;            // how many of them the running transaction carries
  var flightSequence = 0;      // its sequence number, once it has read it
  var scheduled = false;
  var saving = false;
  var lastTry = -Infinity;
  var early = [];              // news that came before the database was read
  var channel = null;

  function isInt32(v) {
    return typeof v === 'number' && Number.isInteger(v) && v >= MIN && v <= MAX;
  }

  function ignore(key, where, why) {
    console.warn('mirvane: ' + where + ': ' + JSON.stringify(String(key)) + ' ' + why +
                 '; it is left out');
  }

  // The value when `key` and `value` are one of the game's, else undefined (said once).
  function checked(key, value, where) {
    if (typeof key !== 'string' || !KEY.test(key)) {
      ignore(key, where, 'is not a key of the game');
      return undefined;
    }
    if (!isInt32(value)) {
      ignore(key, where, 'does not hold one 32-bit integer');
      return undefined;
    }
    return value | 0;
  }

  function parseDecimal(text) {
    if (typeof text !== 'string' || !DECIMAL.test(text)) return undefined;
    var v = Number(text);
    return isInt32(v) ? v | 0 : undefined;
  }

  // What `operation` makes of `stored` (undefined: missing).
  function apply(operation, stored, value) {
    if (operation === SET) return value;
    if (operation === ADD)
      return Math.min(MAX, Math.max(MIN, (stored === undefined ? 0 : stored) + value));
    return stored !== undefined && stored >= value ? stored : value;
  }

  function remirror(key) {
    var v = committed.get(key);
    // News newer than the running transaction was written after it, over what it wrote.
    var newer = inFlight && flightSequence && sequenceOf.get(key) > flightSequence;
    for (var i = newer ? inFlight : 0; i < queue.length; ++i)
      if (queue[i][1] === key) v = apply(queue[i][0], v, queue[i][2]);
    if (v === undefined) mirror.delete(key);
    else mirror.set(key, v);
  }

  function refused(e) {
    if (saving)
      console.warn('mirvane: the browser did not store the game\'s values (' +
                   (e && e.name ? e.name : 'refused') + '); they are kept and tried again');
    saving = false;
  }

  // News of committed values: from this tab's own transactions, or another tab's.
  function take(sequence, values, where) {
    for (var i = 0; i < values.length; ++i) {
      var pair = values[i];
      if (!Array.isArray(pair) || pair.length !== 2) {
        console.warn('mirvane: ' + where + ': an entry that is not a key and a value is left out');
        continue;
      }
      var v = checked(pair[0], pair[1], where);
      if (v === undefined) continue;
      var known = sequenceOf.has(pair[0]) ? sequenceOf.get(pair[0]) : baseSequence;
      if (sequence <= known) continue;
      committed.set(pair[0], v);
      sequenceOf.set(pair[0], sequence);
      remirror(pair[0]);
    }
  }

  function onNews(event) {
    var m = event.data;
    if (!m || typeof m !== 'object' || !Number.isSafeInteger(m.sequence) ||
        !Array.isArray(m.values)) {
      console.warn('mirvane: a message on the store\'s channel is not the store\'s; it is left out');
      return;
    }
    if (!loaded) {
      if (early.length < 1000) early.push(m);
    } else take(m.sequence, m.values, 'another tab');
  }

  function schedule() {
    if (scheduled || inFlight || !db || !saving || !queue.length) return;
    scheduled = true;
    // After the frame that wrote: its writes go in one transaction.
    Promise.resolve().then(commit);
  }

  function commit() {
    scheduled = false;
    if (inFlight || !db || !queue.length) return;
    lastTry = performance.now();
    var tx;
    try {
      tx = db.transaction([VALUES, META], 'readwrite');
    } catch (e) {
      refused(e);
      return;
    }
    var count = queue.length;
    inFlight = count;
    var byKey = new Map();
    for (var i = 0; i < count; ++i) {
      var w = queue[i];
      if (!byKey.has(w[1])) byKey.set(w[1], []);
      byKey.get(w[1]).push(w);
    }
    var results = [];
    var sequence = 0;
    var thrown = null;
    var values = tx.objectStore(VALUES);
    var meta = tx.objectStore(META);
    // A write refused at once (a full quota can be) ends the whole transaction: none of it
    // is kept, and all of it is tried again.
    function put(store, value, key) {
      try {
        store.put(value, key);
      } catch (e) {
        thrown = e;
        try { tx.abort(); } catch (ignored) { /* already over */ }
      }
    }
    meta.get(SEQUENCE).onsuccess = function (e) {
      var s = e.target.result;
      sequence = (Number.isSafeInteger(s) && s >= 0 ? s : 0) + 1;
      flightSequence = sequence;
      put(meta, sequence, SEQUENCE);
    };
    byKey.forEach(function (writes, key) {
      values.get(key).onsuccess = function (e) {
        var stored = isInt32(e.target.result) ? e.target.result | 0 : undefined;
        var v = stored;
        for (var j = 0; j < writes.length; ++j) v = apply(writes[j][0], v, writes[j][2]);
        results.push([key, v]);
        put(values, v, key);
      };
    });
    tx.oncomplete = function () {
      queue.splice(0, count);
      inFlight = 0;
      flightSequence = 0;
      saving = true;
      take(sequence, results, 'this tab');
      // Also where newer news came first: the writes it holds have left the queue.
      for (var k = 0; k < results.length; ++k) remirror(results[k][0]);
      if (channel) {
        try {
          channel.postMessage({ sequence: sequence, values: results });
        } catch (e) { /* the other tabs read the database when they open */ }
      }
      schedule();
    };
    tx.onabort = function () {
      inFlight = 0;
      flightSequence = 0;
      refused(thrown || tx.error);
    };
  }

  // The first opening of the database: its stores, and the old store from localStorage.
  function takeOver(tx) {
    var values = tx.objectStore(VALUES);
    var storage;
    var length;
    try {
      storage = window.localStorage;
      length = storage.length;
    } catch (e) {
      console.warn('mirvane: the values kept before could not be read (' + e.name + ')');
      return;
    }
    var taken = 0;
    for (var i = 0; i < length; ++i) {
      var name = storage.key(i);
      if (name === null || name.indexOf(OLD_PREFIX) !== 0) continue;
      var key = name.substring(OLD_PREFIX.length);
      var where = 'the values kept before';
      if (!KEY.test(key)) {
        ignore(key, where, 'is not a key of the game');
        continue;
      }
      var v = parseDecimal(storage.getItem(name));
      if (v === undefined) {
        ignore(key, where, 'does not hold one 32-bit integer in decimal');
        continue;
      }
      values.put(v, key);
      ++taken;
    }
    if (taken) console.log('mirvane: took over ' + taken + ' values kept before');
  }

  // Reads the whole database into the mirror, in one transaction; then `done`.
  function readAll(database, done) {
    var tx = database.transaction([VALUES, META], 'readonly');
    var keys = tx.objectStore(VALUES).getAllKeys();
    var all = tx.objectStore(VALUES).getAll();
    var sequence = tx.objectStore(META).get(SEQUENCE);
    tx.oncomplete = function () {
      var s = sequence.result;
      baseSequence = Number.isSafeInteger(s) && s >= 0 ? s : 0;
      committed.clear();
      sequenceOf.clear();
      for (var i = 0; i < keys.result.length; ++i) {
        var v = checked(keys.result[i], all.result[i], 'the store');
        if (v !== undefined) committed.set(keys.result[i], v);
      }
      mirror.clear();
      committed.forEach(function (v, key) { mirror.set(key, v); });
      for (var j = 0; j < queue.length; ++j) remirror(queue[j][1]);
      loaded = true;
      var news = early;
      early = [];
      news.forEach(function (m) { take(m.sequence, m.values, 'another tab'); });
      done(null);
    };
    tx.onabort = function () { done(tx.error); };
  }

  // Opens the database and reads it; `done(error)` once, null when the store saves.
  function open(done) {
    if (opening || db) return;
    opening = true;
    lastTry = performance.now();
    var finish = function (error) {
      opening = false;
      if (error) refused(error);
      done(error);
    };
    var request;
    try {
      request = indexedDB.open(NAME, VERSION);
    } catch (e) {
      finish(e);
      return;
    }
    request.onupgradeneeded = function () {
      var database = request.result;
      if (!database.objectStoreNames.contains(VALUES)) database.createObjectStore(VALUES);
      if (!database.objectStoreNames.contains(META)) database.createObjectStore(META);
      takeOver(request.transaction);
    };
    request.onsuccess = function () {
      var database = request.result;
      // A newer version of the game in another tab needs the database to itself.
      database.onversionchange = function () {
        database.close();
        if (db === database) db = null;
        refused({ name: 'a newer version of the game took the store' });
      };
      try {
        readAll(database, function (error) {
          if (error) {
            database.close();
          } else {
            db = database;
            saving = true;
            schedule();
          }
          finish(error);
        });
      } catch (e) {
        database.close();
        finish(e);
      }
    };
    request.onerror = function (e) {
      e.preventDefault();
      finish(request.error);
    };
  }

  var started = performance.now();
  var readyAfter = -1;
  var ready = new Promise(function (resolve) {
    try {
      channel = new BroadcastChannel(CHANNEL);
      channel.onmessage = onNews;
    } catch (e) {
      channel = null;
    }
    var timer = setTimeout(function () {
      console.warn('mirvane: the browser\'s store did not answer; the game starts without it');
      resolve();
    }, OPEN_TIMEOUT_MS);
    open(function () {
      clearTimeout(timer);
      resolve();
    });
  }).then(function () { readyAfter = performance.now() - started; });

  Module['mirvaneStore'] = {
    get: function (key) { return mirror.get(key); },
    // The value the game reads from now on.
    write: function (operation, key, value) {
      var v = apply(operation, mirror.get(key), value);
      mirror.set(key, v);
      queue.push([operation, key, value]);
      schedule();
      return v;
    },
    saving: function () { return saving; },
    // From the frame loop: what the browser refused is tried again, once a second.
    tick: function (now) {
      if (saving || !queue.length || opening || inFlight) return;
      if (!now && performance.now() - lastTry < RETRY_MS) return;
      if (db) commit();
      else open(function () {});
    },
    // Writes not in the database yet.
    pending: function () { return queue.length; },
    // Milliseconds from loading this script to the mirror read (-1 before), for measuring.
    readyAfter: function () { return readyAfter; }
  };

  Module['preRun'] = Module['preRun'] || [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(function () {
    addRunDependency('mirvane-store');
    ready.then(function () { removeRunDependency('mirvane-store'); });
  });
})();
