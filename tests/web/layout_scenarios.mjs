// The page around the picture on phones and tablets, in both browsers: the layouts of many
// screen sizes (nothing of the page under the picture or under a phone's notch and home
// bar, a wider screen never a smaller picture), the touch controls' sizes, fullscreen left
// again, the status line's words when storage fails or the program does not load, the
// program's download shown as it comes, a tap continuing after the name entry, and the
// bytes a first visit downloads. page_test.mjs runs them: layoutScenarios(kit, browser).
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// The site as a web server sends it, counting the bytes of each file it sends. WASM
// changes trevlo3.wasm: 'missing' (404), 'cut' (its first half), 'slow' (sent in pieces
// over about a second and a half); 'missing script' leaves out trevlo3.js.
function serveCounting(siteDir, wasm = 'as built') {
  const sent = new Map();
  const server = createServer(async (request, response) => {
    const file = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    let body;
    try {
      if (file.includes('/') || file.includes('..')) throw new Error('not a file of the site');
      body = readFileSync(join(siteDir, file));
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (file === 'trevlo3.wasm' && wasm === 'missing' || file === 'trevlo3.js' && wasm === 'missing script') {
      response.writeHead(404).end();
      return;
    }
    if (file === 'trevlo3.wasm' && wasm === 'cut') body = body.subarray(0, body.length >> 1);
    sent.set(file, (sent.get(file) || 0) + body.length);
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                              'Content-Length': body.length });
    if (file === 'trevlo3.wasm' && wasm === 'slow') {
      const piece = Math.ceil(body.length / 30);
      for (let at = 0; at < body.length && !response.destroyed; at += piece) {
        response.write(body.subarray(at, at + piece));
        await new Promise((done) => setTimeout(done, 50));
      }
      response.end();
      return;
    }
    response.end(body);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    server, sent, base: `http://127.0.0.1:${server.address().port}/`,
    stop: () => { server.closeAllConnections(); return new Promise((closed) => server.close(closed)); },
  })));
}

// Chromium's phone: a finger for a pointer. Firefox emulates no touch screen: its page is
// told of a first touch, which turns on the same touch layout.
function touchOptions(browser, width, height) {
  return browser.touch ? { viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }
                       : { viewport: { width, height } };
}
function firstTouch() {
  addEventListener('DOMContentLoaded', () => window.dispatchEvent(new Event('touchstart')));
}

// What of the page lies under the picture, outside the screen's safe area (the insets), or
// is a touch control smaller than 48x48 CSS pixels; and the picture's size.
function lookAtLayout() {
  const picture = document.getElementById('screen').getBoundingClientRect();
  const probe = document.getElementById('insets');
  const inset = (side) => (probe ? parseFloat(getComputedStyle(probe)[`padding${side}`]) || 0 : 0);
  const safe = { left: inset('Left'), top: inset('Top'), right: innerWidth - inset('Right'),
                 bottom: innerHeight - inset('Bottom') };
  const name = (e) => e.getAttribute('aria-label') || e.id || e.tagName.toLowerCase();
  const shown = (e) => e.offsetParent !== null && getComputedStyle(e).visibility !== 'hidden';
  const elements = [...document.querySelectorAll('#bar h1, #help, #status, button')].filter(shown);
  const under = [], outside = [], small = [];
  for (const e of elements) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    const overlap = Math.min(r.right, picture.right) - Math.max(r.left, picture.left) > 0.5 &&
      Math.min(r.bottom, picture.bottom) - Math.max(r.top, picture.top) > 0.5;
    if (overlap) under.push(name(e));
    if (r.left < safe.left - 0.5 || r.top < safe.top - 0.5 || r.right > safe.right + 0.5 ||
        r.bottom > safe.bottom + 0.5) outside.push(name(e));
    if (e.tagName === 'BUTTON' && (r.width < 48 || r.height < 48)) small.push(`${name(e)} ${r.width}x${r.height}`);
    if (e.tagName === 'BUTTON' && e.scrollWidth > e.clientWidth + 1) small.push(`${name(e)}'s words wider than it`);
  }
  // A tap anywhere on a button is the button's, its right end included.
  for (const e of elements.filter((b) => b.tagName === 'BUTTON')) {
    const r = e.getBoundingClientRect();
    const hit = document.elementFromPoint(r.right - 2, r.top + r.height / 2);
    if (hit && hit !== e && !e.contains(hit)) under.push(`${name(e)}'s right end`);
  }
  if (picture.left < safe.left - 0.5 || picture.top < safe.top - 0.5 || picture.right > safe.right + 0.5 ||
      picture.bottom > safe.bottom + 0.5) outside.push('the picture');
  return { width: picture.width, height: picture.height, under, outside, small,
           help: elements.some((e) => e.id === 'help') };
}

