// The page's picture as the graphics processor scales it (hosts/web/web_gl.js) and as the
// canvas does where the browser gives no WebGL: each read back from a screenshot at a few
// sizes and held against the game's own indices scaled by the sharp rule, so either can
// be trusted where the other is missing; and what scaling costs a running game on a
// phone and a laptop against a desktop at a whole factor. page_test.mjs runs these.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

// The 16 colours of the game (picture/screen.cpp).
const PALETTE = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];

// The sharp rule along one side of N canvas pixels showing GAME game pixels: for each
// canvas pixel its first game pixel and the weight of the next (nearest inside a game
// pixel, mixed only in the one canvas pixel where two meet).
export function sharpTaps(n, game) {
  const scale = n / game;
  const taps = [];
  for (let k = 0; k < n; ++k) {
    const at = k + 0.5;
    const first = Math.floor(at / scale - 0.5);
    const next = Math.min(1, Math.max(0, at - (first + 1) * scale + 0.5));
    taps.push({ a: Math.min(game - 1, Math.max(0, first)), b: Math.min(game - 1, Math.max(0, first + 1)), next });
  }
  return taps;
}

// Where no WebGL context can be had: the page must fall back to the 2D canvas.
export function withoutWebGL() {
  for (const kind of [window.HTMLCanvasElement, window.OffscreenCanvas]) {
    if (!kind) continue;
    const get = kind.prototype.getContext;
    kind.prototype.getContext = function (type, ...rest) {
      return /webgl/.test(type) ? null : get.call(this, type, ...rest);
    };
  }
}

function parsePpm(data) {
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString('latin1', 0, 40));
  return { width: Number(header[1]), height: Number(header[2]), rgb: data.subarray(header[0].length) };
}

// The screenshot's device pixels of the picture held against INDICES scaled by the rule to
// WIDTH x HEIGHT device pixels. EXACT: every pixel its rule's colour (give or take the
// rounding of a mix); else a pixel the rule takes from one game pixel must be that one's
// colour, and a mixed one must lie between the colours it mixes (the canvas path mixes
// over less than a pixel).
export function compareWithRule(shot, originX, originY, width, height, indices, exact) {
  const columns = sharpTaps(width, 640), rows = sharpTaps(height, 480);
  let wrong = 0, mixed = 0, first = null;
  const slack = 2;
  for (let y = 0; y < height; ++y) {
    const r = rows[y];
    for (let x = 0; x < width; ++x) {
      const c = columns[x];
      const colours = [[r.a, c.a], [r.a, c.b], [r.b, c.a], [r.b, c.b]].map(([gy, gx]) => PALETTE[indices[gy * 640 + gx]]);
      const i = ((originY + y) * shot.width + originX + x) * 3;
      const pure = (c.next === 0 || c.next === 1) && (r.next === 0 || r.next === 1);
      if (!pure) ++mixed;
      let ok = true;
      for (let ch = 0; ch < 3; ++ch) {
        const got = shot.rgb[i + ch];
        const upper = colours[0][ch] * (1 - c.next) + colours[1][ch] * c.next;
        const lower = colours[2][ch] * (1 - c.next) + colours[3][ch] * c.next;
        const want = upper * (1 - r.next) + lower * r.next;
        if (exact || pure) {
          if (Math.abs(got - want) > slack) ok = false;
        } else {
          const used = colours.map((col) => col[ch]);
          if (got < Math.min(...used) - slack || got > Math.max(...used) + slack) ok = false;
        }
      }
      if (!ok) {
        if (first === null) first = { x, y, got: [...shot.rgb.subarray(i, i + 3)] };
        ++wrong;
      }
    }
  }
  return { wrong, mixed, first };
}

// What the page shows of the picture: where the canvas lies (CSS pixels), what draws it,
// whether at a whole factor, and the game's own indices it shows.
export function pictureShown(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, ratio: window.devicePixelRatio,
             by: Module.pictureBy, whole: canvas.classList.contains('whole'),
             indices: Array.from(Module.pictureIndices()) };
  });
}

