// A stand-in for the real program, used only while the web build is not there: it loads
// like emscripten's output, draws sky and sand with WebGL 2, answers the test hooks and
// prints JSON lines for --autoplay N --json. Run the tests with STUB=1 to use it.
(function () {
  'use strict';
  var M = window.Module;
  var state = 0, gates = [], gateAt = 0, lane = -1, framesOk = 0, level = 0, json = false;
  var store = null;
  try { store = window.localStorage; store.getItem('x'); } catch (e) { store = null; }
  function depsLeft(n) { if (M.monitorRunDependencies) M.monitorRunDependencies(n); }
  depsLeft(1);
  var xhr = new XMLHttpRequest();
  xhr.open('GET', M.locateFile('mirvane.data', ''));
  xhr.responseType = 'arraybuffer';
  xhr.onprogress = function (e) { M.setStatus('Downloading data... (' + e.loaded + '/' + e.total + ')'); };
  xhr.onload = function () {
    fetch(M.locateFile('mirvane.wasm', '')).then(function (r) { return r.arrayBuffer(); }).then(function () {
      M.setStatus('');
      depsLeft(0);
      M.onRuntimeInitialized();
    });
  };
  xhr.send();

  function lang() { return /^fr/i.test(navigator.language) ? 3 : 0; }
  M._mirvane_test_state = function () { return state; };
  M._mirvane_test_next_lane = function () { return state === 100 && gateAt < gates.length ? gates[gateAt].lane : 0; };
  M._mirvane_test_interface_language = function () { return state ? lang() : -1; };
  M.callMain = function (args) {
    var autoplay = -1;
    for (var i = 0; i < args.length; ++i) {
      if (args[i] === '--autoplay') autoplay = Number(args[++i]);
      if (args[i] === '--json') json = true;
    }
    if (!store) window.mirvaneMessage('Progress is not saved in this browser');
    level = store ? Number(store.getItem('level') || 0) : 0;
    var gl = M.canvas.getContext('webgl2');
    M.canvas.width = M.canvas.clientWidth * devicePixelRatio;
    M.canvas.height = M.canvas.clientHeight * devicePixelRatio;
    gl.enable(gl.SCISSOR_TEST);
    function draw() {
      var w = M.canvas.width, h = M.canvas.height;
      gl.viewport(0, 0, w, h);
      gl.scissor(0, 0, w, h); gl.clearColor(0.70, 0.84, 0.95, 1); gl.clear(gl.COLOR_BUFFER_BIT);
      gl.scissor(0, 0, w, Math.round(h * 0.6)); gl.clearColor(0.97, 0.91, 0.76, 1); gl.clear(gl.COLOR_BUFFER_BIT);
      gl.scissor(Math.round(w * (lane < 0 ? 0.25 : 0.65)), Math.round(h * 0.2), Math.round(w * 0.1), Math.round(h * 0.1));
      gl.clearColor(0.2, 0.8, 0.33, 1); gl.clear(gl.COLOR_BUFFER_BIT);
      tick();
      requestAnimationFrame(draw);
    }
    var t0 = 0;
    function begin() {
      gates = [];
      for (var g = 0; g < 6; ++g) gates.push({ lane: (g * 7 + level) % 3 ? 1 : -1, at: 0 });
      gateAt = 0; framesOk = 0; state = 100; t0 = performance.now();
    }
    function tick() {
      if (state !== 100) return;
      if (performance.now() - t0 > 800 * (gateAt + 1)) {
        var g = gates[gateAt];
        if (autoplay > 0) lane = g.lane;
        if (lane === g.lane) framesOk++;
        if (++gateAt === gates.length) {
          state = 90;
          if (json) console.log(JSON.stringify({ lang: 2, part: 0, level: level, master: -27 + level, size: 6, frames_ok: framesOk, steps_ok: framesOk, stars: framesOk === 6 ? 3 : 1 }));
          level++;
          if (store) store.setItem('level', String(level));
          if (autoplay > 0 && --autoplay > 0) setTimeout(begin, 100);
          else if (autoplay < 0) setTimeout(begin, 500);
        }
      }
    }
    var startX = null;
    M.canvas.addEventListener('touchstart', function (e) { startX = e.touches[0].clientX; });
    M.canvas.addEventListener('touchmove', function (e) {
      if (startX === null) return;
      var dx = e.touches[0].clientX - startX;
      if (Math.abs(dx) > 40) { lane = dx < 0 ? -1 : 1; startX = null; }
    });
    setTimeout(begin, 300);
    state = 90;
    requestAnimationFrame(draw);
    throw 'unwind';
  };
})();