function setInsets(insets) {
  for (const side of ['top', 'right', 'bottom', 'left'])
    document.documentElement.style.setProperty(`--test-inset-${side}`, `${insets[side] || 0}px`);
  window.dispatchEvent(new Event('resize'));
}

const PORTRAIT = [[320, 480], [360, 640], [375, 667], [390, 844], [412, 915], [768, 1024], [820, 1180],
  [1024, 1366]];
const LANDSCAPE = [[480, 320], [568, 320], [640, 360], [667, 375], [740, 360], [800, 360], [844, 390],
  [915, 412], [1024, 768], [1180, 820], [1366, 1024]];
// A phone's notch at its side and its home bar below it, as an iPhone's on its side and
// upright.
const SIDE_INSETS = { left: 47, right: 47, bottom: 21 };
const UPRIGHT_INSETS = { top: 47, bottom: 34 };

// Desktop windows (a mouse for a pointer) at one and two device pixels a CSS pixel: the
// tablets' sizes of the table above and laptops' and monitors'.
const DESKTOP = [[1024, 768], [1180, 820], [1366, 1024], [1280, 800], [1280, 1024], [1366, 768], [1440, 900],
  [1600, 900], [1920, 1080], [2560, 1440]];
const DESKTOP_RATIO_2 = [[1280, 800], [1440, 900], [1920, 1080]];
// The gap the page keeps between the picture and the words below it.
const WORDS_GAP = 6;
// A window wide enough for the picture at its full height and a column of this width at
// its left (CSS pixels) has the heading, the status line and the words in that column.
const COLUMN = 200;
// The laptops' and monitors' windows wide enough for it: the picture there takes the
// window's full height.
const WIDE = [[1280, 800], [1366, 768], [1440, 900], [1600, 900], [1920, 1080], [2560, 1440]];
const WIDE_RATIO_2 = [[1280, 800], [1920, 1080]];

// The room a desktop page has for the picture (in CSS pixels): in a wide window the
// window beside the column; else between the heading's bar and the words below. And the
// picture, and whether the page laid it out with the column.
function lookAtDesktop([gap, column]) {
  const canvas = document.getElementById('screen');
  const picture = canvas.getBoundingClientRect();
  const bar = document.getElementById('bar');
  const help = document.getElementById('help');
  const barBottom = bar.getBoundingClientRect().bottom;
  const wide = (innerWidth - column) * 480 >= innerHeight * 640;
  const room = wide ? { width: innerWidth - column, height: innerHeight }
                    : { width: innerWidth, height: innerHeight - barBottom - help.offsetHeight - gap };
  return { room, wide, column: bar.classList.contains('column'), left: picture.left, width: picture.width,
           height: picture.height, whole: canvas.classList.contains('whole'), ratio: devicePixelRatio,
           barBottom, helpHeight: help.offsetHeight, page: [innerWidth, innerHeight] };
}

