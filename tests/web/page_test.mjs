// The game's page in Debian's Chromium (headless), driven by playwright-core: the title
// read from screenshots as palette indices, the menu, a few seconds of a game with its
// pace and its wake-ups a picture (checked) and cost (printed, beside the cost of a bare
// page presenting at the same rate), the quit and the file in the page's storage, an
// options change seen again after a reload, and a page closed during a name entry.
//
//   node tests/web/page_test.mjs SITE_DIR BUILD_DIR
//
// SITE_DIR is the served folder (build-web/site); BUILD_DIR the native build, for
// screen_text_check (the screenshot checker of the window tests), trevlo3-pace (the
// pace on an exact clock) and trevlo3-replay (the file the native game saves).
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, launchFirefox } from './drivers.mjs';
import { FLOOR_PAGE, glScenarios, pictureShown, readBackAgainstRule } from './gl_scenarios.mjs';
import { layoutScenarios } from './layout_scenarios.mjs';
import { storageScenarios } from './storage_scenarios.mjs';
import { boxOfPicture, pictureFromShot } from './picture.mjs';

const [siteDir, buildDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!siteDir || !buildDir) {
  console.error('usage: node tests/web/page_test.mjs SITE_DIR BUILD_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const WHITE = 15;
const COVERED = 6; // tokens and bonuses drawn after a prompt may cover a few cells
const TITLE = 'Trevlo 3: Vembrolaxis';
// A desktop window where the picture fills the page at about twice its size (the sharp
// scale, 2.02x: a whole factor 2 would leave 9 pixels of its height); the phone (below)
// and a laptop's 1280x800 show it at a fractional scale too.
const DESKTOP = { viewport: { width: 1300, height: 1060 } };
const work = mkdtempSync(join(tmpdir(), 'trevlo3-web-'));
const results = [];
let pictureFactor = 1; // the page's drawing factor at DESKTOP, for the floor
let pictureBy = 'canvas'; // and what draws its picture (Module.pictureBy)
let failures = 0;

// ---------------------------------------------------------------------------------------
// The static folder on 127.0.0.1, as any web server would serve it; /blank.html is an
// empty page of the same origin, to look at the storage while no game runs; /floor.html
// the floor under the page's cost (below).
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
function serve(dir = siteDir, port = 0) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    if (path === '/blank.html' || path === '/floor.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(path === '/floor.html' ? FLOOR_PAGE : '<!doctype html><title>blank</title>');
      return;
    }
    const file = path === '/' ? 'index.html' : path.slice(1);
    if (file.includes('/') || file.includes('..')) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(join(dir, file));
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

// ---------------------------------------------------------------------------------------
// Checks

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The game has gone from the page under the test: what happened, said at once, and not
// taken by a look as "the text is not there".
class GameGone extends Error {}

// WHAT, failing with WHY once MS have passed: a page that no longer answers (its program
// stuck, or the machine that busy) fails its step, rather than hold the test until the
// browser's own timeouts, or none, run out.
async function within(ms, why, what) {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new GameGone(why)), ms); });
  try {
    return await Promise.race([what, late]);
  } finally {
    clearTimeout(timer);
  }
}
const ANSWER_MS = 15000;
const answered = (what, doing = 'answer') =>
  within(ANSWER_MS, `the page did not ${doing} within ${ANSWER_MS / 1000} s`, what);

