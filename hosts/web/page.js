// The page around the game (hosts/web/index.html): where the picture, the words and the
// touch controls go, the fullscreen button, the on-screen keys and the text input that
// brings up a phone's own keyboard for a high-score name. The game's half of the page is
// hosts/web/web_host.js; the two meet on the global Module.
'use strict';
var Module = { canvas: document.getElementById('screen') };

(function () {
  var WIDTH = 640, HEIGHT = 480;
  var KEY = 52; // an on-screen key's side: a fingertip and then some (at least 48)
  var GAP = 6;
  var ARROWS = 3 * KEY, ACTIONS = 64;
  var byId = function (id) { return document.getElementById(id); };
  var stage = byId('stage'), canvas = byId('screen'), bar = byId('bar'), help = byId('help');
  var arrows = byId('arrows'), actions = byId('actions'), input = byId('text-entry');
  var status = byId('status'), insets = byId('insets');

  function place(element, left, top, width, height) {
    var style = element.style;
    style.left = left + 'px';
    style.top = top + 'px';
    if (width !== undefined) style.width = width + 'px';
    if (height !== undefined) style.height = height + 'px';
  }

  // Whole factors only, with black around the picture, as the desktop window's
  // --scale whole: the page's address with ?scale=whole. Else the rule below.
  var WHOLE_ONLY = new URLSearchParams(location.search).get('scale') === 'whole';
  // How far short of the area's side a whole factor may stay, in device pixels.
  var WHOLE_FIT_SLACK = 4;

  // The picture's scale in device pixels a game pixel for an area of AREA_WIDTH x
  // AREA_HEIGHT CSS pixels, as in the desktop window: the picture fills the area's
  // limiting side, its height (its width where the area is taller than 4:3). A whole
  // factor keeps every game pixel a square of whole device pixels and is taken where it
  // fills that side to within WHOLE_FIT_SLACK device pixels; else the sharp fractional
  // scale fills it exactly (hosts/web/web_host.js: the graphics processor scales to the
  // device's pixels, or the canvas draws the picture at the next whole factor, FACTOR, and
  // scales that down with smoothing), every game pixel the same size to within a device
  // pixel and its edges sharp. An area smaller than the picture shrinks it: nothing of
  // the page lies beyond its area.
  function pictureSize(areaWidth, areaHeight, ratio) {
    var width = Math.max(0, Math.floor(areaWidth * ratio + 1e-6));
    var height = Math.max(0, Math.floor(areaHeight * ratio + 1e-6));
    var widthLimits = width * HEIGHT <= height * WIDTH;
    var filled = widthLimits ? width : height, side = widthLimits ? WIDTH : HEIGHT;
    var fit = filled / side;
    var whole = Math.floor(fit);
    if (whole >= 1 && (WHOLE_ONLY || filled <= whole * side + WHOLE_FIT_SLACK))
      return { scale: whole, factor: 1, whole: true };
    return { scale: fit, factor: Math.max(1, Math.ceil(fit)), whole: false };
  }

  // The picture centred in an area; its top left and size in CSS pixels.
  function placePicture(area, align) {
    var ratio = window.devicePixelRatio || 1;
    var size = pictureSize(area.width, area.height, ratio);
    // A fractional size on whole CSS pixels too: the browser would stretch a canvas of
    // 902.5 CSS pixels to 903, repeating a column of device pixels.
    // (A hair over, for a size the float's division left a hair short of a whole pixel.)
    var round = size.whole ? function (x) { return x; } : function (x) { return Math.floor(x + 1e-6); };
    var width = round(WIDTH * size.scale / ratio);
    var height = round(HEIGHT * size.scale / ratio);
    var left = area.left + (area.width - width) / 2;
    var top = align === 'top' ? area.top : area.top + (area.height - height) / 2;
    // On whole CSS pixels: the browser puts a canvas there, not on a device pixel between.
    // Rounded inwards, so that the picture never reaches past its area.
    left = Math.ceil(left);
    top = align === 'top' ? Math.ceil(top) : Math.round(top);
    place(canvas, left, top, width, height);
    canvas.classList.toggle('whole', size.whole);
    var factor = size.whole ? 1 : size.factor;
    var deviceWidth = Math.round(width * ratio), deviceHeight = Math.round(height * ratio);
    if (Module.setPictureFactor) Module.setPictureFactor(factor, deviceWidth, deviceHeight);
    Module.pictureFactor = factor;
    return { left: left, top: top, width: width, height: height };
  }

  function showHelp(shown, left, top, width) {
    help.style.display = shown ? '' : 'none';
    if (shown) place(help, left, top, width);
  }

  // The status line (a failure, the program loading), where a layout puts it: its height.
  function placeStatus(left, top, width) {
    if (!status.classList.contains('shown')) return 0;
    place(status, left, top, width);
    return status.offsetHeight + GAP;
  }

  // The part of the screen clear of a phone's notch and home bar, in CSS pixels.
  function safeArea(width, height) {
    var s = getComputedStyle(insets);
    var inset = function (side) { return Math.ceil(parseFloat(s['padding' + side]) || 0); };
    var left = inset('Left'), top = inset('Top');
    return { left: left, top: top, width: Math.max(0, width - left - inset('Right')),
             height: Math.max(0, height - top - inset('Bottom')) };
  }

  // A wide window with a mouse: the heading, the status line and the words in a column at
  // the left, the picture at the window's full height in the rest. Wide enough is where the
  // picture that high leaves the column its width beside it and the column's words fit in
  // the height; a squarer window keeps the heading above the picture and the words below.
  var COLUMN = 200; // the heading on a line or two, the button and the words readable
  function roomBeside(safe, columns) {
    return (safe.width - columns * COLUMN) * HEIGHT >= safe.height * WIDTH;
  }

  // The column's contents, top down: the bottom of the last.
  function layOutColumn(safe) {
    var left = safe.left + GAP, width = COLUMN - 2 * GAP;
    place(bar, left, safe.top + GAP, width);
    bar.style.height = '';
    var next = safe.top + GAP + bar.offsetHeight + GAP;
    next += placeStatus(left, next, width);
    showHelp(true, left, next, width);
    return next + help.offsetHeight;
  }

  // A window with a mouse: the column beside the picture where the window is wide, else the
  // heading above, the picture, the words below it.
  function layOutDesktop(safe, words) {
    bar.classList.toggle('column', words && roomBeside(safe, 1));
    if (bar.classList.contains('column') && layOutColumn(safe) + GAP <= safe.top + safe.height) {
      // Centred in the window where that leaves the column's width at its right too.
      var right = roomBeside(safe, 2) ? COLUMN : 0;
      placePicture({ left: safe.left + COLUMN, top: safe.top, width: safe.width - COLUMN - right,
                     height: safe.height });
      return;
    }
    bar.classList.remove('column');
    var barHeight = 44;
    var helpWidth = Math.min(safe.width - 2 * GAP, 960);
    var helpLeft = safe.left + (safe.width - helpWidth) / 2;
    showHelp(words, 0, 0, helpWidth);
    var below = (words ? help.offsetHeight + GAP : 0) + placeStatus(helpLeft, 0, helpWidth);
    var top = safe.top + (words ? barHeight : 0);
    place(bar, safe.left + GAP, safe.top, safe.width - 2 * GAP, barHeight);
    var p = placePicture({ left: safe.left, top: top, width: safe.width,
                           height: safe.height - (top - safe.top) - below });
    var next = p.top + p.height + GAP / 2;
    next += placeStatus(helpLeft, next, helpWidth);
    showHelp(words, helpLeft, next, helpWidth);
  }

  // Upright: the heading, the picture on top, the controls below it, then the words
  // where they fit.
  function layOutPortrait(safe) {
    var barHeight = 60;
    var width = safe.width, bottom = safe.top + safe.height;
    place(bar, safe.left + GAP, safe.top, width - 2 * GAP, barHeight);
    var statusHeight = placeStatus(safe.left + GAP, 0, width - 2 * GAP);
    var top = safe.top + barHeight;
    var controls = 3 * KEY + 2 * GAP;
    var p = placePicture({ left: safe.left, top: top, width: width,
                           height: Math.max(0, bottom - top - controls - statusHeight) }, 'top');
    var below = p.top + p.height + GAP;
    place(arrows, safe.left + GAP, below);
    place(actions, safe.left + width - ACTIONS - GAP, below);
    var next = below + 3 * KEY + GAP;
    next += placeStatus(safe.left + GAP, next, width - 2 * GAP);
    showHelp(true, 0, 0, width - 2 * GAP);
    showHelp(!document.fullscreenElement && next + help.offsetHeight <= bottom, safe.left + GAP, next,
             width - 2 * GAP);
  }

  // On its side: the heading and the arrows at the left of the picture, the game's keys
  // at its right, each side as wide as its controls, so that the picture takes all the
  // width between them and a wider screen never a smaller picture.
  function layOutLandscape(safe) {
    var left = ARROWS + 2 * GAP, right = ACTIONS + 2 * GAP;
    var middle = { left: safe.left + left, width: Math.max(0, safe.width - left - right) };
    var statusHeight = placeStatus(middle.left, safe.top, middle.width);
    placePicture({ left: middle.left, top: safe.top + statusHeight, width: middle.width,
                   height: safe.height - statusHeight });
    var bottom = safe.top + safe.height;
    place(bar, safe.left + GAP, safe.top + GAP, left - 2 * GAP);
    place(arrows, safe.left + GAP, bottom - 3 * KEY - GAP);
    place(actions, safe.left + safe.width - ACTIONS - GAP, bottom - 3 * KEY - GAP);
    showHelp(false);
  }

  function layOut() {
    var width = stage.clientWidth, height = stage.clientHeight;
    var safe = safeArea(width, height);
    var touch = document.body.classList.contains('touch');
    var sideways = touch && width > height;
    bar.classList.toggle('side', sideways);
    if (touch) bar.classList.remove('column'); // a desktop window's until a first touch
    if (!touch) layOutDesktop(safe, !document.fullscreenElement);
    else if (sideways) layOutLandscape(safe);
    else layOutPortrait(safe);
  }

  // ---------------------------------------------------------------------------------
  // Touch: shown where the main pointer is a finger, and after any first touch.

  function useTouch() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    layOut();
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('touchstart', useTouch, { passive: true, capture: true });

  // The buttons each finger holds (a bit per button, as hosts/web/web_buttons.h numbers
  // them); the game hears the whole set whenever it changes.
  var fingers = {};
  function tellHeld() {
    var held = 0;
    for (var id in fingers) held |= 1 << fingers[id];
    var buttons = document.querySelectorAll('.keys button');
    for (var i = 0; i < buttons.length; ++i)
      buttons[i].classList.toggle('held', (held >> Number(buttons[i].dataset.button) & 1) === 1);
    if (Module._web_touch_held) Module._web_touch_held(held);
  }
  function press(button, event) {
    event.preventDefault();
    fingers[event.pointerId] = button;
    tellHeld();
  }
  function letGo(event) {
    if (!(event.pointerId in fingers)) return;
    delete fingers[event.pointerId];
    tellHeld();
  }
  Array.prototype.forEach.call(document.querySelectorAll('.keys button'), function (button) {
    button.addEventListener('pointerdown', function (event) {
      if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
      press(Number(button.dataset.button), event);
    });
    // A click without a pointer (a keyboard, a screen reader) presses and lets go.
    button.addEventListener('click', function (event) {
      if (event.detail !== 0) return;
      fingers.click = Number(button.dataset.button);
      tellHeld();
      delete fingers.click;
      tellHeld();
    });
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    window.addEventListener(type, letGo, true);
  });
  window.addEventListener('contextmenu', function (event) {
    if (document.body.classList.contains('touch')) event.preventDefault();
  });

  // A tap on the picture is Space (start, continue); while a name is typed it brings the
  // keyboard back instead. Enter ends the name: the table shown after it waits for any
  // key, and a tap is one.
  var SPACE = 4, ENTER = 5;
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse') return;
    if (typing) {
      input.focus();
      return;
    }
    press(SPACE, event);
  });
  function nameEnded() {
    if (!typing) return;
    typing = false;
    if (document.activeElement === input) input.blur();
  }
  window.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') nameEnded();
  }, true);
  actions.querySelector('[data-button="' + ENTER + '"]').addEventListener('pointerdown', nameEnded);

  // ---------------------------------------------------------------------------------
  // The name entry on a touch device: a text input off the picture takes the phone's
  // keyboard; what it receives goes to the game as typed characters and Backspace. Enter
  // comes as a key press, as on any keyboard. The input holds a few characters of its
  // own so that a Backspace always has something to take.
  var textEntry = false; // the game's name entry is on screen
  var typing = false; // and the name not yet ended with Enter
  var KEEP = '\u00a0\u00a0\u00a0\u00a0';
  var BACKSPACE = 8;
  function resetInput() {
    input.value = KEEP;
    try { input.setSelectionRange(KEEP.length, KEEP.length); } catch (e) { /* not shown */ }
  }
  function takeInput() {
    var value = input.value;
    var kept = 0;
    while (kept < KEEP.length && kept < value.length && value[kept] === KEEP[kept]) ++kept;
    for (var i = kept; i < KEEP.length; ++i) Module._web_character_typed(BACKSPACE);
    for (var c of value.slice(kept)) Module._web_character_typed(c.codePointAt(0));
    resetInput();
  }
  input.addEventListener('input', function (event) {
    if (!event.isComposing && Module._web_character_typed) takeInput();
  });
  input.addEventListener('compositionend', function () {
    if (Module._web_character_typed) takeInput();
  });
  Module.onTextEntry = function (shown) {
    textEntry = typing = shown;
    if (!document.body.classList.contains('touch')) return;
    if (shown) {
      resetInput();
      input.focus();
    } else if (document.activeElement === input) {
      input.blur();
      canvas.focus();
    }
  };

  // ---------------------------------------------------------------------------------

  // Fullscreen: on a phone the same button, named anew, leaves it.
  var fullscreenButton = byId('fullscreen');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  fullscreenButton.addEventListener('click', function () {
    toggleFullscreen();
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', function () {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    layOut();
  });

  // ---------------------------------------------------------------------------------
  // The pause, said: while the game stands still because the page is hidden, or lost the
  // focus it had (hosts/web/web_host.js decides, and tells each change), a line in the
  // heading's bar says how to go on, and the tab's title ends in "(paused)". A click or a
  // tap on the picture gives the page the focus back, which is what ends it.
  var pausedLine = byId('paused');
  var TITLE = document.title;
  Module.onPauseChanged = function (paused) {
    if (!stage.isConnected) return; // the game has ended: the page says that instead
    pausedLine.hidden = !paused;
    document.body.classList.toggle('paused', paused);
    document.title = paused ? TITLE + ' (paused)' : TITLE;
    // In the column the line pushes the words down; the picture stays where it is.
    if (bar.classList.contains('column')) layOutColumn(safeArea(stage.clientWidth, stage.clientHeight));
  };

  // ---------------------------------------------------------------------------------
  // The status line: what went wrong, in words, each thing once; and the program's
  // download while it lasts.
  var statusText = byId('status-text'), loading = byId('loading'), loadingWords = byId('loading-words');
  var said = {};
  var opened = false; // the program runs and has the picture
  function showStatus() {
    var shown = statusText.textContent !== '' || !loading.hidden;
    if (shown === status.classList.contains('shown')) return;
    status.classList.toggle('shown', shown);
    layOut();
  }
  function say(what, words) {
    if (said[what]) return;
    said[what] = true;
    statusText.textContent = (statusText.textContent ? statusText.textContent + ' ' : '') + words;
    if (what !== 'storage') status.setAttribute('role', 'alert');
    status.classList.remove('shown');
    showStatus();
  }
  function doneLoading() {
    loading.hidden = true;
    loadingWords.textContent = '';
    showStatus();
  }

  // Storage that cannot keep the table: the game plays on, but the scores and options
  // go with the page.
  function storageFailed(reason) {
    byId('kept').textContent = 'The scores and options are not kept.';
    say('storage', 'Scores cannot be kept in this browser: ' + reason + '.');
  }
  function storageReason(e) {
    if (e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED'))
      return 'its storage for this site is full';
    if (e && e.name === 'SecurityError') return 'its settings block storage for this site';
    return 'its storage refused them' + (e && e.name ? ' (' + e.name + ')' : '');
  }
  Module.onStoreFailed = function (e) { storageFailed(storageReason(e)); };
  (function probeStorage() {
    var key = 'trevlo3.probe';
    try {
      window.localStorage.setItem(key, '1');
      window.localStorage.removeItem(key);
    } catch (e) {
      storageFailed(storageReason(e));
    }
  })();

  function loadFailed(file, why) {
    doneLoading();
    say('load', 'The game could not start: ' + file + ' ' + why +
        '. Reload the page; if that does not help, the site is missing the file.');
  }

  // The program's download: the program fetches trevlo3.wasm with the page's fetch, which
  // hands it the same bytes, counted as they come against the length the server gives (if
  // it gives one), and says a file the server does not have.
  var KB = function (bytes) { return Math.round(bytes / 1024) + ' KB'; };
  function loaded(got, total) {
    var words = total ? KB(got) + ' of ' + KB(total) : KB(got);
    if (total) {
      loading.max = total;
      loading.value = Math.min(got, total);
    }
    loading.setAttribute('aria-valuetext', words);
    loadingWords.textContent = 'Loading the game: ' + words + '.';
  }
  function countBytes(response) {
    var total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !window.TransformStream) return response;
    var got = 0;
    loaded(got, total);
    var counter = new TransformStream({
      transform: function (chunk, controller) {
        got += chunk.byteLength;
        if (!loading.hidden) loaded(got, total);
        controller.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter),
                        { status: response.status, statusText: response.statusText, headers: response.headers });
  }
  var pageFetch = window.fetch && window.fetch.bind(window);
  if (pageFetch) {
    window.fetch = function (resource, options) {
      var url = String(resource && resource.url || resource);
      if (!/trevlo3\.wasm$/.test(url)) return pageFetch(resource, options);
      return pageFetch(resource, options).then(function (response) {
        if (!response.ok) loadFailed('trevlo3.wasm', 'did not load (the server answered ' + response.status + ')');
        return response.ok ? countBytes(response) : response;
      }, function (e) {
        loadFailed('trevlo3.wasm', 'did not load (' + (e && e.message || 'no network') + ')');
        throw e;
      });
    };
  }
  Module.onAbort = function (what) {
    if (!opened) loadFailed('trevlo3.wasm', 'is damaged or cut short');
    else say('stopped', 'The game stopped (' + what + '). Reload the page to play again.');
  };
  // The program's script (the page's next element) not loading: its error reaches the
  // window only on the way down.
  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target.tagName === 'SCRIPT' && /trevlo3\.js$/.test(target.src))
      loadFailed('trevlo3.js', 'did not load');
  }, true);
  loadingWords.textContent = 'Loading the game.';
  showStatus();

  layOut();
  window.addEventListener('resize', layOut);
  window.addEventListener('orientationchange', layOut);
  // The picture's canvas is the game's from now on; the page keeps a copy of itself.
  Module.onPageOpened = function () {
    opened = true;
    doneLoading();
    layOut();
    keepForOffline();
  };
  canvas.addEventListener('click', function () { canvas.focus(); });
  canvas.focus();

  // Kept for a visit without network (hosts/web/service_worker.js), once the page has
  // loaded: the worker then takes the files the page just brought from the browser's
  // cache, and nothing comes twice. A new build that takes over in the first seconds of a
  // visit is started at once (the game saves on the way, as at any reload); later, the
  // next visit starts it.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    var opened = performance.now();
    var updating = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (updating && performance.now() - opened < 10000) location.reload();
      updating = true;
    });
    navigator.serviceWorker.register('service_worker.js').catch(function () {});
  }

})();
