// The JavaScript half of the browser host (hosts/web/web_host.cpp): the canvas, the
// sleeps, the file in localStorage, fullscreen and the end of the game.
mergeInto(LibraryManager.library, {
  $WebPage__postset: 'WebPage.init();',
  $WebPage: {
    canvas: null,
    context: null,
    image: null,
    sleeper: null, // the wait in progress: {until, wakeUp, timer}
    channel: null,
    ended: false,
    storageKey: null, // the settings file's name

    init: function() {
      WebPage.channel = new MessageChannel();
      WebPage.channel.port1.onmessage = function() { WebPage.checkSleeper(); };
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
      p.textContent = 'The game has ended. Reload the page to play again.';
      document.body.appendChild(p);
    },
  },

  web_open_page__deps: ['$WebPage'],
  web_open_page: function(pixels, width, height, fileName) {
    WebPage.storageKey = UTF8ToString(fileName);
    var canvas = document.getElementById('screen');
    canvas.width = width;
    canvas.height = height;
    WebPage.canvas = canvas;
    // Drawn through an OffscreenCanvas, a picture goes to the screen without a paint
    // of the page on the main thread.
    var target = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
    WebPage.context = target.getContext('2d', {alpha: false});
    WebPage.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    WebPage.context.putImageData(WebPage.image, 0, 0);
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
    WebPage.context.putImageData(WebPage.image, 0, 0, left, top, width, height);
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
    var s = WebPage.sleeper;
    if (s) queueMicrotask(function() { WebPage.resume(s); });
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

  // The file's bytes as a string of char codes 0..255: every byte kept as it is.
  web_stored_file_length__deps: ['$WebPage'],
  web_stored_file_length: function() {
    try {
      var text = localStorage.getItem(WebPage.storageKey);
      return text === null ? -1 : text.length;
    } catch (e) {
      return -1; // storage switched off: the game starts with the defaults
    }
  },

  web_stored_file_bytes__deps: ['$WebPage'],
  web_stored_file_bytes: function(out) {
    var text = localStorage.getItem(WebPage.storageKey) || '';
    for (var i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i) & 255;
  },

  web_store_file__deps: ['$WebPage'],
  web_store_file: function(bytes, length) {
    var text = '';
    for (var i = 0; i < length; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
    try {
      localStorage.setItem(WebPage.storageKey, text);
    } catch (e) {
      // full or switched off: the game still ends quietly, as a failed save does
    }
  },

  web_end_page__deps: ['$WebPage'],
  web_end_page: function() {
    WebPage.end();
    throw 'unwind';
  },
});
