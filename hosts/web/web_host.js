// The JavaScript half of the browser host (hosts/web/web_host.cpp): the canvas (scaled by
// the graphics processor, hosts/web/web_gl.js, where the browser gives WebGL), the
// sleeps, the pause while the page is hidden or not focused, the gamepads, the files in
// localStorage, fullscreen and the end of the game. The page around it (hosts/web/page.js)
// lays it out and holds the touch controls.
mergeInto(LibraryManager.library, {
  $WebPage__postset: 'WebPage.init();',
  $WebPage__deps: ['$WebGlPicture'],
  $WebPage: {
    canvas: null,
    gl: null, // the picture through WebGL (hosts/web/web_gl.js), else:
    context: null, // the canvas's 2D context
    image: null,
    sleeper: null, // the wait in progress: {until, wakeUp, timer}
    channel: null,
    ended: false,

    init: function() {
      WebPage.channel = new MessageChannel();
      WebPage.channel.port1.onmessage = function() { WebPage.checkSleeper(); };
      WebPage.watchFocus();
      window.addEventListener('gamepadconnected', function() { WebPage.gamepadsSeen = true; });
      Module['setPictureFactor'] = WebPage.setPictureFactor;
    },

    // As the window pauses when it loses the keyboard: a page hidden, or one that had the
    // focus and lost it, freezes the game at its next poll. A page never focused (opened
    // beside another window) plays on while it is shown.
    hadFocus: false,
    focused: false,
    // The page around the game (hosts/web/page.js) hears each change through
    // Module.onPauseChanged(paused), to say it: the rule lives here alone.
    watchFocus: function() {
      WebPage.hadFocus = WebPage.focused = document.hasFocus();
      window.addEventListener('focus', function() {
        WebPage.hadFocus = WebPage.focused = true;
        WebPage.wakeIfPlaying();
        WebPage.tellPause();
      });
      window.addEventListener('blur', function() {
        WebPage.focused = false;
        WebPage.tellPause();
      });
      // Hidden, the game is woken too: its pause stores the file while the page still
      // lives, which a later close or discard may not let it do.
      document.addEventListener('visibilitychange', function() {
        if (document.hidden) WebPage.wakeSoon();
        else WebPage.wakeIfPlaying();
        WebPage.tellPause();
      });
      WebPage.tellPause();
    },
    tellPause: function() {
      if (Module['onPauseChanged']) Module['onPauseChanged'](WebPage.paused());
    },
    paused: function() {
      return document.hidden || (WebPage.hadFocus && !WebPage.focused);
    },
    wakeIfPlaying: function() {
      if (!WebPage.paused()) WebPage.wakeSoon();
    },
    wakeSoon: function() {
      var s = WebPage.sleeper;
      if (s) queueMicrotask(function() { WebPage.resume(s); });
    },

    // Gamepads are polled, once one has shown itself: asking before that would start the
    // browser's own polling of the devices for nothing. A stick counts as pushed beyond
    // half way and as let go below a third, as in the window.
    gamepadsSeen: false,
    sticks: {},
    gamepadButtons: function() {
      if (!WebPage.gamepadsSeen || !navigator.getGamepads) return 0;
      var mask = 0;
      var pads = navigator.getGamepads();
      for (var i = 0; i < pads.length; ++i) {
        if (pads[i]) mask |= WebPage.padButtons(pads[i]);
      }
      return mask;
    },
    // The standard mapping: buttons 12..15 the d-pad, 0 A, 1 B, 8 Back, 9 Start; axes 0
    // and 1 the left stick. The bits are WebButton's (hosts/web/web_buttons.h).
    padButtons: function(pad) {
      var b = pad.buttons;
      var pressed = function(i) { return !!(b[i] && (b[i].pressed || b[i] === 1)); };
      var stick = WebPage.sticks[pad.index] || (WebPage.sticks[pad.index] = [false, false, false, false]);
      var x = pad.axes[0] || 0, y = pad.axes[1] || 0;
      var along = [-y, y, -x, x];
      var mask = 0;
      for (var d = 0; d < 4; ++d) {
        stick[d] = stick[d] ? along[d] > 1 / 3 : along[d] > 0.5;
        if (stick[d] || pressed(12 + d)) mask |= 1 << d;
      }
      if (pressed(0)) mask |= 1 << 4;
      if (pressed(9)) mask |= 1 << 5;
      if (pressed(1) || pressed(8)) mask |= 1 << 6;
      return mask;
    },

    // At a whole factor the canvas holds the game's 640x480 pixels and the page shows
    // each as a square of whole device pixels. At a fractional scale, through WebGL the
    // canvas holds the device pixels the page shows (WIDTH x HEIGHT), which the graphics
    // processor scales to (hosts/web/web_gl.js); without it the picture is drawn
    // FACTOR times its size without smoothing (every game pixel a square of whole pixels)
    // and that scaled down with smoothing to the canvas, which holds the device pixels
    // the page shows: every game pixel the same size, its edges sharp.
    source: null, // the game's pixels, at a fractional scale
    enlarged: null, // the picture FACTOR times its size
    factor: 1,
    setPictureFactor: function(factor, width, height) {
      if (factor === 1) width = 640, height = 480;
      if (WebPage.gl) {
        if (width >= 1 && height >= 1) WebGlPicture.resize(WebPage.gl, width, height);
        return;
      }
      if (!WebPage.context) return;
      var target = WebPage.context.canvas;
      if (factor === WebPage.factor && target.width === width && target.height === height) return;
      WebPage.factor = factor;
      target.width = width;
      target.height = height;
      if (factor !== 1) {
        WebPage.source = WebPage.source || new OffscreenCanvas(640, 480).getContext('2d', {alpha: false});
        var enlarged = new OffscreenCanvas(640 * factor, 480 * factor).getContext('2d', {alpha: false});
        enlarged.imageSmoothingEnabled = false;
        WebPage.enlarged = enlarged;
        WebPage.context.imageSmoothingEnabled = true;
        WebPage.context.imageSmoothingQuality = 'low'; // bilinear: a game pixel's centre stays its own
      }
      WebPage.showPart(0, 0, 640, 480); // the image holds the whole picture shown
    },
    showPart: function(left, top, width, height) {
      if (WebPage.gl) {
        WebGlPicture.show(WebPage.gl, left, top, width, height);
        return;
      }
      var f = WebPage.factor;
      if (f === 1) {
        WebPage.context.putImageData(WebPage.image, 0, 0, left, top, width, height);
        return;
      }
      WebPage.source.putImageData(WebPage.image, 0, 0, left, top, width, height);
      WebPage.enlarged.drawImage(WebPage.source.canvas, left, top, width, height,
                                 left * f, top * f, width * f, height * f);
      var target = WebPage.context.canvas;
      WebPage.context.drawImage(WebPage.enlarged.canvas, 0, 0, target.width, target.height);
    },

    // How deep in a chain of timeouts the running task is: 0 outside a timeout, 1 in a
    // timeout set outside one, and so on.
    timeoutDepth: 0,

    // Sleeps in one timeout, rounded up to the next whole millisecond: a wait that
    // rounded down would end a fraction early and spin through timeouts of 0 ms for the
    // rest, each a task of the page's main thread. The presents keep their schedule (the
    // next deadline is the last one plus the period), so waking up to 1 ms late moves
    // no picture's average. Chromium stretches a timeout below 4 ms to 4 ms once it is
    // the fifth in a chain of timeouts; a timeout set from a message starts a new chain,
    // so a short wait deep in a chain hops through a message first. A timeout that still
    // ends early has the rest waited the same way, without waking the game.
    sleepUntil: function(s) {
      if (s.until === Infinity) return; // the pause: only the page's events end it
      var left = s.until - performance.now();
      if (left <= 0.05) {
        WebPage.resume(s);
      } else if (left < 4 && WebPage.timeoutDepth >= 4) {
        WebPage.channel.port2.postMessage(0);
      } else {
        var depth = WebPage.timeoutDepth + 1;
        s.timer = setTimeout(function() {
          s.timer = null;
          WebPage.timeoutDepth = depth;
          WebPage.sleepUntil(s);
          WebPage.timeoutDepth = 0;
        }, Math.ceil(left));
      }
    },

    checkSleeper: function() {
      var s = WebPage.sleeper;
      if (s && s.timer === null) WebPage.sleepUntil(s);
    },

    // Wakes the game from a JavaScript task of its own, never from inside its code.
    resume: function(s) {
      if (WebPage.sleeper !== s || WebPage.ended) return;
      WebPage.sleeper = null;
      if (s.timer !== null) clearTimeout(s.timer);
      try {
        s.wakeUp();
      } catch (e) {
        if (e !== 'unwind') throw e; // 'unwind' is the game's end
      }
    },

    end: function() {
      WebPage.ended = true;
      if (WebPage.sleeper && WebPage.sleeper.timer !== null) clearTimeout(WebPage.sleeper.timer);
      WebPage.sleeper = null;
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
      document.title = 'Trevlo 3: Vembrolaxis (ended)';
      document.body.innerHTML = '';
      document.body.className = 'ended';
      var p = document.createElement('p');
      p.id = 'ended';
      p.textContent = 'The game has ended. ';
      // The page anew is the game anew, with the file it just stored.
      var again = document.createElement('button');
      again.id = 'play-again';
      again.type = 'button';
      again.textContent = 'Play again';
      again.addEventListener('click', function() { location.reload(); });
      p.appendChild(again);
      document.body.appendChild(p);
      again.focus();
    },
  },

  web_open_page__deps: ['$WebPage'],
  web_open_page: function(pixels, indices, palette, width, height) {
    var canvas = document.getElementById('screen');
    canvas.width = width;
    canvas.height = height;
    WebPage.canvas = canvas;
    // Drawn through an OffscreenCanvas, a picture goes to the screen without a paint
    // of the page on the main thread.
    var target = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
    WebPage.gl = WebGlPicture.create(target, indices, palette);
    // What draws the picture, and the colour indices it shows, for the page test
    // (tests/web/gl_scenarios.mjs) to hold the canvas against.
    Module['pictureBy'] = WebPage.gl ? (WebPage.gl.two ? 'webgl2' : 'webgl') : 'canvas';
    Module['pictureIndices'] = function() { return HEAPU8.slice(indices, indices + width * height); };
    if (!WebPage.gl) {
      WebPage.context = target.getContext('2d', {alpha: false});
      WebPage.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      WebPage.context.putImageData(WebPage.image, 0, 0);
    }
    if (Module['onPageOpened']) Module['onPageOpened']();
    // Leaving the page is closing the window: the quick exit, which saves.
    window.addEventListener('pagehide', function() {
      if (WebPage.ended) return;
      try {
        Module['_web_page_closing']();
      } catch (e) {
        if (e !== 'unwind') throw e;
      }
    });
    // A page kept by the browser and shown again holds an ended game: start anew.
    window.addEventListener('pageshow', function(event) {
      if (event.persisted && WebPage.ended) location.reload();
    });
  },

  web_show_picture__deps: ['$WebPage'],
  web_show_picture: function(left, top, width, height) {
    WebPage.showPart(left, top, width, height);
  },

  web_sleep_until__deps: ['$WebPage'],
  web_sleep_until: function(until) {
    Asyncify.handleSleep(function(wakeUp) {
      if (WebPage.ended) return; // never wakes: the game is over
      var s = {until: until, wakeUp: wakeUp, timer: null};
      WebPage.sleeper = s;
      WebPage.sleepUntil(s);
    });
  },

  web_wake__deps: ['$WebPage'],
  web_wake: function() {
    WebPage.wakeSoon();
  },

  web_page_paused__deps: ['$WebPage'],
  web_page_paused: function() {
    return WebPage.paused() ? 1 : 0;
  },

  web_page_hidden: function() {
    return document.hidden ? 1 : 0;
  },

  web_gamepad_buttons__deps: ['$WebPage'],
  web_gamepad_buttons: function() {
    return WebPage.gamepadButtons();
  },

  // The page opens the phone's own keyboard for the name (hosts/web/page.js).
  web_show_text_entry: function(shown) {
    if (Module['onTextEntry']) Module['onTextEntry'](!!shown);
  },

  web_seconds_since_midnight: function() {
    var now = new Date();
    var midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    return (now.getTime() - midnight.getTime()) / 1000;
  },

  web_toggle_fullscreen: function() {
    var stage = document.getElementById('stage');
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function() {});
    }
  },

  // A file's bytes as a string of char codes 0..255 under the file's name: every byte kept
  // as it is. The table and the old file it replaced (trevlo3.txt.old) are kept so.
  web_stored_file_length: function(name) {
    try {
      var text = localStorage.getItem(UTF8ToString(name));
      return text === null ? -1 : text.length;
    } catch (e) {
      return -1; // storage switched off: the game starts with the defaults
    }
  },

  web_stored_file_bytes: function(name, out) {
    var text = localStorage.getItem(UTF8ToString(name)) || '';
    for (var i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i) & 255;
  },

  // 1 when the storage took the file, else 0.
  web_store_file: function(name, bytes, length) {
    var text = '';
    for (var i = 0; i < length; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
    try {
      localStorage.setItem(UTF8ToString(name), text);
      return 1;
    } catch (e) {
      // full or switched off: the game still ends quietly, as a failed save does; the
      // page says it (hosts/web/page.js)
      if (Module['onStoreFailed']) Module['onStoreFailed'](e);
      return 0;
    }
  },

  web_end_page__deps: ['$WebPage'],
  web_end_page: function() {
    WebPage.end();
    throw 'unwind';
  },
});