// How the game left each page: its program stopped by an error (a trap of the
// WebAssembly, an abort), the page crashed or closed. Watched from the first look, or
// from the page's start through watchErrors.
const gone = new WeakMap();
function watchGame(page) {
  if (gone.has(page)) return;
  gone.set(page, null);
  const end = (what) => { if (!gone.get(page)) gone.set(page, what); };
  page.on('pageerror', (e) => {
    const said = `${e.name}: ${e.message}`;
    if (/RuntimeError|Aborted\(/.test(said)) end(`the game's program stopped: ${said}`);
  });
  page.on('crash', () => end('the page crashed')); // Playwright's word
  page.on('error', (e) => end(`the page crashed: ${e.message}`)); // puppeteer's
  page.on('close', () => end('the page was closed'));
}

// Every look and key first checks that the game still runs on the page, and fails at
// once with what happened if not.
async function expectGameShown(page) {
  watchGame(page);
  const ended = gone.get(page);
  if (ended) throw new GameGone(ended);
  const said = await answered(page.evaluate(() => document.getElementById('ended')?.textContent ?? null));
  if (said !== null) throw new GameGone(`the game has ended: the page says "${said.trim()}"`);
}

// The page's screenshot as the window tests read theirs: the text cells at ROW, COLUMN
// hold exactly the glyphs of TEXT in COLOUR. A few tries: rain may nick a cell.
async function seesText(page, row, column, colour, text, allowed = 0, tries = 40) {
  try {
    await expectText(page, row, column, colour, text, allowed, tries);
    return true;
  } catch (e) {
    if (e instanceof GameGone) throw e;
    return false;
  }
}

// The game's picture in a screenshot, 640x480, as a PPM file at PPM.
async function shootPicture(page, ppm) {
  await expectGameShown(page);
  const box = await answered(boxOfPicture(page));
  const png = join(work, 'shot.png');
  await answered(page.screenshot({ type: 'png', path: png, clip: box.clip }), 'give a screenshot');
  execFileSync('convert', [png, join(work, 'shot-full.ppm')]);
  writeFileSync(ppm, pictureFromShot(readFileSync(join(work, 'shot-full.ppm')), box));
}

async function expectText(page, row, column, colour, text, allowed = 0, tries = 40) {
  let out = '';
  for (let i = 0; i < tries; ++i) {
    const ppm = join(work, 'shot.ppm');
    await shootPicture(page, ppm);
    try {
      execFileSync(join(buildDir, 'screen_text_check'),
                   [ppm, String(row), String(column), String(colour), text, String(allowed)]);
      return;
    } catch (e) {
      out = String(e.stdout || '') + String(e.stderr || '');
    }
    await sleep(100);
  }
  writeFileSync(join(work, 'failed.png'), await answered(page.screenshot({ type: 'png' }), 'give a screenshot'));
  throw new Error(`expected "${text}" in colour ${colour} at row ${row}, column ${column}; ` +
                  `not seen in ${tries} screenshots\n${out}`);
}

// Which of TEXTS ([row, column, text], in white) a screenshot shows first: its index, or
// -1 if none shows within TRIES screenshots. For moments the game reaches by one of two
// ways, whichever timing the machine gives.
async function firstTextShown(page, texts, allowed = 0, tries = 40) {
  const ppm = join(work, 'shot.ppm');
  for (let i = 0; i < tries; ++i) {
    await shootPicture(page, ppm);
    for (const [n, [row, column, text]] of texts.entries()) {
      try {
        execFileSync(join(buildDir, 'screen_text_check'),
                     [ppm, String(row), String(column), String(WHITE), text, String(allowed)]);
        return n;
      } catch {
        // not this one
      }
    }
    await sleep(100);
  }
  return -1;
}

// Esc pauses a ball in flight and a second Esc gives up; a ball that landed meanwhile (its
// shake takes a while) is given up by the first. FIRST and SECOND press the scenario's Esc.
async function giveUp(page, first, second = first) {
  const GAME_OVER = [10, 35, '< Game  Over >'], PAUSED = [10, 26, '< Press [Space]  to Continue >'];
  await first();
  if (await firstTextShown(page, [GAME_OVER, PAUSED], COVERED) === 1) {
    await sleep(300); // still the prompt: the game waits for a key, no Esc is on its way
    if (await firstTextShown(page, [GAME_OVER, PAUSED], COVERED) === 1) await second();
  }
  await expectText(page, 10, 35, WHITE, '< Game  Over >', COVERED);
}

// Where the picture lies on the page, in CSS pixels, and whether at a whole factor.
async function pictureBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height,
             whole: canvas.classList.contains('whole') };
  });
}

// A key acts in the pass after it arrives and shows in the pass after that.
async function key(page, name) {
  await expectGameShown(page);
  await answered(page.keyboard.press(name), `take ${name}`);
  await sleep(200);
}

// From the main menu with "Play Game" lit: down to Options and into it.
async function openOptions(page) {
  await key(page, 'ArrowDown');
  await key(page, 'ArrowDown');
  await expectText(page, 11, 29, WHITE, '-> Options    ');
  await key(page, 'Enter');
}

async function typeText(page, text) {
  await expectGameShown(page);
  await answered(page.keyboard.type(text, { delay: 80 }), `take "${text}"`);
  await sleep(200);
}

async function storedFile(page) {
  return page.evaluate(() => localStorage.getItem('trevlo3.txt'));
}

// The page says so and offers a "Play again" button, which has the keyboard's focus.
async function expectEnded(page) {
  for (let i = 0; i < 30; ++i) {
    const ended = await answered(page.evaluate(() => {
      const again = document.activeElement;
      return document.body.innerText.includes('The game has ended.') && again.tagName === 'BUTTON' &&
        again.textContent === 'Play again';
    }));
    if (ended) return;
    await sleep(100);
  }
  throw new Error('the page does not say the game has ended with a "Play again" button');
}

// The main thread's time is the time its tasks took, which grows when other programs
// take the machine's cores: like the window's CPU figures (tools/measure.py) it is
// printed against its target, and fails no test.
function costTarget(cost, percent) {
  return `below ${percent} %: ${cost < percent ? 'met' : 'MISSED'}`;
}

// Pictures put on the canvas since the last call, and the main thread's busy time (BUSY,
// the context's clock of it in seconds), over SECONDS: presents a second and the share of
// one core.
async function measure(page, busy, seconds) {
  const presents = () => page.evaluate(() => window.trevlo3Presents);
  const wakeUps = () => page.evaluate(() => window.trevlo3WakeUps);
  const [p0, w0, b0, t0] = [await presents(), await wakeUps(), await busy(), performance.now()];
  await sleep(seconds * 1000);
  const [p1, w1, b1, t1] = [await presents(), await wakeUps(), await busy(), performance.now()];
  const elapsed = (t1 - t0) / 1000;
  return { rate: (p1 - p0) / elapsed, cost: ((b1 - b0) / elapsed) * 100,
           wakeUpsPerPresent: (w1 - w0) / Math.max(1, p1 - p0) };
}

// A pass of the game sleeps once: one timeout (or one message, for a short wait deep in a
// chain of timeouts) and the picture. More tasks a pass cost the main thread more than
// anything the game draws (waits that spun through timeouts of 0 ms took six a pass).
function checkWakeUps(what, m) {
  results.push([`${what}: timeouts and messages a picture`, m.wakeUpsPerPresent.toFixed(2), 'at most 1.5']);
  check(m.wakeUpsPerPresent <= 1.5,
        `${what}: the page woke ${m.wakeUpsPerPresent.toFixed(2)} times a picture`);
}