// In a wide window: the heading, the Fullscreen button, the words and the pause's line
// (where shown) that are not wholly in the column, or not wholly shown there (cut off,
// or their words wider than they are), and the words that lie over the heading's bar.
function lookAtColumn(column) {
  const faults = [];
  const bar = document.getElementById('bar').getBoundingClientRect();
  const picture = document.getElementById('screen').getBoundingClientRect();
  for (const id of ['bar', 'fullscreen', 'help', 'paused']) {
    const e = document.getElementById(id);
    if (id === 'paused' && e.hidden) continue;
    const r = e.getBoundingClientRect();
    if (e.offsetParent === null || r.width === 0 || r.height === 0) faults.push(`${id} not shown`);
    else if (r.left < -0.5 || r.right > column + 0.5 || r.top < -0.5 || r.bottom > innerHeight + 0.5)
      faults.push(`${id} at ${r.left},${r.top} ${r.width}x${r.height}, outside the column`);
    if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) faults.push(`${id} cut off`);
    if (r.right > picture.left + 0.5) faults.push(`${id} reaches the picture`);
  }
  const help = document.getElementById('help').getBoundingClientRect();
  if (help.top < bar.bottom - 0.5) faults.push(`the words at ${help.top}, over the bar down to ${bar.bottom}`);
  return faults;
}

// Two of the browser's renderings: the page's resize steps (and so its layout) have run
// for the size it had before them.
function afterTwoFrames() {
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done([innerWidth, innerHeight]))));
}

// The desktop page once it is WIDTH x HEIGHT and laid out for it (a busy machine may take
// a while over the resize): two renderings after the new size shows, the same two looks.
async function desktopAt(page, width, height) {
  await page.setViewportSize({ width, height });
  let last = '';
  for (let i = 0; i < 50; ++i) {
    const [w, h] = await page.evaluate(afterTwoFrames);
    if (w !== width || h !== height) {
      await new Promise((done) => setTimeout(done, 100));
      continue;
    }
    const now = JSON.stringify(await page.evaluate(lookAtDesktop, [WORDS_GAP, COLUMN]));
    if (now === last) return JSON.parse(now);
    last = now;
  }
  throw new Error(`the page did not settle at ${width}x${height}`);
}

