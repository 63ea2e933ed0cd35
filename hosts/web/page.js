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
  var BAR = 44; // the heading's row
  var ARROWS = 3 * KEY, ACTIONS = 88;
  var byId = function (id) { return document.getElementById(id); };
  var stage = byId('stage'), canvas = byId('screen'), bar = byId('bar'), help = byId('help');
  var arrows = byId('arrows'), actions = byId('actions'), input = byId('text-entry');

  function place(element, left, top, width, height) {
    var style = element.style;
    style.left = left + 'px';
    style.top = top + 'px';
    if (width !== undefined) style.width = width + 'px';
    if (height !== undefined) style.height = height + 'px';
  }

  // The picture's scale in device pixels a game pixel for an area of AREA_WIDTH x
  // AREA_HEIGHT CSS pixels. A whole factor keeps every game pixel a square of whole
  // device pixels and is taken where it fills nine tenths of the area or more; else the
  // picture is drawn at the next whole factor (FACTOR, without smoothing) and scaled down
  // to fit with smoothing (hosts/web/web_host.js), so every game pixel is the same size
  // and the edges stay sharp.
  function pictureSize(areaWidth, areaHeight, ratio) {
    var fit = Math.min(areaWidth / WIDTH, areaHeight / HEIGHT) * ratio;
    var whole = Math.floor(fit);
    if (whole >= 1 && whole >= 0.9 * fit) return { scale: whole, factor: 1, whole: true };
    return { scale: fit, factor: Math.max(1, Math.ceil(fit)), whole: false };
  }

  // The picture centred in an area; its top left and size in CSS pixels.
  function placePicture(area, align) {
    var ratio = window.devicePixelRatio || 1;
    var size = pictureSize(area.width, area.height, ratio);
    // A fractional size on whole CSS pixels too: the browser would stretch a canvas of
    // 902.5 CSS pixels to 903, repeating a column of device pixels.
    var round = size.whole ? function (x) { return x; } : Math.floor;
    var width = round(WIDTH * size.scale / ratio);
    var height = round(HEIGHT * size.scale / ratio);
    var left = area.left + (area.width - width) / 2;
    var top = align === 'top' ? area.top : area.top + (area.height - height) / 2;
    // On whole CSS pixels: the browser puts a canvas there, not on a device pixel between.
    left = Math.round(left);
    top = Math.round(top);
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

  // A window with a mouse: the heading above, the picture, the words below it.
  function layOutDesktop(width, height, words) {
    var helpWidth = Math.min(width - 2 * GAP, 960);
    showHelp(words, 0, 0, helpWidth);
    var helpHeight = words ? help.offsetHeight + GAP : 0;
    var top = words ? BAR : 0;
    place(bar, GAP, 0, width - 2 * GAP, BAR);
    var p = placePicture({ left: 0, top: top, width: width, height: height - top - helpHeight });
    showHelp(words, (width - helpWidth) / 2, p.top + p.height + GAP / 2, helpWidth);
  }

  // Upright: the heading, the picture on top, the controls below it, then the words.
  function layOutPortrait(width, height, words) {
    var top = words ? BAR : 0;
    var controls = 3 * KEY + 2 * GAP;
    place(bar, GAP, 0, width - 2 * GAP, BAR);
    var room = height - top - controls;
    var overlay = room < 0.5 * width * HEIGHT / WIDTH;
    var p = placePicture({ left: 0, top: top, width: width, height: overlay ? height - top : room },
                         'top');
    var below = overlay ? p.top + p.height - 3 * KEY - GAP : p.top + p.height + GAP;
    place(arrows, GAP, below);
    place(actions, width - ACTIONS - GAP, below);
    showHelp(true, 0, 0, width - 2 * GAP);
    var helpTop = below + 3 * KEY + GAP;
    showHelp(words && !overlay && helpTop + help.offsetHeight <= height, GAP, helpTop,
             width - 2 * GAP);
  }

  // On its side: the controls at both sides of the picture, the heading above the arrows;
  // where the sides have no room, the controls go over the picture's lower corners.
  function layOutLandscape(width, height, words) {
    var side = ARROWS + 2 * GAP;
    var overlay = width - 2 * side < 0.5 * width;
    var area = overlay ? { left: 0, top: 0, width: width, height: height }
                       : { left: side, top: 0, width: width - 2 * side, height: height };
    placePicture(area);
    place(bar, GAP, GAP, side - 2 * GAP);
    place(arrows, GAP, height - 3 * KEY - GAP);
    place(actions, width - ACTIONS - GAP, height - 3 * KEY - GAP);
    showHelp(false);
  }

  function layOut() {
    var width = stage.clientWidth, height = stage.clientHeight;
    var words = !document.fullscreenElement;
    var touch = document.body.classList.contains('touch');
    var sideways = touch && width > height;
    bar.classList.toggle('side', sideways);
    if (!touch) layOutDesktop(width, height, words);
    else if (sideways) layOutLandscape(width, height, words);
    else layOutPortrait(width, height, words);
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

  // A tap on the picture is Space (start, continue); during a name entry it brings the
  // keyboard back instead.
  var SPACE = 4;
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse') return;
    if (textEntry) {
      input.focus();
      return;
    }
    press(SPACE, event);
  });

  // ---------------------------------------------------------------------------------
  // The name entry on a touch device: a text input off the picture takes the phone's
  // keyboard; what it receives goes to the game as typed characters and Backspace. Enter
  // comes as a key press, as on any keyboard. The input holds a few characters of its
  // own so that a Backspace always has something to take.
  var textEntry = false;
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
    textEntry = shown;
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

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  byId('fullscreen').addEventListener('click', function () {
    toggleFullscreen();
    canvas.focus();
  });

  layOut();
  window.addEventListener('resize', layOut);
  window.addEventListener('orientationchange', layOut);
  document.addEventListener('fullscreenchange', layOut);
  Module.onPageOpened = layOut; // the picture's canvas is the game's from now on
  canvas.addEventListener('click', function () { canvas.focus(); });
  canvas.focus();

  // Kept for a visit without network (hosts/web/service_worker.js). A new build that takes
  // over in the first seconds of a visit is started at once (the game saves on the way,
  // as at any reload); later, the next visit starts it.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    var opened = performance.now();
    var updating = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (updating && performance.now() - opened < 10000) location.reload();
      updating = true;
    });
    navigator.serviceWorker.register('service_worker.js').catch(function () {});
  }

})();