// The picture INFO (pictureShown) read back from a screenshot of the page, device pixel by
// device pixel, and held against its indices by the rule: exact where the graphics
// processor or a whole factor draws it. Its size in device pixels and the pixels off.
export async function readBackAgainstRule(page, info, work) {
  const clip = { x: Math.floor(info.x), y: Math.floor(info.y),
                 width: Math.ceil(info.x + info.width) - Math.floor(info.x),
                 height: Math.ceil(info.y + info.height) - Math.floor(info.y) };
  const png = join(work, 'gl-shot.png'), ppm = join(work, 'gl-shot.ppm');
  await page.screenshot({ type: 'png', path: png, clip });
  execFileSync('convert', [png, ppm]);
  const shot = parsePpm(readFileSync(ppm));
  const ratio = shot.width / clip.width;
  const width = Math.round(info.width * ratio), height = Math.round(info.height * ratio);
  const originX = Math.round((info.x - clip.x) * ratio), originY = Math.round((info.y - clip.y) * ratio);
  const exact = info.by !== 'canvas' || info.whole;
  return { width, height, ...compareWithRule(shot, originX, originY, width, height, info.indices, exact) };
}

// Every browser process's CPU time (all threads), the children of this test's own process:
// the graphics process's and the compositor's share, which the main thread's leaves out.
function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // a process that just ended
    }
  }
  const under = (pid) => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  return [...parents.keys()].filter(under);
}

function allProcessesSeconds() {
  let sum = 0;
  for (const pid of descendants(process.pid)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      sum += (Number(fields[11]) + Number(fields[12])) / 100;
    } catch {
      // ended meanwhile
    }
  }
  return sum;
}

// The sizes the picture is read back at: whole factors 1 and 2 (the page asked for whole
// factors only, as the sharp scale would fill these a little more), a fractional 1.6, a
// laptop's wide window where the picture takes its full height beside the words' column
// (1.67) and a phone at 3 device pixels a CSS pixel (Chromium's emulation of one; Firefox
// the same size and ratio without touch); each with the page's address query.
const SIZES = [
  ['1x', { viewport: { width: 700, height: 620 } }, true, '?scale=whole'],
  ['2x', { viewport: { width: 1300, height: 1060 } }, true, '?scale=whole'],
  ['1.6x', { viewport: { width: 1024, height: 1000 } }, false, ''],
  ['1.67x beside the column at 1280x800', { viewport: { width: 1280, height: 800 } }, false, ''],
  ['phone 390x844 @3', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    false, ''],
];

// Freezes the game with its picture (the page hidden: the next poll waits), so the
// screenshot and the indices read are of the same picture.
function freeze() {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
}