export function layoutScenarios(kit, browser) {
  const { check, results, sleep, expectText, WHITE, COVERED, TITLE, LOW_TABLE } = kit;

  async function touchPage(base, width, height, initScripts = [], goto = true, scale = 2) {
    const options = touchOptions(browser, width, height);
    if (options.deviceScaleFactor) options.deviceScaleFactor = scale;
    const context = await browser.newContext(options);
    if (!browser.touch) await context.addInitScript(firstTouch);
    for (const script of initScripts) await context.addInitScript(script);
    const page = await context.newPage();
    if (goto) await page.goto(base);
    return { context, page };
  }

  // The program runs and has the picture: its download is over.
  const started = (page) => page.waitForFunction(
    () => (document.getElementById('loading') || { hidden: true }).hidden && window.Module &&
      Module.pictureFactor !== undefined,
    null, { timeout: 15000 }).then(() => sleep(300));

  // Every size, without insets and with a phone's: what is covered, and the picture.
  async function layouts() {
    const { base, stop } = await serveCounting(kit.siteDir);
    const { context, page } = await touchPage(base, 640, 360);
    await started(page);
    const faults = [];
    const sizes = new Map();
    for (const [insets, list] of [[{}, PORTRAIT], [{}, LANDSCAPE], [UPRIGHT_INSETS, PORTRAIT], [SIDE_INSETS, LANDSCAPE]]) {
      for (const [width, height] of list) {
        await page.setViewportSize({ width, height });
        await page.evaluate(setInsets, insets);
        await sleep(150);
        const seen = await page.evaluate(lookAtLayout);
        const withInsets = Object.keys(insets).length > 0;
        const what = `${width}x${height}${withInsets ? ` insets ${JSON.stringify(insets).replace(/"/g, '')}` : ''}`;
        const covered = [...seen.under.map((n) => `${n} under the picture`),
          ...seen.outside.map((n) => `${n} outside the safe area`), ...seen.small.map((n) => `${n}: too small`)];
        results.push([`layout ${what}`, `picture ${seen.width}x${seen.height}, help line ${seen.help ? 'shown' : 'hidden'}, ` +
                      `${covered.length ? covered.join(', ') : 'nothing covered'}`, 'nothing covered']);
        if (covered.length) faults.push(`${what}: ${covered.join(', ')}`);
        if (!withInsets) sizes.set(`${width}x${height}`, seen);
      }
    }
    // A wider screen of the same height never gets a smaller picture.
    const all = [...PORTRAIT, ...LANDSCAPE];
    for (const [w1, h1] of all) {
      for (const [w2, h2] of all) {
        if (h1 !== h2 || w2 <= w1) continue;
        const narrow = sizes.get(`${w1}x${h1}`), wide = sizes.get(`${w2}x${h2}`);
        if (wide.width < narrow.width) faults.push(`${w2}x${h2} shows ${wide.width} wide, ${w1}x${h1} ${narrow.width}`);
      }
    }
    const a = sizes.get('640x360'), b = sizes.get('740x360');
    results.push(['picture at 740x360 against 640x360', `${b.width}x${b.height} against ${a.width}x${a.height}`,
                  'at least as large']);
    check(faults.length === 0, `layouts with faults:\n  ${faults.join('\n  ')}`);
    await context.close();
    await stop();
  }

  // A desktop window of every size, as the page fills it by default and with ?scale=whole:
  // nothing under the picture; by default the picture fills the room's limiting side to
  // 99 % or more, with ?scale=whole it takes the largest whole factor that fits. A wide
  // window has the column, the words and the button in it and shown, the pause's line
  // too, and the picture takes its full height; a squarer one the heading above. And
  // where the rule turns, with the column and without: a whole factor kept where it fills
  // the room's height to within 4 device pixels, the sharp scale from 5 on (960 high up
  // to a room of 964).
  async function desktopLayouts() {
    const { base, stop } = await serveCounting(kit.siteDir);
    const faults = [];
    for (const [ratio, list, wide] of [[1, DESKTOP, WIDE], [2, DESKTOP_RATIO_2, WIDE_RATIO_2]]) {
      for (const query of ['', '?scale=whole']) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio });
        const page = await context.newPage();
        await page.goto(base + query);
        await started(page);
        const sizes = [...list, ...wide.filter(([w, h]) => !list.some(([w2, h2]) => w === w2 && h === h2))];
        for (const [width, height] of sizes) {
          const desk = await desktopAt(page, width, height);
          const seen = await page.evaluate(lookAtLayout);
          const what = `desktop ${width}x${height}${ratio === 1 ? '' : ` @${ratio}`}${query}`;
          const covered = [...seen.under.map((n) => `${n} under the picture`),
            ...seen.outside.map((n) => `${n} outside the page`)];
          if (desk.wide) covered.push(...await page.evaluate(lookAtColumn, COLUMN));
          const fill = Math.max(desk.height / desk.room.height, desk.width / desk.room.width);
          const factor = desk.width * ratio / 640;
          const ofWindow = desk.height / height;
          results.push([`layout ${what}`, `picture ${desk.width}x${desk.height} (${factor.toFixed(3)}x ` +
                        `${desk.whole ? 'whole' : 'sharp'}) at ${desk.left}, ${(fill * 100).toFixed(1)} % of the ` +
                        `room's ${desk.room.width}x${desk.room.height}, ${(ofWindow * 100).toFixed(1)} % of the ` +
                        `window's height, ${desk.column ? 'the column' : 'the heading above'}, ` +
                        `${covered.length ? covered.join(', ') : 'nothing covered'}`,
                        query ? 'the largest whole factor' : 'at least 99 %']);
          if (covered.length) faults.push(`${what}: ${covered.join(', ')}`);
          if (desk.column !== desk.wide) faults.push(`${what}: ${desk.column ? 'the column' : 'the heading above'}`);
          const meantWide = wide.some(([w, h]) => w === width && h === height);
          if (meantWide && !desk.wide) faults.push(`${what}: no room for the column beside the picture`);
          // Centred in the window where the picture that high leaves the column's width at
          // both sides, else in the room beside the column.
          const centre = desk.wide && (width - 2 * COLUMN) * 480 < height * 640 ? (COLUMN + width) / 2 : width / 2;
          if (Math.abs(desk.left + desk.width / 2 - centre) > 1)
            faults.push(`${what}: the picture's middle at ${desk.left + desk.width / 2}, not ${centre}`);
          if (!query && fill < 0.99) faults.push(`${what}: the picture fills ${(fill * 100).toFixed(1)} % of the room`);
          if (!query && meantWide && ofWindow < 0.99)
            faults.push(`${what}: the picture ${(ofWindow * 100).toFixed(1)} % of the window's height`);
          const next = Math.round(factor) + 1;
          if (query && (!desk.whole || Math.abs(factor - Math.round(factor)) > 1e-9 ||
                        (640 * next <= desk.room.width * ratio && 480 * next <= desk.room.height * ratio)))
            faults.push(`${what}: ${factor}x ${desk.whole ? 'whole' : 'sharp'}, not the largest whole factor`);
          if (desk.wide) {
            // Paused: its line in the column, the words pushed down, the picture where it was.
            await page.evaluate(kit.tellPage, ['hidden', true]);
            const paused = await desktopAt(page, width, height);
            const column = await page.evaluate(lookAtColumn, COLUMN);
            const shown = await page.evaluate(() => !document.getElementById('paused').hidden);
            await page.evaluate(kit.tellPage, ['hidden', false]);
            if (!shown) column.push('no pause line');
            if (paused.left !== desk.left || paused.height !== desk.height) column.push('the picture moved');
            if (column.length) faults.push(`${what} paused: ${column.join(', ')}`);
          }
        }
        if (ratio === 1) {
          const at = await desktopAt(page, 1920, 1080);
          if (!query && at.whole) faults.push('desktop 1920x1080: a whole factor where the sharp scale fills more');
          // With the heading above at 1366 wide, the room's height 960 and a few pixels
          // more; with the column at 1920 wide, the window's.
          for (const width of [1366, 1920]) {
            const words = await desktopAt(page, width, 1080);
            for (const over of [0, 4, 5, 20]) {
              const height = 960 + over + (words.wide ? 0 : words.barBottom + words.helpHeight + WORDS_GAP);
              const desk = await desktopAt(page, width, height);
              const whole = query !== '' || over <= 4;
              const expected = whole ? 960 : 960 + over;
              const what = `room 960+${over} high at ${width} wide${desk.wide ? ' beside the column' : ''}${query}`;
              results.push([what, `picture ${desk.width}x${desk.height} ${desk.whole ? 'whole' : 'sharp'}`,
                            `${expected} high, ${whole ? 'whole' : 'sharp'}`]);
              if (desk.wide !== (width === 1920) || desk.room.height !== 960 + over || desk.whole !== whole ||
                  desk.height !== expected)
                faults.push(`${what}: a room of ${desk.room.height}, the picture ${desk.width}x${desk.height} ` +
                            `${desk.whole ? 'whole' : 'sharp'}, not ${expected} high ${whole ? 'whole' : 'sharp'}`);
            }
          }
        }
        await context.close();
      }
    }
    check(faults.length === 0, `desktop layouts with faults:\n  ${faults.join('\n  ')}`);
    await stop();
  }

  // A wide screen whose first touch comes after the page laid itself out for a mouse (as
  // Firefox's here, told of the touch once loaded), paused: the touch layout's heading at
  // the side, the help still hidden, nothing under the picture.
  async function pausedAfterFirstTouch() {
    const { base, stop } = await serveCounting(kit.siteDir);
    const { context, page } = await touchPage(base, 1560, 1000);
    await started(page);
    await page.evaluate(kit.tellPage, ['hidden', true]);
    await sleep(300);
    const seen = await page.evaluate(lookAtLayout);
    const column = await page.evaluate(() => document.getElementById('bar').classList.contains('column'));
    await page.evaluate(kit.tellPage, ['hidden', false]);
    results.push(['paused at 1560x1000 after a first touch', `help line ${seen.help ? 'shown' : 'hidden'}, ` +
                  `${seen.under.length ? seen.under.join(', ') + ' under the picture' : 'nothing covered'}`,
                  'help hidden, nothing covered']);
    check(!column && !seen.help && seen.under.length === 0,
          `paused after a first touch: ${column ? 'the column, ' : ''}help ${seen.help ? 'shown' : 'hidden'}, ` +
          `under the picture: ${seen.under.join(', ')}`);
    await context.close();
    await stop();
  }

  // The Fullscreen button on a phone, and in fullscreen the button that leaves it, both
  // a fingertip's size and clear of the picture; and the ended page's Play again.
  async function fullscreenAndPlayAgain() {
    const { base, stop } = await serveCounting(kit.siteDir);
    const { context, page } = await touchPage(base, 740, 360);
    await started(page);
    const button = () => page.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return { width: r.width, height: r.height, text: document.getElementById('fullscreen').textContent };
    });
    const before = await button();
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 3000 })
      .catch(() => { throw new Error('the Fullscreen button did not fill the screen'); });
    await sleep(300);
    const inside = await button();
    const seen = await page.evaluate(lookAtLayout);
    check(inside.text === 'Leave fullscreen', `in fullscreen the button reads "${inside.text}"`);
    check(seen.under.length === 0 && seen.small.length === 0,
          `in fullscreen: ${[...seen.under, ...seen.small].join(', ')}`);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 3000 })
      .catch(() => { throw new Error('the Leave fullscreen button did not leave fullscreen'); });
    await page.keyboard.press('F12');
    await page.waitForFunction(() => document.getElementById('play-again') !== null, null, { timeout: 5000 });
    const again = await page.evaluate(() => {
      const r = document.getElementById('play-again').getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    results.push(['touch buttons', `Fullscreen ${before.width}x${before.height}, Leave fullscreen ` +
                  `${inside.width}x${inside.height}, Play again ${again.width}x${again.height}`, 'at least 48x48']);
    for (const [what, b] of [['Fullscreen', before], ['Leave fullscreen', inside], ['Play again', again]])
      check(b.width >= 48 && b.height >= 48, `${what} is ${b.width}x${b.height}`);
    await context.close();
    await stop();
  }

  // Storage the table cannot be kept in: full (the game's own write refused) or blocked
  // altogether. The line says it once, with the reason, and the help line no longer
  // promises to keep the scores.
  function storageFull() {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === 'trevlo3.txt') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  }
  function storageBlocked() {
    Object.defineProperty(window, 'localStorage', {
      configurable: true, get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
  }
  async function storageFailures() {
    const { base, stop } = await serveCounting(kit.siteDir);
    for (const [what, script, reason] of [['full', storageFull, 'its storage for this site is full'],
      ['blocked', storageBlocked, 'its settings block storage for this site']]) {
      const { context, page } = await touchPage(base, 844, 390, [script]);
      await started(page);
      for (let i = 0; i < 2; ++i) { // hidden twice: the game stores twice
        await page.evaluate(kit.tellPage, ['hidden', true]);
        await sleep(300);
        await page.evaluate(kit.tellPage, ['hidden', false]);
        await sleep(300);
      }
      const line = await page.evaluate(() => {
        const s = document.getElementById('status');
        return { text: s.textContent.trim(), role: s.getAttribute('role'), shown: s.offsetParent !== null,
                 help: document.getElementById('help').textContent };
      });
      const expected = `Scores cannot be kept in this browser: ${reason}.`;
      results.push([`storage ${what}`, `"${line.text}" (role ${line.role})`, expected]);
      check(line.shown && line.text === expected, `storage ${what}: the status line says "${line.text}"`);
      check(line.role === 'status' || line.role === 'alert', `storage ${what}: the line's role is ${line.role}`);
      check(!line.help.includes('stay in this browser'), `storage ${what}: the help still says the scores stay`);
      const seen = await page.evaluate(lookAtLayout);
      check(seen.under.length === 0, `storage ${what}: under the picture: ${seen.under.join(', ')}`);
      await context.close();
    }
    await stop();
  }

  // trevlo3.wasm missing or cut short, trevlo3.js missing: the line names the file and
  // what to do.
  async function loadFailures() {
    for (const [wasm, file] of [['missing', 'trevlo3.wasm'], ['cut', 'trevlo3.wasm'], ['missing script', 'trevlo3.js']]) {
      const { base, stop } = await serveCounting(kit.siteDir, wasm);
      const { context, page } = await touchPage(base, 390, 844);
      await page.waitForFunction(() => document.getElementById('status').getAttribute('role') === 'alert', null,
                                 { timeout: 10000 })
        .catch(() => { throw new Error(`${file} ${wasm}: no alert within 10 s`); });
      const line = await page.evaluate(() => ({ text: document.getElementById('status').textContent.trim(),
        loading: document.getElementById('loading').hidden }));
      const what = `${wasm === 'cut' ? 'trevlo3.wasm' : file} ${wasm}`;
      results.push([what, `"${line.text}"`, 'the file and what to do']);
      check(line.text.includes(file) && /Reload the page/.test(line.text), `${what}: the line says "${line.text}"`);
      check(line.loading, `${what}: the progress bar is still shown`);
      check((line.text.match(/could not start/g) || []).length === 1, `${what}: said more than once`);
      await context.close();
      await stop();
    }
  }

  // A slow download: the progress bar, with the bytes come of the length the server gave,
  // while it lasts; gone when the menu shows.
  async function progress() {
    const { base, stop } = await serveCounting(kit.siteDir, 'slow');
    const total = readFileSync(join(kit.siteDir, 'trevlo3.wasm')).length;
    const { context, page } = await touchPage(base, 844, 390, [], false);
    const seen = [];
    const looking = page.goto(base).then(async () => {
      for (let i = 0; i < 100; ++i) {
        const bar = await page.evaluate(() => {
          const p = document.querySelector('[role=progressbar]');
          return p && !p.hidden && p.offsetParent !== null
            ? { value: p.value, max: p.max, text: p.getAttribute('aria-valuetext') } : null;
        }).catch(() => null);
        if (bar) seen.push(bar);
        else if (seen.length) break;
        await sleep(40);
      }
    });
    await looking;
    await started(page);
    const partial = seen.filter((b) => b.max === total && b.value > 0 && b.value < total);
    const kb = Math.round(total / 1024);
    results.push(['progress while trevlo3.wasm comes', `${seen.length} looks, ${partial.length} part-way, e.g. ` +
                  `"${partial.length ? partial[partial.length >> 1].text : '-'}"`, `of ${kb} KB`]);
    check(partial.length >= 2 && partial.every((b) => b.text.endsWith(`of ${kb} KB`)),
          `the progress bar showed ${JSON.stringify(seen.slice(0, 5))}`);
    check(await page.evaluate(() => document.getElementById('loading').offsetParent === null),
          'the progress bar stays after the menu shows');
    await context.close();
    await stop();
  }

  // A tap on the picture: through Chromium's touch input, or as the pointer events a
  // finger gives in Firefox.
  async function tapPicture(page, context) {
    if (browser.touch) {
      const cdp = await context.newCDPSession(page);
      const { x, y } = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await sleep(80);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } else {
      await page.evaluate(async () => {
        const canvas = document.getElementById('screen');
        const finger = { pointerId: 7, pointerType: 'touch', isPrimary: true, bubbles: true };
        canvas.dispatchEvent(new PointerEvent('pointerdown', finger));
        await new Promise((done) => setTimeout(done, 80));
        canvas.dispatchEvent(new PointerEvent('pointerup', finger));
      });
    }
    await sleep(200);
  }

  // After the name is stored the table waits for any key: a tap on the picture is one.
  async function tapAfterNameEntry() {
    const { base, stop } = await serveCounting(kit.siteDir);
    // Upright on Chromium's phone; on Firefox, at one device pixel a CSS pixel, a screen
    // on its side where the picture is twice its size, for the screenshots to read.
    const [width, height] = browser.touch ? [390, 844] : [1560, 1000];
    const { context, page } = await touchPage(base, width, height, [(file) => {
      if (location.pathname === '/' && !sessionStorage.getItem('set')) {
        localStorage.setItem('trevlo3.txt', file);
        sessionStorage.setItem('set', '1');
      }
    }].map((f) => `(${f})(${JSON.stringify(LOW_TABLE)})`), true, 3);
    await expectText(page, 11, 29, WHITE, '-> Play Game  ');
    await page.keyboard.press('Enter');
    await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
    await tapPicture(page, context);
    await expectText(page, 1, 1, WHITE, 'Progress:0%', COVERED);
    await kit.giveUp(page, () => page.keyboard.press('Escape'));
    await page.keyboard.press('Escape');
    await expectText(page, 9, 29, WHITE, 'Trevlo 3: High Score!');
    await page.waitForFunction(() => document.activeElement.id === 'text-entry', null, { timeout: 2000 })
      .catch(() => { throw new Error('the name entry did not bring up the text input'); });
    await page.keyboard.type('Tap');
    await expectText(page, 11, 29, WHITE, '-> Tap ');
    await page.keyboard.press('Enter');
    await expectText(page, 11, 29, WHITE, '#1: Tap');
    await tapPicture(page, context);
    await expectText(page, 9, 29, WHITE, TITLE, 0, 20);
    results.push(['a tap after the name entry', 'the menu shows', 'as a key would']);
    await context.close();
    await stop();
  }

  // The first visit: the bytes the server sends, against the page's own size, once the
  // service worker keeps the page.
  async function firstVisitBytes() {
    const { base, sent, stop } = await serveCounting(kit.siteDir);
    const context = await browser.newContext({ viewport: { width: 1300, height: 1060 } });
    const page = await context.newPage();
    await page.goto(base);
    await expectText(page, 11, 29, WHITE, '-> Play Game  ');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 })
      .catch(() => { throw new Error('the service worker did not control the page within 10 s'); });
    await sleep(500);
    const size = readdirSync(kit.siteDir).reduce((sum, f) => sum + readFileSync(join(kit.siteDir, f)).length, 0);
    const total = [...sent.values()].reduce((a, b) => a + b, 0);
    const twice = [...sent].filter(([f, n]) => n > readFileSync(join(kit.siteDir, f)).length).map(([f]) => f);
    results.push(['first visit: bytes sent', `${total} for a page of ${size} (${(total / size).toFixed(2)}x)` +
                  `${twice.length ? `, twice: ${twice.join(' ')}` : ''}`, 'at most 1.1x']);
    check(total <= 1.1 * size, `the first visit sent ${total} bytes for a page of ${size}`);
    check(!twice.includes('trevlo3.wasm') && !twice.includes('trevlo3.js'), `sent twice: ${twice.join(' ')}`);
    // And the page kept: with the server stopped, a reload plays.
    await stop();
    await page.reload();
    await expectText(page, 11, 29, WHITE, '-> Play Game  ');
    await context.close();
  }

  return [
    ['layouts: portrait, landscape, tablets, with and without insets', layouts],
    ['layouts: desktop windows, by default and with ?scale=whole', desktopLayouts],
    ['layouts: paused after a first touch on a wide screen', pausedAfterFirstTouch],
    ['touch buttons: Fullscreen, Leave fullscreen, Play again', fullscreenAndPlayAgain],
    ['the status line: storage full or blocked', storageFailures],
    ['the status line: trevlo3.wasm missing or cut, trevlo3.js missing', loadFailures],
    ['the progress bar while the program loads', progress],
    ['a tap continues after the name entry', tapAfterNameEntry],
    ['first visit: each file downloaded once', firstVisitBytes],
  ];
}