// Counts the pictures the game puts on the canvas (a changed part each: its pixels on a
// 2D canvas, its indices into WebGL's texture) and notes the first one's time since the
// page's navigation started; and whether the page let the browser act on a key itself.
function instrument() {
  window.trevlo3Presents = 0;
  window.trevlo3FirstPicture = null;
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!context) continue;
    const put = context.prototype.texSubImage2D;
    context.prototype.texSubImage2D = function (...args) {
      if (window.trevlo3FirstPicture === null) window.trevlo3FirstPicture = performance.now();
      ++window.trevlo3Presents;
      return put.apply(this, args);
    };
  }
  for (const context of [CanvasRenderingContext2D, window.OffscreenCanvasRenderingContext2D]) {
    if (!context) continue;
    const put = context.prototype.putImageData;
    context.prototype.putImageData = function (...args) {
      if (args.length === 7) {
        if (window.trevlo3FirstPicture === null) window.trevlo3FirstPicture = performance.now();
        ++window.trevlo3Presents;
      }
      return put.apply(this, args);
    };
  }
  // The page's own timeouts and messages: the tasks its waits take.
  window.trevlo3WakeUps = 0;
  const setTimeoutOfThePage = window.setTimeout;
  window.setTimeout = function (...args) {
    ++window.trevlo3WakeUps;
    return setTimeoutOfThePage.apply(this, args);
  };
  const postMessage = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    ++window.trevlo3WakeUps;
    return postMessage.apply(this, args);
  };
  window.trevlo3KeysLeftToTheBrowser = [];
  // Shift, Ctrl, Alt and Meta alone are no keys of the game.
  const modifiers = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'];
  window.addEventListener('keydown', (event) => {
    if (!event.defaultPrevented && !modifiers.includes(event.key))
      window.trevlo3KeysLeftToTheBrowser.push(event.key);
  });
}

// Errors the page reports: none may happen, the quick exit's end included.
function watchErrors(page, errors) {
  watchGame(page);
  page.on('pageerror', (e) => errors.push(`uncaught: ${e.message}`));
  page.on('console', (m) => {
    // The game's own line when it keeps a table it did not write (LOW_TABLE, which no save
    // writes, as the tests' storage holds it) beside the new one: said, not a fault.
    if (/^trevlo3: kept the old \S+ as \S+\.old: it is not a table this game wrote$/.test(m.text())) return;
    if (['error', 'warning', 'warn'].includes(m.type())) errors.push(`console ${m.type()}: ${m.text()}`);
  });
}

// A page of the game in a context of its own (OPTIONS: the viewport and so on), counted
// by instrument(), its errors watched; with FILE, that is the settings file the browser
// keeps for the game before it starts (put there from a blank page of the site, SETUP,
// which stays open). The page shows the menu.
async function openGame(browser, base, options, file = null, initScripts = []) {
  const context = await browser.newContext(options);
  await context.addInitScript(instrument);
  for (const script of initScripts) await context.addInitScript(script);
  let setup = null;
  if (file !== null) {
    setup = await context.newPage();
    await setup.goto(base + 'blank.html');
    await setup.evaluate((f) => localStorage.setItem('trevlo3.txt', f), file);
  }
  const page = await context.newPage();
  const errors = [];
  watchErrors(page, errors);
  await page.goto(base);
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  return { context, setup, page, errors };
}

function checkNoErrors(errors) {
  check(errors.length === 0, `the page reported errors:\n  ${errors.join('\n  ')}`);
}

// Sixteen scores of -5, names not filled to 16 characters as no save writes them (a
// saved table differs): a game given up at once (0 points) enters the table.
const LOW_TABLE = Array(16).fill('Low\r\n-5\r\n').join('') + '0,-1,-1,2000,-1\r\n';

// ---------------------------------------------------------------------------------------
// The native figures

function nativePace() {
  const out = execFileSync(join(buildDir, 'trevlo3-pace'), { cwd: work }).toString();
  const figure = (name) => Number(new RegExp(`^${name} ([0-9.]+)$`, 'm').exec(out)[1]);
  return { menu: figure('menu'), game: figure('game'), fullspeed: figure('fullspeed') };
}

// The file the native game saves from this one at a quick exit.
function nativelySaved(file) {
  const dir = mkdtempSync(join(work, 'native-'));
  writeFileSync(join(dir, 'trevlo3.txt'), Buffer.from(file, 'latin1'));
  writeFileSync(join(dir, 'keys'), '2 F12\n');
  execFileSync(join(buildDir, 'trevlo3-replay'), ['--keys', join(dir, 'keys'), '--seed', '1', '--dir', dir]);
  return readFileSync(join(dir, 'trevlo3.txt')).toString('latin1');
}

function table(name, scores, settings) {
  return scores.map((s) => `${name.padEnd(16)}\r\n${s}\r\n`).join('') + settings + '\r\n';
}
const DEFAULT_SCORES = Array.from({ length: 16 }, (_, i) => 31 - i);
// The file the game stores from LOW_TABLE, the table and settings unchanged: its names filled
// to 16 characters, as no save leaves them unfilled.
const LOW_TABLE_SAVED = table('Low', Array(16).fill(-5), '0,-1,-1,2000,-1');

// ---------------------------------------------------------------------------------------
// Scenarios

