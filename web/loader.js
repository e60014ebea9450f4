// The page's loader: fetches the program and the core pack, fills the bar as they come,
// unpacks the core into the program's files before main, and fetches each learned language's
// voice pack when the game asks for it (Module.mirvanePacks below). The site's table is
// written in at build time (web/make_site.py): names made from the files' contents, sizes
// and SHA-256 sums.
//
// Every file goes through the Cache API here, page side: a file is taken from the cache when
// an intact copy is there, else from the server, and put into the cache once every byte has
// come and matches the table. The offline worker (sw.js) then finds what the first visit
// fetched already cached and fetches none of it again; a page that no worker controls yet
// (the first visit, a browser without workers) loads the same way.
//
// A download that fails, is cut short or stalls (no byte for STALL_MS) never starts the game
// and never makes a pack ready: the page says so in its language, with a button that tries
// again (only the files still missing); a file the server no longer has (the site was
// updated meanwhile) asks for a reload instead.
//
// The pack API, for platform/web/WebResources.cpp:
//   Module.mirvanePacks.request(folder) -> { ready, failed, progress }
//       folder: "Languages/2". The first ask starts the fetch of that folder's voice pack;
//       progress is the share of its bytes received (0 to 1). A folder the site has no pack
//       for is ready at once. A failed fetch stays failed until retry.
//   Module.mirvanePacks.retry(folder)
//       starts a failed fetch again (the message's button does the same).
(function () {
  'use strict';

  var SITE = /*@SITE@*/ null;
  var STALL_MS = 10000;
  var ASSETS = '/assets';
  var PACK_MAGIC = 'MVPACK1\n';

  // ---- Fetching one file whole -----------------------------------------------------------

  var cacheOpened = null;
  function openCache() {
    if (!cacheOpened) {
      cacheOpened = Promise.resolve(null);
      try {
        if (window.caches && window.isSecureContext)
          cacheOpened = caches.open('mirvane-' + SITE.version).catch(function () { return null; });
      } catch (e) {
        // Storage refused (some private windows): every visit fetches from the server.
      }
    }
    return cacheOpened;
  }

  function hex(buffer) {
    var out = '';
    var bytes = new Uint8Array(buffer);
    for (var i = 0; i < bytes.length; ++i) out += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return out;
  }

  // Whether `bytes` are the file of the table's entry: its size, and its sum where the browser
  // can hash (crypto.subtle is there on https and on this machine).
  function intact(bytes, entry) {
    if (bytes.byteLength !== entry.size) return Promise.resolve(false);
    if (!window.crypto || !crypto.subtle) return Promise.resolve(true);
    return crypto.subtle.digest('SHA-256', bytes).then(function (sum) { return hex(sum) === entry.sha256; });
  }

  function failure(message, status) {
    var e = new Error(message);
    e.status = status || 0;
    return e;
  }

  var puts = [];  // writes to the cache under way; the worker comes once they are done
  function fromCache(entry) {
    return openCache().then(function (cache) {
      if (!cache) return null;
      return cache.match(entry.name).then(function (hit) {
        if (!hit) return null;
        return hit.arrayBuffer().then(function (bytes) {
          return intact(bytes, entry).then(function (ok) {
            if (ok) return bytes;
            cache.delete(entry.name);
            return null;
          });
        });
      });
    }).catch(function () { return null; });
  }

  function keep(entry, bytes) {
    var put = openCache().then(function (cache) {
      if (!cache) return;
      return cache.put(entry.name, new Response(bytes, {
        headers: { 'Content-Type': 'application/octet-stream', 'Content-Length': String(bytes.byteLength) }
      }));
    }).catch(function (e) { console.warn('offline copy of ' + entry.name + ' not kept: ' + e); });
    puts.push(put);
  }

  function fromServer(entry, onBytes) {
    var controller = window.AbortController ? new AbortController() : null;
    var stalled = false;
    var timer = 0;
    function watch() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        stalled = true;
        if (controller) controller.abort();
      }, STALL_MS);
    }
    watch();
    return fetch(entry.name, controller ? { signal: controller.signal } : {}).then(function (response) {
      if (!response.ok) throw failure(entry.name + ': the server answered ' + response.status, response.status);
      var out = new Uint8Array(entry.size);
      var got = 0;
      var reader = response.body.getReader();
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) return;
          watch();
          if (got + r.value.length > entry.size) throw failure(entry.name + ': more bytes than the site has');
          out.set(r.value, got);
          got += r.value.length;
          onBytes(got);
          return pump();
        });
      }
      return pump().then(function () {
        if (got !== entry.size) throw failure(entry.name + ': cut short at ' + got + ' of ' + entry.size + ' bytes');
        return intact(out.buffer, entry);
      }).then(function (ok) {
        if (!ok) throw failure(entry.name + ': the bytes that came are not the site\'s');
        keep(entry, out.buffer);
        return out.buffer;
      });
    }).then(function (bytes) {
      clearTimeout(timer);
      return bytes;
    }, function (e) {
      clearTimeout(timer);
      if (stalled) throw failure(entry.name + ': nothing came for ' + STALL_MS / 1000 + ' s');
      throw e;
    });
  }

  // The file's bytes (an ArrayBuffer), whole and checked; `onBytes(n)` follows the download.
  function fetchFile(entry, onBytes) {
    return fromCache(entry).then(function (hit) {
      if (hit) {
        onBytes(entry.size);
        return hit;
      }
      return fromServer(entry, onBytes);
    });
  }

  // ---- Packs -----------------------------------------------------------------------------

  // The files of a pack (web/make_site.py has the format) as [path, bytes], all of them
  // under `folder` when one is given. Throws on any damage, before anything is written.
  function readPack(buffer, folder) {
    var bytes = new Uint8Array(buffer);
    var magic = new TextDecoder().decode(bytes.subarray(0, PACK_MAGIC.length));
    if (magic !== PACK_MAGIC || bytes.length < PACK_MAGIC.length + 4) throw new Error('not a pack');
    var view = new DataView(buffer);
    var indexLength = view.getUint32(PACK_MAGIC.length, true);
    var at = PACK_MAGIC.length + 4;
    if (indexLength > bytes.length - at) throw new Error('the pack\'s index is cut short');
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(at, at + indexLength)));
    at += indexLength;
    var files = [];
    if (!Array.isArray(index)) throw new Error('the pack\'s index is no list');
    index.forEach(function (item) {
      var path = item[0];
      var size = item[1];
      var parts = typeof path === 'string' ? path.split('/') : [];
      var safe = parts.length > 0 && parts.every(function (p) { return p !== '' && p !== '.' && p !== '..'; });
      if (!safe || (folder && path.indexOf(folder + '/') !== 0)) throw new Error('the pack names ' + path);
      if (!(size >= 0 && size <= bytes.length - at)) throw new Error('the pack is cut short at ' + path);
      files.push([path, bytes.subarray(at, at + size)]);
      at += size;
    });
    if (at !== bytes.length) throw new Error('the pack has bytes past its files');
    return files;
  }

  function writeFiles(FS, files) {
    files.forEach(function (f) {
      var path = ASSETS + '/' + f[0];
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, f[1]);
    });
  }

  // ---- What the page shows ---------------------------------------------------------------

  var styled = false;
  function addStyle() {
    if (styled) return;
    styled = true;
    var style = document.createElement('style');
    style.textContent =
      '.message.download { padding: 16px 20px; text-align: center; }\n' +
      '.message.download button.action { position: static; display: block; width: auto; height: auto;' +
      ' min-height: 48px; margin: 14px auto 0; padding: 10px 28px; border: 0; border-radius: 24px;' +
      ' background: #E26A00; color: #FFFFFF; font: inherit; font-weight: bold; line-height: 1.2;' +
      ' box-shadow: 0 3px 0 #A34C00; cursor: pointer; }\n';
    document.head.appendChild(style);
  }

  // A box over the page with `text` and one button that removes it and runs `action`.
  function notice(text, label, action, focus) {
    addStyle();
    var box = document.createElement('div');
    box.className = 'message download';
    box.setAttribute('role', 'alert');
    var body = document.createElement('div');
    body.textContent = text;
    box.appendChild(body);
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'action';
    button.textContent = label;
    button.addEventListener('click', function () {
      box.remove();
      action();
    });
    box.appendChild(button);
    (document.getElementById('messages') || document.body).appendChild(box);
    if (focus) button.focus();
    return box;
  }

  // ---- The page's entry -----------------------------------------------------------------

  // page: { canvas, say (the page's words), ready() once the program can start, abort() when
  // it stops on an error }.
  window.mirvaneLoad = function (page) {
    var say = page.say;
    if (!SITE) {
      // web/loader.js as it is in the sources: not a built site.
      page.abort();
      return;
    }
    var bar = document.getElementById('bar');
    var fill = document.getElementById('bar-fill');
    var parts = [SITE.js, SITE.wasm, SITE.core];
    var total = parts.reduce(function (n, e) { return n + e.size; }, 0);
    var got = parts.map(function () { return 0; });
    var jobs = [];
    var box = null;

    function showProgress() {
      var n = got.reduce(function (a, b) { return a + b; }, 0);
      var percent = Math.min(100, Math.floor((100 * n) / total));
      if (fill) fill.style.width = percent + '%';
      if (bar) bar.setAttribute('aria-valuenow', String(percent));
    }

    function failed(e) {
      console.warn('mirvane: ' + (e && e.message ? e.message : e));
      if (box) return;
      var gone = e && e.status === 404;
      box = notice(gone ? say.updated : say.coreFailed, gone ? say.reload : say.retry, function () {
        box = null;
        if (gone) location.reload();
        else attempt();
      }, true);
    }

    // Fetches what is still missing; a file that came before a failure is kept.
    function attempt() {
      Promise.all(parts.map(function (entry, i) {
        if (!jobs[i]) {
          jobs[i] = fetchFile(entry, function (n) {
            got[i] = n;
            showProgress();
          }).catch(function (e) {
            jobs[i] = null;
            got[i] = 0;
            showProgress();
            throw e;
          });
        }
        return jobs[i];
      })).then(start, failed);
    }

    // Voices that did not come are the game's to say: its waiting screen says so, in the
    // interface language, when a level needs them, and its try-again fetches them. The page
    // speaks only of a pack the server no longer has (a new version of the site): one message
    // whose button reloads.
    var packs = {};
    var voicesBox = null;
    function voicesFailed(gone) {
      if (voicesBox || !gone) return;
      voicesBox = notice(gone ? say.updated : say.voicesFailed, gone ? say.reload : say.retry, function () {
        voicesBox = null;
        if (gone) location.reload();
        else Object.keys(packs).forEach(function (f) { mirvanePacks.retry(f); });
      }, false);
    }
    function voiceFetch(folder) {
      var entry = SITE.voices[folder];
      var p = packs[folder];
      p.state = 'fetching';
      p.got = 0;
      fetchFile(entry, function (n) { p.got = n; }).then(function (buffer) {
        writeFiles(window.Module.FS, readPack(buffer, folder));
        p.state = 'ready';
      }).catch(function (e) {
        console.warn('mirvane: ' + (e && e.message ? e.message : e));
        p.state = 'failed';
        p.got = 0;
        voicesFailed(e && e.status === 404);
      });
    }
    var mirvanePacks = {
      request: function (folder) {
        var entry = SITE.voices[folder];
        if (!entry) return { ready: true, failed: false, progress: 1 };
        var p = packs[folder];
        if (!p) {
          p = packs[folder] = { state: 'fetching', got: 0 };
          voiceFetch(folder);
        }
        return { ready: p.state === 'ready', failed: p.state === 'failed', progress: p.state === 'ready' ? 1 : p.got / entry.size };
      },
      retry: function (folder) {
        var p = packs[folder];
        if (!p || p.state !== 'failed') return;
        if (voicesBox) {
          voicesBox.remove();
          voicesBox = null;
        }
        voiceFetch(folder);
      }
    };

    function registerWorker() {
      if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
      // After the cache holds what this visit fetched: the worker finds it there.
      Promise.all(puts).then(function () {
        return navigator.serviceWorker.register('sw.js');
      }).catch(function (e) {
        console.warn('offline play is not available: ' + e);
      });
    }

    function start(buffers) {
      var core;
      try {
        core = readPack(buffers[2], '');
      } catch (e) {
        console.warn('mirvane: ' + SITE.core.name + ': ' + e.message);
        page.abort();
        return;
      }
      window.Module = {
        canvas: page.canvas,
        arguments: [],
        noInitialRun: true,
        wasmBinary: buffers[1],
        locateFile: function (path) { return new URL(path, document.baseURI).href; },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        preRun: [function () {
          writeFiles(window.Module.FS, core);
          core = null;
        }],
        onRuntimeInitialized: function () {
          if (fill) fill.style.width = '100%';
          registerWorker();
          page.ready();
        },
        onAbort: page.abort,
        mirvanePacks: mirvanePacks
      };
      var script = document.createElement('script');
      script.textContent = new TextDecoder().decode(buffers[0]) + '\n//# sourceURL=' + SITE.js.name + '\n';
      document.body.appendChild(script);
    }

    attempt();
  };
})();
