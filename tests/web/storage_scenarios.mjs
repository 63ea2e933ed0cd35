// The old file the page keeps in the browser's storage, in both browsers: a table the game
// did not write is kept under trevlo3.txt.old byte for byte before the table is stored
// over it, and stays there through a reload; a later foreign table replaces it; a table
// the game wrote keeps none; a page that did not write one never stores over the one
// another page kept; and where the old file cannot be stored, neither is the table, and
// the status line says why. page_test.mjs runs them: storageScenarios(kit, browser, base).

const TABLE = 'trevlo3.txt';
const OLD = 'trevlo3.txt.old';

// Every byte there is, in lines no save writes.
const GARBAGE = 'Not a table of this game\r\n' +
  String.fromCharCode(...Array.from({ length: 256 }, (_, i) => i)) + '\r\n';
const OTHER_GARBAGE = '\xff\xfe\0 another program wrote this\n\n\r';
// The old file another page of the game kept meanwhile.
const ANOTHER_PAGES_OLD = 'kept by another page\r\n';

export function storageScenarios(kit, browser, base) {
  const { check, results, sleep, key, tellPage, expectEnded, openGame, checkNoErrors, nativelySaved,
          DESKTOP } = kit;

  const stored = (page, name) => page.evaluate((n) => localStorage.getItem(n), name);
  // What the storage holds under NAME once it holds EXPECTED, or after 2 s: a page sees
  // another page's writes a moment later in Firefox.
  async function storedSoon(page, name, expected) {
    let now = await stored(page, name);
    for (let i = 0; i < 20 && now !== expected; ++i) {
      await sleep(100);
      now = await stored(page, name);
    }
    return now;
  }
  const shown = (bytes) => (bytes === null ? 'nothing' : `${bytes.length} bytes ${JSON.stringify(bytes.slice(0, 24))}…`);
  async function expectStored(page, name, expected, what) {
    const now = await storedSoon(page, name, expected);
    check(now === expected, `${what}: ${name} holds ${shown(now)}, not ${shown(expected)}`);
  }
  async function quit(page) {
    await key(page, 'F12');
    await expectEnded(page);
  }

  // Garbage as the table: the save keeps it as the old file, and the page after a reload
  // (which finds the game's own table) leaves it as it is.
  async function keptAcrossAReload() {
    const { context, page, errors } = await openGame(browser, base, DESKTOP, GARBAGE);
    await expectStored(page, OLD, null, 'before any save');
    await quit(page);
    await expectStored(page, OLD, GARBAGE, 'the first save');
    const saved = nativelySaved(GARBAGE);
    await expectStored(page, TABLE, saved, 'the first save');
    await Promise.all([page.waitForEvent('load'), page.click('#play-again')]);
    await kit.expectText(page, 11, 29, kit.WHITE, '-> Play Game  ');
    await quit(page);
    await expectStored(page, OLD, GARBAGE, 'the save after the reload');
    await expectStored(page, TABLE, saved, 'the save after the reload');
    results.push(['a table the game did not write, saved and reloaded',
                  `${OLD} ${GARBAGE.length} bytes as they were, ${TABLE} the game's ${saved.length}`, '']);
    checkNoErrors(errors);
    await context.close();
  }

  // The page hidden stores the old file with the table; another page keeps an old file
  // of its own meanwhile, which this page's next save does not store over; the page
  // reloaded onto a later foreign table replaces it.
  async function keptOnceAndReplaced() {
    const { context, setup, page, errors } = await openGame(browser, base, DESKTOP, GARBAGE);
    await page.evaluate(tellPage, ['hidden', true]);
    await sleep(300);
    await expectStored(page, OLD, GARBAGE, 'hidden');
    await expectStored(page, TABLE, nativelySaved(GARBAGE), 'hidden');
    await page.evaluate(tellPage, ['hidden', false]);
    await setup.evaluate(([name, bytes]) => localStorage.setItem(name, bytes), [OLD, ANOTHER_PAGES_OLD]);
    await expectStored(page, OLD, ANOTHER_PAGES_OLD, 'another page keeping its old file');
    await quit(page);
    await expectStored(page, OLD, ANOTHER_PAGES_OLD, 'the save after another page kept its old file');

    await page.evaluate(([name, bytes]) => localStorage.setItem(name, bytes), [TABLE, OTHER_GARBAGE]);
    await page.reload();
    await kit.expectText(page, 11, 29, kit.WHITE, '-> Play Game  ');
    await quit(page);
    await expectStored(page, OLD, OTHER_GARBAGE, 'a later foreign table');
    await expectStored(page, TABLE, nativelySaved(OTHER_GARBAGE), 'a later foreign table');
    checkNoErrors(errors);
    await context.close();
    results.push(['the old file', 'stored once; another page\'s not stored over; a later foreign table replaces it', '']);
  }

  // The first visit's defaults and a table the game wrote: no old file.
  async function noneForTheGamesOwn() {
    for (const [what, file] of [['the first visit', null], ['a table the game wrote', nativelySaved(GARBAGE)]]) {
      const { context, page, errors } = await openGame(browser, base, DESKTOP, file);
      await quit(page);
      await sleep(300);
      const old = await stored(page, OLD);
      check(old === null, `${what}: the save stored ${shown(old)} as ${OLD}`);
      if (file !== null) await expectStored(page, TABLE, file, what);
      checkNoErrors(errors);
      await context.close();
    }
    results.push(['the first visit, a table the game wrote', `no ${OLD}`, '']);
  }

  // The storage refuses the old file: the table stays the garbage it kept, and the status
  // line says the scores cannot be kept.
  function oldFileRefused() {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name === 'trevlo3.txt.old') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, name, value);
    };
  }
  async function tableKeptWhereTheOldFileIsNot() {
    const { context, page, errors } = await openGame(browser, base, DESKTOP, GARBAGE, [oldFileRefused]);
    await page.evaluate(tellPage, ['hidden', true]);
    await sleep(300);
    await page.evaluate(tellPage, ['hidden', false]);
    const line = await page.evaluate(() => document.getElementById('status').textContent.trim());
    const expected = 'Scores cannot be kept in this browser: its storage for this site is full.';
    check(line === expected, `the old file refused: the status line says "${line}"`);
    await expectStored(page, TABLE, GARBAGE, 'the old file refused, hidden');
    await quit(page);
    await sleep(300);
    await expectStored(page, TABLE, GARBAGE, 'the old file refused, quit');
    check(await stored(page, OLD) === null, `the old file refused: ${OLD} holds something`);
    results.push(['the old file refused by the storage', `"${line}", ${TABLE} kept as it was`, '']);
    checkNoErrors(errors);
    await context.close();
  }

  return [
    ['the old file in storage: kept across a reload', keptAcrossAReload],
    ['the old file in storage: stored once, replaced by a later foreign table', keptOnceAndReplaced],
    ['the old file in storage: none for the game\'s own table', noneForTheGamesOwn],
    ['the old file in storage: refused, the table kept as it was', tableKeptWhereTheOldFileIsNot],
  ];
}