async function firstVisitAndReload(browser, base, pace) {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(instrument);
  const page = await context.newPage();
  const errors = [];
  watchErrors(page, errors);
  const clock = await context.mainThreadClock(page);

  await page.goto(base);
  await expectText(page, 9, 29, WHITE, TITLE);
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  pictureFactor = await page.evaluate(() => Module.pictureFactor);
  pictureBy = await page.evaluate(() => Module.pictureBy);
  check(await page.evaluate(() => getComputedStyle(document.getElementById('arrows')).display) === 'none',
        'the touch controls show with a mouse for a pointer');
  // A page that waits for anything before its first picture takes that long every time; on
  // a busy machine one load may still be descheduled past the bound, so the best of three
  // loads counts.
  const loads = [await page.evaluate(() => window.trevlo3FirstPicture)];
  while (Math.min(...loads) >= 500 && loads.length < 3) {
    await page.reload();
    await expectText(page, 11, 29, WHITE, '-> Play Game  ');
    loads.push(await page.evaluate(() => window.trevlo3FirstPicture));
  }
  const first = Math.min(...loads);
  results.push(['first picture after the page load', `${first.toFixed(0)} ms`, 'below 500 ms']);
  check(first < 500, `the first picture came ${loads.map((ms) => ms.toFixed(0)).join(', ')} ms after the page load in ${loads.length} loads`);
  check(await page.evaluate(() => document.activeElement.id) === 'screen',
        'the canvas does not have the focus');

  const menu = await measure(page, clock, 5);
  results.push(['menu: passes a second', menu.rate.toFixed(1), `native ${pace.menu.toFixed(1)} ± 2`]);
  results.push(['menu: main thread', `${menu.cost.toFixed(2)} % of a core`, costTarget(menu.cost, 3)]);
  check(Math.abs(menu.rate - pace.menu) <= 2, `the menu passes ${menu.rate.toFixed(1)} times a second`);

  await key(page, 'ArrowDown');
  await expectText(page, 11, 29, WHITE, '-> High Scores');
  await key(page, 'ArrowUp');
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');

  // Alt+Enter: the picture fills the screen, and back.
  await key(page, 'Alt+Enter');
  check(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id) === 'stage',
        'Alt+Enter did not make the picture fullscreen');
  await key(page, 'Alt+Enter');
  check(await page.evaluate(() => document.fullscreenElement) === null, 'Alt+Enter did not leave fullscreen');
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');

  await key(page, 'Enter');
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await key(page, 'Space');
  await key(page, 'ArrowRight');
  const game = await measure(page, clock, 5);
  results.push(['running game, default speed: presents a second', game.rate.toFixed(1), `native ${pace.game.toFixed(1)} ± 2`]);
  results.push(['running game, default speed: main thread', `${game.cost.toFixed(2)} % of a core`,
                costTarget(game.cost, 5)]);
  check(Math.abs(game.rate - pace.game) <= 2, `the game presents ${game.rate.toFixed(1)} times a second`);
  checkWakeUps('running game, default speed', game);
  // Up: Full Speed, a picture every 1/60 s.
  await key(page, 'ArrowUp');
  const full = await measure(page, clock, 5);
  results.push(['running game, Full Speed: presents a second', full.rate.toFixed(1), `60 ± 2, native ${pace.fullspeed.toFixed(1)}`]);
  results.push(['running game, Full Speed: main thread', `${full.cost.toFixed(2)} % of a core`,
                costTarget(full.cost, 5)]);
  check(Math.abs(full.rate - 60) <= 2 && Math.abs(full.rate - pace.fullspeed) <= 2,
        `the game at Full Speed presents ${full.rate.toFixed(1)} times a second`);
  checkWakeUps('running game, Full Speed', full);

  await giveUp(page, () => key(page, 'Escape'));
  await key(page, 'Escape');
  // A score above the sixteenth asks for a name first.
  let entered = false;
  for (let i = 0; i < 30 && !(await seesText(page, 9, 29, WHITE, TITLE, 0, 1)); ++i) {
    if (!entered && (await seesText(page, 9, 29, WHITE, 'Trevlo 3: High Score!', 0, 1))) {
      await typeText(page, 'W');
      await key(page, 'Enter');
      await key(page, 'Space');
      entered = true;
    }
    await sleep(100);
  }
  await expectText(page, 9, 29, WHITE, TITLE);

  // An options change, kept at the quit: Speed two steps slower than Full Speed.
  await openOptions(page);
  await expectText(page, 11, 29, WHITE, 'Speed: Full Speed');
  await key(page, 'ArrowRight');
  await key(page, 'ArrowRight');
  await expectText(page, 11, 29, WHITE, 'Speed: -4000     ');
  await key(page, 'Escape');
  await expectText(page, 11, 29, WHITE, '-> Options    ');

  const left = await page.evaluate(() => window.trevlo3KeysLeftToTheBrowser);
  check(left.length === 0, `keys left to the browser: ${left.join(' ')}`);
  await key(page, 'Escape');
  await key(page, 'Escape');
  await expectEnded(page);
  const saved = await storedFile(page);
  const expected = table("'Qorvu!!!", DEFAULT_SCORES, '0,-1,-1,4000,-1');
  check(saved !== null && saved.length === 369, `the stored file is ${saved && saved.length} bytes, not 369`);
  if (entered) // the name W and a score of two digits stand in the table
    check(saved.endsWith('0,-1,-1,4000,-1\r\n') && saved.includes('W               \r\n'),
          'the stored file is not the saved table and settings');
  else
    check(saved === expected, 'the stored file is not the saved table and settings');
  results.push(['file in localStorage after Esc Esc', `${saved.length} bytes`, '369 bytes']);

  // Coming back ("Play again"): the options screen shows the change of the first visit.
  await Promise.all([page.waitForEvent('load'), page.click('#play-again')]);
  await expectText(page, 9, 29, WHITE, TITLE);
  // A bigger window: the picture more than twice the size (the sharp scale at the window's
  // full height beside the words' column, as a whole factor 2 would leave 120 pixels of
  // it), centred; a click gives it the keys.
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.waitForFunction(() => document.getElementById('screen').clientWidth > 1280, null,
                             { timeout: 2000 }).catch(() => {});
  const box = await pictureBox(page);
  check(box.height > 960 && !box.whole && Math.abs(box.left + box.width / 2 - 960) <= 1,
        `the picture lies at ${JSON.stringify(box)} in a page of 1920x1080`);
  await expectText(page, 9, 29, WHITE, TITLE);
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.click(960, 500);
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'a click does not give the canvas the focus');
  await openOptions(page);
  await expectText(page, 11, 29, WHITE, 'Speed: -4000     ');
  await key(page, 'F12');
  await expectEnded(page);
  check(await storedFile(page) === saved, 'F12 on the options screen changed the stored file');
  checkNoErrors(errors);
  await context.close();
}

