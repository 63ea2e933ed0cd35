// The page's picture as the graphics processor scales it (hosts/web/web_gl.js) and as the
// canvas does where the browser gives no WebGL: each read back from a screenshot at a few
// sizes and held against the game's own indices scaled by the sharp rule, so either can
// be trusted where the other is missing; and what scaling costs a running game on a
// phone and a laptop against a desktop at a whole factor. page_test.mjs runs these.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from './drivers.mjs';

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

// The floor under the main thread's share (page_test.mjs serves it as /floor.html): a bare
// page putting a 640x480 picture on a canvas as the game's page does (an OffscreenCanvas,
// one timeout to each deadline) at ?rate= pictures a second, one pixel changed a picture
// and nothing else. ?by= is what draws the game's picture (Module.pictureBy): through
// WebGL the indices go to a texture and a draw puts them on the canvas, as the page
// does; with the canvas, at ?factor= F above 1, drawn F times the size as the page draws
// a picture it shows at a fractional scale. The whole picture each time, as the menu's
// rain changes it all over. The share of the main thread swings with the machine's state
// by up to two times; the game's share above this floor, measured right after it in the
// same browser, hardly does. A floor drawn by another path than the game's measures the
// other path: a 2D canvas composited on a software graphics processor costs the main
// thread more than the game's WebGL does there.
export const FLOOR_PAGE = `<!doctype html><title>floor</title>
<canvas id="screen" width="640" height="480"></canvas>
<script>
  const query = new URLSearchParams(location.search);
  const rate = Number(query.get('rate')), factor = Number(query.get('factor') || 1);
  const by = query.get('by') || 'canvas';
  const canvas = document.getElementById('screen').transferControlToOffscreen();
  const indices = new Uint8Array(640 * 480);
  const show = by === 'canvas' ? canvasPicture() : webGlPicture();
  function canvasPicture() {
    canvas.width = 640 * factor;
    canvas.height = 480 * factor;
    const context = canvas.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = false;
    const source = factor === 1 ? context : new OffscreenCanvas(640, 480).getContext('2d', { alpha: false });
    const image = new ImageData(640, 480);
    return () => {
      image.data[0] ^= 255;
      source.putImageData(image, 0, 0, 0, 0, 640, 480);
      if (factor !== 1) context.drawImage(source.canvas, 0, 0, 640, 480, 0, 0, 640 * factor, 480 * factor);
    };
  }
  function webGlPicture() {
    const options = { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: true };
    const gl = canvas.getContext(by, options);
    const shader = (kind, text) => {
      const s = gl.createShader(kind);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; uniform sampler2D indices;' +
      'void main() { gl_FragColor = vec4(texture2D(indices, gl_FragCoord.xy / vec2(640.0, 480.0)).rrr * 16.0, 1.0); }'));
    gl.bindAttribLocation(program, 0, 'corner');
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, 640, 480, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, indices);
    return () => {
      indices[0] ^= 15;
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 640, 480, gl.LUMINANCE, gl.UNSIGNED_BYTE, indices);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    };
  }
  let deadline = performance.now();
  function picture() {
    show();
    deadline += 1000 / rate;
    setTimeout(picture, Math.max(0, Math.ceil(deadline - performance.now())));
  }
  picture();
</script>`;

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
        // Only a browser that gives no page WebGL at all may fall back (one without a GL
        // driver: headless Firefox finds Mesa's only through EGL, tests/web/drivers.mjs).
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

  // A running game (the ball steered right) in BROWSER for a few seconds at OPTIONS (the
  // canvas's path forced with WITHOUT_WEBGL), the page's address ending in QUERY: the main
  // thread's share, all the browser's processes together, the pictures a second and how
  // the picture is drawn.
  async function runningCost(browser, base0, withoutWebGl = false, query = '') {
    const options = browser.touch ? base0 : { viewport: base0.viewport, deviceScaleFactor: base0.deviceScaleFactor || 1 };
    const context = await browser.newContext(options);
    await context.addInitScript(instrument);
    if (withoutWebGl) await context.addInitScript(withoutWebGL);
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
    await context.close();
    return { cost: m.cost, all, rate: m.rate, by: box.by, whole: box.whole,
             scale: box.height * box.ratio / 480,
             text: `${m.cost.toFixed(2)} % of a core (all the browser's processes ${all.toFixed(1)} %), ` +
                   `${m.rate.toFixed(1)} pictures a second, ${box.by}, ` +
                   `${(box.height * box.ratio / 480).toFixed(3)}x ${box.whole ? 'whole' : 'sharp'}, ` +
                   `picture ${(box.height / options.viewport.height * 100).toFixed(1)} % of the height` };
  }

  // The phone's, the laptop's and the sharp 1920x1080's share of the main thread against
  // 1920x1080 at the whole factor 2 (asked for with ?scale=whole, as the sharp scale fills
  // it otherwise).
  const REFERENCE = '1920x1080 whole x2';
  const COST_CASES = [
    [REFERENCE, { viewport: { width: 1920, height: 1080 } }, '?scale=whole'],
    ['1920x1080', { viewport: { width: 1920, height: 1080 } }, ''],
    ['1280x800', { viewport: { width: 1280, height: 800 } }, ''],
    ['phone 390x844 @3', SIZES.find(([what]) => what === 'phone 390x844 @3')[1], ''],
  ];
  async function costs() {
    const cost = {};
    for (const [what, options, query] of COST_CASES) {
      const m = await runningCost(browser, options, false, query);
      if (what === REFERENCE)
        check(m.whole && m.scale === 2, `${REFERENCE}: the picture is ${m.scale.toFixed(3)}x ${m.whole ? 'whole' : 'sharp'}`);
      cost[what] = m.cost;
      results.push([`running game at ${what}: main thread`, m.text, '']);
    }
    for (const [what] of COST_CASES.slice(1)) {
      const ratio = cost[what] / cost[REFERENCE];
      results.push([`running game at ${what} against ${REFERENCE}`, `${ratio.toFixed(2)} times the main thread's share`,
                    `at most 1.3: ${ratio <= 1.3 ? 'met' : 'MISSED'}`]);
    }
  }

  // Chromium without a graphics processor it trusts (WebGL read back for a compositor in
  // software): each path's share of the main thread at each size, printed as the costs
  // are. Where WebGL costs the more, the canvas is the path such a browser should take.
  async function costlyWebGl() {
    const costly = await launchChromium({ graphics: false });
    try {
      for (const [what, options, query] of COST_CASES) {
        const gl = await runningCost(costly, options, false, query);
        const canvas = await runningCost(costly, options, true, query);
        results.push([`without a trusted graphics processor, running game at ${what}`,
                      `${gl.by} ${gl.cost.toFixed(2)} %, canvas ${canvas.cost.toFixed(2)} % of a core ` +
                      `(all the browser's processes ${gl.all.toFixed(1)} % and ${canvas.all.toFixed(1)} %; ` +
                      `${gl.rate.toFixed(1)} and ${canvas.rate.toFixed(1)} pictures a second)`, '']);
      }
    } finally {
      await costly.close();
    }
  }

  return [
    ['the picture through WebGL, read back at 1x, 2x, 1.6x, 1.67x and a phone', () => readBack('webgl')],
    ['the picture through the canvas without WebGL, read back at 1x, 2x, 1.6x, 1.67x and a phone', () => readBack('canvas')],
    ['what scaling costs a running game', costs],
    ...(browser.name === 'Chromium' ? [['what each path costs where WebGL is read back in software', costlyWebGl]] : []),
  ];
}