export function glScenarios(browser, base, kit) {
  const { instrument, results, check, sleep, work, measure } = kit;
  const sleepUntilPicture = (page) =>
    page.waitForFunction(() => window.Module && Module.pictureBy && Module.pictureFactor !== undefined &&
                         window.trevlo3Presents > 3, null, { timeout: 15000 });

  async function readBack(path) {
    const failed = [];
    for (const [what, base0, whole, query] of SIZES) {
      const options = browser.touch ? base0 : { viewport: base0.viewport, deviceScaleFactor: base0.deviceScaleFactor };
      const context = await browser.newContext(options);
      await context.addInitScript(instrument);
      if (path === 'canvas') await context.addInitScript(withoutWebGL);
      const page = await context.newPage();
      await page.goto(base + query);
      await sleepUntilPicture(page);
      await sleep(700);
      await page.evaluate(freeze);
      await sleep(400);
      const info = await pictureShown(page);
      if (path === 'webgl' && info.by === 'canvas') {
        // Only a browser that gives no page WebGL at all may fall back (headless Firefox
        // without a display has no GL driver).
        const reason = await page.evaluate(() => {
          const canvas = document.createElement('canvas');
          let said = 'no context';
          canvas.addEventListener('webglcontextcreationerror', (e) => { said = e.statusMessage || said; });
          return canvas.getContext('webgl2') || canvas.getContext('webgl') ? null : said;
        });
        check(reason !== null, `${what}: the page drew with the canvas where the browser gives WebGL`);
        results.push([`webgl: not read back`, `this browser gives no WebGL (${reason.replace(/\s+/g, ' ').trim()}); ` +
                      'the page fell back to the canvas', '']);
        await context.close();
        return;
      }
      const expectedBy = path === 'canvas' ? ['canvas'] : ['webgl2', 'webgl'];
      check(expectedBy.includes(info.by), `${what}: the picture is drawn by ${info.by}, not ${path}`);
      const { width, height, wrong, mixed, first } = await readBackAgainstRule(page, info, work);
      const scale = (width / 640).toFixed(3);
      results.push([`${path}, ${what}: picture read back`, `${width}x${height} device pixels (${scale}x, ` +
                    `${info.whole ? 'whole' : 'sharp'}), ${info.by}, ${mixed} on an edge, ${wrong} off the rule`, '0 off the rule']);
      if (info.whole !== whole) failed.push(`${what}: ${info.whole ? 'a whole factor' : 'the sharp scale'} where the other was meant`);
      if (wrong > 0) failed.push(`${what}: ${wrong} of ${width * height} pixels off the rule, the first ${JSON.stringify(first)}`);
      await context.close();
    }
    check(failed.length === 0, failed.join('; '));
  }

  // A running game (the ball steered right) for a few seconds at each size: the main
  // thread's share and all the browser's processes together, and the phone's, the
  // laptop's and the sharp 1920x1080's against 1920x1080 at the whole factor 2 (asked for
  // with ?scale=whole, as the sharp scale fills it otherwise).
  async function costs() {
    const REFERENCE = '1920x1080 whole x2';
    const cases = [
      [REFERENCE, { viewport: { width: 1920, height: 1080 } }, '?scale=whole'],
      ['1920x1080', { viewport: { width: 1920, height: 1080 } }, ''],
      ['1280x800', { viewport: { width: 1280, height: 800 } }, ''],
      ['phone 390x844 @3', SIZES[4][1], ''],
    ];
    const cost = {};
    for (const [what, base0, query] of cases) {
      const options = browser.touch ? base0 : { viewport: base0.viewport, deviceScaleFactor: base0.deviceScaleFactor || 1 };
      const context = await browser.newContext(options);
      await context.addInitScript(instrument);
      const page = await context.newPage();
      await page.goto(base + query);
      await sleepUntilPicture(page);
      await sleep(500);
      await page.keyboard.press('Enter');
      await sleep(400);
      await page.keyboard.press('Space');
      await sleep(400);
      await page.keyboard.press('ArrowRight');
      await sleep(500);
      const clock = await context.mainThreadClock(page);
      const all0 = allProcessesSeconds(), t0 = performance.now();
      const m = await measure(page, clock, 5);
      const all = ((allProcessesSeconds() - all0) / ((performance.now() - t0) / 1000)) * 100;
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { height: r.height, whole: document.getElementById('screen').classList.contains('whole'),
                 by: Module.pictureBy, ratio: devicePixelRatio };
      });
      const scale = box.height * box.ratio / 480;
      if (what === REFERENCE)
        check(box.whole && scale === 2, `${REFERENCE}: the picture is ${scale.toFixed(3)}x ${box.whole ? 'whole' : 'sharp'}`);
      cost[what] = m.cost;
      results.push([`running game at ${what}: main thread`, `${m.cost.toFixed(2)} % of a core (all the browser's ` +
                    `processes ${all.toFixed(1)} %), ${m.rate.toFixed(1)} pictures a second, ${box.by}, ` +
                    `${scale.toFixed(3)}x ${box.whole ? 'whole' : 'sharp'}, ` +
                    `picture ${(box.height / options.viewport.height * 100).toFixed(1)} % of the height`, '']);
      await context.close();
    }
    for (const [what] of cases.slice(1)) {
      const ratio = cost[what] / cost[REFERENCE];
      results.push([`running game at ${what} against ${REFERENCE}`, `${ratio.toFixed(2)} times the main thread's share`,
                    `at most 1.3: ${ratio <= 1.3 ? 'met' : 'MISSED'}`]);
    }
  }

  return [
    ['the picture through WebGL, read back at 1x, 2x, 1.6x, 1.67x and a phone', () => readBack('webgl')],
    ['the picture through the canvas without WebGL, read back at 1x, 2x, 1.6x, 1.67x and a phone', () => readBack('canvas')],
    ['what scaling costs a running game', costs],
  ];
}