async function closedDuringNameEntry(browser, base) {
  const low = LOW_TABLE;
  const { context, setup, page, errors } = await openGame(browser, base, DESKTOP, low);
  await key(page, 'Enter');
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await key(page, 'Escape'); // give up at once: 0 points, above the table's -5
  await key(page, 'Escape');
  await expectText(page, 9, 29, WHITE, 'Trevlo 3: High Score!');
  await typeText(page, 'Web');
  await expectText(page, 11, 29, WHITE, '-> Web ');
  // Keys that would scroll or move the focus are the game's: the page stays put.
  for (const k of ['Space', 'ArrowDown', 'PageDown', 'Tab', 'Backspace', 'F1', 'F5']) await page.keyboard.press(k);
  await sleep(300);
  const left = await page.evaluate(() => window.trevlo3KeysLeftToTheBrowser);
  check(left.length === 0, `keys left to the browser: ${left.join(' ')}`);
  check(await page.evaluate(() => document.activeElement.id) === 'screen', 'the canvas lost the focus');
  await page.close(); // what closing the tab does

  // Firefox hands a closing page's storage to its other pages a moment later.
  let saved = await storedFile(setup);
  for (let i = 0; i < 20 && saved === low; ++i) {
    await sleep(100);
    saved = await storedFile(setup);
  }
  check(saved !== low, 'closing the page saved nothing');
  check(saved === nativelySaved(low) && saved === LOW_TABLE_SAVED,
        'the table stored after closing during the entry is not the one from before it');
  checkNoErrors(errors);
  results.push(['closed during a name entry', 'table as before the entry', '']);
  await context.close();
}

// ---------------------------------------------------------------------------------------
// A phone (Chromium's emulation of one): touch controls, a tap on the picture, a held key,
// the name typed through the phone's own keyboard (the page's text input).

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TOUCH_KEYS = ['Left', 'Right', 'Up', 'Down', 'Space', 'Enter', 'Esc'];

async function centreOf(page, selector) {
  return page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
}

// A finger on SELECTOR for MS milliseconds, through the browser's own touch input.
async function touch(page, cdp, selector, ms = 80) {
  await expectGameShown(page);
  const { x, y } = await centreOf(page, selector);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(200);
}
const touchKey = (page, cdp, name, ms) => touch(page, cdp, `button[aria-label="${name}"]`, ms);

// The touch controls that are not shown, at least 48 CSS pixels square, inside the
// page and clear of the picture's status line (its top 16 rows).
async function missingTouchKeys(page) {
  return page.evaluate((names) => {
    const picture = document.getElementById('screen').getBoundingClientRect();
    const statusBottom = picture.top + picture.height * 16 / 480;
    return names.filter((name) => {
      const button = document.querySelector(`button[aria-label="${name}"]`);
      if (!button || button.offsetParent === null) return true;
      const r = button.getBoundingClientRect();
      const overStatus = r.top < statusBottom && r.bottom > picture.top &&
        r.left < picture.right && r.right > picture.left;
      return r.width < 48 || r.height < 48 || r.left < 0 || r.top < 0 || r.right > innerWidth ||
        r.bottom > innerHeight || overStatus;
    });
  }, TOUCH_KEYS);
}

async function phonePlay(browser, base) {
  const { context, page, errors } = await openGame(browser, base, PHONE, LOW_TABLE);
  const cdp = await context.newCDPSession(page);
  const missing = await missingTouchKeys(page);
  check(missing.length === 0, `touch controls not shown as they should be: ${missing.join(' ')}`);
  const box = await pictureBox(page);
  results.push(['phone 390x844 upright: the picture', `${(box.width / 390 * 100).toFixed(1)} % of the width`,
                'at least 95 %']);
  check(box.width >= 0.95 * 390, `the picture is ${box.width} of 390 CSS pixels wide`);

  await touchKey(page, cdp, 'Enter');
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await touch(page, cdp, '#screen'); // a tap on the picture is Space
  await expectText(page, 1, 1, WHITE, 'Progress:0%', COVERED);
  await touchKey(page, cdp, 'Right', 4000); // held: the ball steers on and on to the right
  check(!(await seesText(page, 1, 10, WHITE, '0', 0, 10)),
        'holding the Right control did not move the city (Progress stays 0 %)');
  await giveUp(page, () => touchKey(page, cdp, 'Esc'));
  await touchKey(page, cdp, 'Esc');
  await expectText(page, 9, 29, WHITE, 'Trevlo 3: High Score!');
  await page.waitForFunction(() => document.activeElement.id === 'text-entry', null, { timeout: 2000 })
    .catch(() => { throw new Error('the name entry did not bring up the text input'); });
  await page.keyboard.insertText('Thumb'); // what a phone's keyboard hands the input
  await expectText(page, 11, 29, WHITE, '-> Thumb ');
  await page.keyboard.insertText('x');
  await expectText(page, 11, 29, WHITE, '-> Thumbx ');
  await page.evaluate(() => { // the keyboard's Backspace: the input loses a character
    const input = document.getElementById('text-entry');
    input.value = input.value.slice(0, -1);
    input.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
  });
  await expectText(page, 11, 29, WHITE, '-> Thumb ');
  await touchKey(page, cdp, 'Enter');
  await expectText(page, 11, 29, WHITE, '#1: Thumb');
  await touchKey(page, cdp, 'Space');
  await expectText(page, 9, 29, WHITE, TITLE);
  check(await page.evaluate(() => document.activeElement.id) !== 'text-entry',
        'the text input kept the keyboard after the name entry');
  await touchKey(page, cdp, 'Esc');
  await touchKey(page, cdp, 'Esc');
  await expectEnded(page);
  const saved = await storedFile(page);
  check(saved !== null && /^Thumb {11}\r\n[0-9]+\r\n(Low {13}\r\n-5\r\n){15}0,-1,-1,2000,-1\r\n$/.test(saved),
        `the stored table does not begin with the name typed: ${JSON.stringify(saved && saved.slice(0, 40))}`);
  checkNoErrors(errors);
  await context.close();
}

// The same phone on its side, a tablet and laptops: how much of the screen the picture takes.
async function screenSizes(browser, base) {
  const cases = [
    ['phone 844x390 on its side', { ...PHONE, viewport: { width: 844, height: 390 } }, 'height', 0.95],
    ['laptop 1280x800', { viewport: { width: 1280, height: 800 } }, 'height', 0.85],
    ['laptop 1366x768', { viewport: { width: 1366, height: 768 } }, 'height', 0.85],
  ];
  for (const [what, options, side, least] of cases) {
    const context = await browser.newContext(options);
    await context.addInitScript(instrument);
    const page = await context.newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.Module && Module.pictureFactor !== undefined);
    await sleep(500);
    const box = await pictureBox(page);
    const share = box[side] / options.viewport[side];
    if (!options.hasTouch) { // drawn twice for its scale: the main thread's share, printed
      const menu = await measure(page, await context.mainThreadClock(page), 3);
      results.push([`${what}: menu, main thread`, `${menu.cost.toFixed(2)} % of a core, ${menu.rate.toFixed(1)} ` +
                    `pictures a second, drawn at ${await page.evaluate(() => Module.pictureFactor)}x`, '']);
    }
    results.push([`${what}: the picture`, `${(share * 100).toFixed(1)} % of the ${side}` +
                  `${box.whole ? ', a whole factor' : ', sharp fractional'}`, `at least ${least * 100} %`]);
    check(share >= least, `${what}: the picture takes ${(share * 100).toFixed(1)} % of the ${side}`);
    if (options.hasTouch) {
      const missing = await missingTouchKeys(page);
      check(missing.length === 0, `${what}: touch controls not shown as they should be: ${missing.join(' ')}`);
    }
    await context.close();
  }
}

// ---------------------------------------------------------------------------------------
// Hidden and shown, blurred and focused: as the window without the keyboard, the game
// stands still (no picture, no timeout: no poll) and plays on when it is back. Meanwhile
// the page says so beside the picture and in its title, and the picture stays the game's.

function tellPage([how, away]) {
  if (how === 'hidden') {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => away });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (away ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  } else {
    window.dispatchEvent(new Event(away ? 'blur' : 'focus'));
  }
}

async function changedPixels(a, b) {
  let changed = 0;
  for (let i = 15; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++changed;
  return changed;
}

// The page's line about the pause: shown, its words, whether it lies over the picture,
// and the page's title.
function pauseSaid() {
  const line = document.getElementById('paused');
  const r = line.getBoundingClientRect(), p = document.getElementById('screen').getBoundingClientRect();
  const over = Math.min(r.right, p.right) - Math.max(r.left, p.left) > 0 &&
    Math.min(r.bottom, p.bottom) - Math.max(r.top, p.top) > 0;
  return { shown: !line.hidden && line.offsetParent !== null && r.width > 0, words: line.innerText.trim(),
           over, title: document.title };
}
const PAUSED_WORDS = 'Paused: click the picture to go on.';

async function hiddenAndShown(browser, base) {
  const { context, setup, page, errors } = await openGame(browser, base, DESKTOP, LOW_TABLE);
  await key(page, 'Enter');
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await key(page, 'Space');
  await key(page, 'ArrowRight');
  const counts = () => page.evaluate(() => [window.trevlo3Presents, window.trevlo3WakeUps]);
  for (const how of ['hidden', 'blurred']) {
    await page.evaluate(tellPage, [how, true]);
    await sleep(200); // the next poll freezes it
    const said = await page.evaluate(pauseSaid);
    results.push([`${how}: the page says`, `"${said.words}"${said.over ? ' over the picture' : ''}, ` +
                  `the title "${said.title}"`, `"${PAUSED_WORDS}", "${TITLE} (paused)"`]);
    check(said.shown && said.words === PAUSED_WORDS && !said.over && said.title === `${TITLE} (paused)`,
          `${how}: the page says ${JSON.stringify(said)}`);
    // The line is the page's: the picture under it is still the game's, pixel by pixel.
    const shown = await readBackAgainstRule(page, await pictureShown(page), work);
    results.push([`${how}: the picture read back`, `${shown.wrong} pixels off the game's`, '0']);
    check(shown.wrong === 0, `${how}: ${shown.wrong} pixels of the picture are not the game's, the first ` +
          JSON.stringify(shown.first));
    // Hidden, the page stores what a quick exit would, the game going on; blurred, nothing.
    const stored = await storedFile(setup);
    results.push([`${how}: stored meanwhile`, stored === LOW_TABLE ? 'nothing' : `${stored.length} bytes`,
                  how === 'hidden' ? 'the saved table' : 'nothing new']);
    check(stored === (how === 'hidden' ? LOW_TABLE_SAVED : LOW_TABLE),
          `${how}: the stored file is ${JSON.stringify(stored && stored.slice(0, 40))}`);
    await setup.evaluate((f) => localStorage.setItem('trevlo3.txt', f), LOW_TABLE);
    const before = await counts();
    await shootPicture(page, join(work, 'away-1.ppm'));
    await sleep(2000);
    const after = await counts();
    await shootPicture(page, join(work, 'away-2.ppm'));
    const changed = await changedPixels(readFileSync(join(work, 'away-1.ppm')), readFileSync(join(work, 'away-2.ppm')));
    results.push([`${how} for 2 s`, `${changed} pixels changed, ${after[0] - before[0]} pictures, ` +
                  `${after[1] - before[1]} timeouts`, '0, 0, 0']);
    check(changed === 0 && after[0] === before[0] && after[1] === before[1],
          `${how}: the game went on (${changed} pixels, ${after[0] - before[0]} pictures, ${after[1] - before[1]} timeouts)`);
    await page.evaluate(tellPage, [how, false]);
    await sleep(1000);
    const back = await counts();
    check(back[0] - after[0] > 30, `${how}, then back: only ${back[0] - after[0]} pictures in a second`);
    const gone = await page.evaluate(pauseSaid);
    check(!gone.shown && gone.title === TITLE, `${how}, then back: the page still says ${JSON.stringify(gone)}`);
  }
  // Closed while hidden: the file stored as it was hidden, or by the quick exit, is the
  // saved table (the storage held LOW_TABLE, which no save writes, until then).
  check(await storedFile(setup) === LOW_TABLE, 'the storage changed while the page was shown');
  await page.evaluate(tellPage, ['hidden', true]);
  await sleep(300);
  await page.close();
  const saved = await storedFile(setup);
  check(saved === LOW_TABLE_SAVED, `closed while hidden, the stored file is ${JSON.stringify(saved && saved.slice(0, 40))}`);
  results.push(['closed while hidden', `${saved.length} bytes stored`, `the saved table, ${LOW_TABLE_SAVED.length} bytes`]);
  checkNoErrors(errors);
  await context.close();
}

// ---------------------------------------------------------------------------------------
// A gamepad (a stand-in for navigator.getGamepads, with the standard mapping): its
// buttons and stick walk the menu and play as the keys they stand for.

function standInGamepad() {
  const pad = { index: 0, id: 'stand-in', connected: true, mapping: 'standard', timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  navigator.getGamepads = () => [pad, null, null, null];
  window.trevlo3Pad = (button, pressed) => { pad.buttons[button] = { pressed, value: pressed ? 1 : 0 }; };
  window.trevlo3Stick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; };
  window.addEventListener('load', () => window.dispatchEvent(new Event('gamepadconnected')));
}

async function gamepad(browser, base) {
  const { context, page, errors } = await openGame(browser, base, DESKTOP, null, [standInGamepad]);
  const press = async (button) => {
    await page.evaluate((b) => window.trevlo3Pad(b, true), button);
    await sleep(150);
    await page.evaluate((b) => window.trevlo3Pad(b, false), button);
    await sleep(200);
  };
  const stick = async (x, y) => {
    await page.evaluate(([a, b]) => window.trevlo3Stick(a, b), [x, y]);
    await sleep(150);
    await page.evaluate(() => window.trevlo3Stick(0.2, 0.2)); // resting, a little off centre
    await sleep(200);
  };
  const DPAD_UP = 12, DPAD_DOWN = 13, A = 0, B = 1, BACK = 8, START = 9;
  await press(DPAD_DOWN);
  await expectText(page, 11, 29, WHITE, '-> High Scores');
  await stick(0, -0.9); // up
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  await stick(0, 0.6); // down
  await expectText(page, 11, 29, WHITE, '-> High Scores');
  await press(DPAD_UP);
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  await press(START);
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await press(A);
  await expectText(page, 1, 1, WHITE, 'Progress:0%', COVERED);
  await giveUp(page, () => press(B), () => press(BACK));
  results.push(['gamepad: d-pad, stick, Start, A, B, Back', 'the keys in order', '']);
  checkNoErrors(errors);
  await context.close();
}

// ---------------------------------------------------------------------------------------
// Offline: after one visit the service worker has the page; with the server stopped a
// reload shows the menu and plays; a rebuilt page (another .wasm) is taken on the next
// visit, and the scores in the browser's storage stay as they were.

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

function stop(server) {
  server.closeAllConnections();
  return new Promise((done) => server.close(done));
}

async function offline(browser) {
  const dir = join(work, 'site-offline');
  cpSync(siteDir, dir, { recursive: true });
  let server = await serve(dir);
  const port = server.address().port;
  const base = `http://127.0.0.1:${port}/`;
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(instrument);
  const page = await context.newPage();
  const errors = [];
  watchErrors(page, errors);
  await page.goto(base);
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  const started = Date.now();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 5000 })
    .catch(() => { throw new Error('the service worker did not control the page within 5 s'); });
  results.push(['service worker controls the page', `${Date.now() - started} ms after the menu showed`, 'within a few seconds']);

  await stop(server);
  await page.reload();
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  const first = await page.evaluate(() => window.trevlo3FirstPicture);
  results.push(['first picture with the server stopped', `${first.toFixed(0)} ms`, 'below 500 ms']);
  check(first < 500, `with the server stopped, the first picture came ${first.toFixed(0)} ms after the load`);
  await key(page, 'Enter');
  await expectText(page, 10, 28, WHITE, '< Press [Space] to Start >', COVERED);
  await key(page, 'Space');
  await expectText(page, 1, 1, WHITE, 'Progress:', COVERED);

  // A new build: the same page with another .wasm (a custom section more), its service
  // worker made as the build makes it.
  const wasm = join(dir, 'trevlo3.wasm');
  const name = Buffer.from('trevlo3-test-build');
  appendFileSync(wasm, Buffer.concat([Buffer.from([0, name.length + 1, name.length]), name]));
  execFileSync('cmake', [`-DSITE_DIR=${dir}`, `-DTEMPLATE=${join(root, 'hosts/web/service_worker.js')}`,
    '-P', join(root, 'hosts/web/make_service_worker.cmake')]);
  const newLength = readFileSync(wasm).length;
  server = await serve(dir, port);
  await page.goto(base + 'blank.html'); // the game saves as the page is left
  const file = await storedFile(page);
  await page.goto(base); // the next visit: the new build takes over and starts it
  let taken = false;
  for (let i = 0; i < 50 && !taken; ++i) {
    await sleep(200);
    taken = await page.evaluate(async (length) => {
      const kept = await caches.keys();
      const wasm = await fetch('trevlo3.wasm');
      return kept.length === 1 && (await wasm.arrayBuffer()).byteLength === length;
    }, newLength).catch(() => false); // the page starting anew
  }
  check(taken, 'the rebuilt page was not taken on the next visit');
  await expectText(page, 11, 29, WHITE, '-> Play Game  ');
  const kept = await storedFile(page);
  check(file !== null && kept === file, 'the update changed the file in the browser\'s storage');
  results.push(['a rebuilt page', 'taken on the next visit, the stored file as it was', '']);
  check(errors.length === 0 || errors.every((e) => e.includes('ERR_CONNECTION_REFUSED') || e.includes('Failed to load')),
        `the page reported errors:\n  ${errors.join('\n  ')}`);
  await context.close();
  await stop(server);
}

// The floor page at the menu's and the game's rates, printed beside the game's figures.
async function floors(browser, base, pace) {
  const context = await browser.newContext(DESKTOP);
  await context.addInitScript(instrument);
  const page = await context.newPage();
  const clock = await context.mainThreadClock(page);
  for (const [what, rate] of [['menu', pace.menu], ['running game, default speed', pace.game]]) {
    await page.goto(`${base}floor.html?rate=${rate}&factor=${pictureFactor}&by=${pictureBy}`);
    await sleep(1000);
    const floor = await measure(page, clock, 5);
    const game = results.find(([name]) => name === `${what}: main thread`);
    const above = game ? `; the game ${(parseFloat(game[1]) - floor.cost).toFixed(2)} above it` : '';
    results.push([`${what}: floor, a bare page putting ${rate.toFixed(1)} pictures a second at ${pictureFactor}x by ${pictureBy}`,
                  `${floor.cost.toFixed(2)} % of a core${above}`, '']);
  }
  await context.close();
}

// ---------------------------------------------------------------------------------------

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const pace = nativePace();
// Both browsers play the page; the phone's touch and its screen sizes are Chromium's
// emulation alone.
for (const launch of [launchChromium, launchFirefox]) {
  const browser = await launch();
  const first = results.length;
  for (const [name, scenario, touch] of [
    ['first visit, quit, reload', () => firstVisitAndReload(browser, base, pace)],
    ['page closed during a name entry', () => closedDuringNameEntry(browser, base)],
    ['phone: touch controls, a tap, a held key, the name through the text input', () => phonePlay(browser, base), true],
    ['the picture on screens of other sizes', () => screenSizes(browser, base), true],
    ['hidden and shown, blurred and focused', () => hiddenAndShown(browser, base)],
    ['a gamepad', () => gamepad(browser, base)],
    ['offline, and a rebuilt page', () => offline(browser)],
    ...glScenarios(browser, base, { instrument, results, check, sleep, work, measure }),
    ...layoutScenarios({ check, results, sleep, expectText, giveUp, tellPage, siteDir, WHITE, COVERED, TITLE,
                         LOW_TABLE }, browser),
    ...storageScenarios({ check, results, sleep, key, tellPage, expectText, expectEnded, openGame, checkNoErrors,
                          nativelySaved, WHITE, DESKTOP }, browser, base),
  ]) {
    if (touch && !browser.touch) continue;
    // TREVLO3_WEB_ONLY=WORD runs the scenarios whose names hold WORD (while working on one).
    if (process.env.TREVLO3_WEB_ONLY && !`${browser.name} ${name}`.includes(process.env.TREVLO3_WEB_ONLY)) continue;
    try {
      await scenario();
      console.log(`PASS [${browser.name}: ${name}]`);
    } catch (e) {
      ++failures;
      console.log(`FAIL [${browser.name}: ${name}]: ${e.message}`);
    }
  }
  await floors(browser, base, pace);
  await browser.close();
  for (let i = first; i < results.length; ++i) results[i][0] = `${browser.name}: ${results[i][0]}`;
}
server.close();
for (const [what, value, target] of results) console.log(`  ${what}: ${value}${target ? ` (${target})` : ''}`);
if (failures === 0) rmSync(work, { recursive: true, force: true });
else console.log(`  screenshots and files kept in ${work}`);
process.exit(failures === 0 ? 0 : 1);
