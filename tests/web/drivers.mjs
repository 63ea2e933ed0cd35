// The two browsers the page test plays the page in, behind one set of calls (the part of
// Playwright's the test uses): Debian's Chromium through playwright-core, Debian's Firefox
// ESR through puppeteer-core over WebDriver BiDi. Neither package downloads a browser.
// Each context also gives a clock of its page's main thread, for the cost figures.
import { readFileSync, readdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const asRoot = process.getuid && process.getuid() === 0;

// ---------------------------------------------------------------------------------------
// Chromium: Playwright as it is; the main thread's time from the DevTools protocol.

// GRAPHICS false: Chromium as it starts by itself here, without a graphics processor it
// trusts: its WebGL in software and every WebGL picture read back to be composited in
// software, on the page's main thread (the page test's case of a costly WebGL).
export async function launchChromium({ graphics = true } = {}) {
  const args = ['--force-color-profile=srgb', '--hide-scrollbars'];
  // The page's WebGL and the compositor on the same (software) graphics processor, as on
  // any phone or desktop with one.
  if (graphics) args.push('--use-gl=angle', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--enable-gpu-compositing');
  if (asRoot) args.push('--no-sandbox'); // Chromium's sandbox refuses root
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  return {
    name: 'Chromium',
    touch: true,
    close: () => browser.close(),
    async newContext(options) {
      const context = await browser.newContext(options);
      context.mainThreadClock = async (page) => {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Performance.enable');
        return async () =>
          (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      };
      return context;
    },
  };
}

// ---------------------------------------------------------------------------------------
// Firefox: puppeteer's pages made to answer the same calls; the main thread's time from
// /proc, the CPU time of the main threads of the browser's content processes (the page's
// own among them; the others idle).

// The browser's content processes of web pages (their kind, the last word of the command
// line, "tab"), children of its fork server, which writes their arguments as one.
function contentProcesses(browserPid) {
  const parents = new Map(), kinds = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      kinds.set(Number(entry), readFileSync(`/proc/${entry}/cmdline`, 'latin1').split(/[\0 ]/).filter(Boolean).pop());
    } catch {
      // a process that just ended
    }
  }
  const descends = (pid) => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === browserPid) return true;
    return false;
  };
  return [...kinds].filter(([pid, kind]) => kind === 'tab' && descends(pid)).map(([pid]) => pid);
}

function mainThreadSeconds(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/task/${pid}/stat`, 'latin1');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100; // utime + stime, in ticks of 10 ms
  } catch {
    return 0;
  }
}

// Playwright's names of keys that puppeteer names otherwise.
const KEY_NAMES = { Space: ' ' };

function likePlaywright(page, viewport) {
  const keyboard = page.keyboard;
  const press = keyboard.press.bind(keyboard);
  return Object.assign(page, {
    keyboard: Object.assign(keyboard, {
      // "Alt+Enter": the modifiers held around the key.
      async press(name) {
        const keys = name === '+' ? ['+'] : name.split('+');
        const last = keys.pop();
        for (const k of keys) await keyboard.down(KEY_NAMES[k] || k);
        await press(KEY_NAMES[last] || last);
        for (const k of keys.reverse()) await keyboard.up(KEY_NAMES[k] || k);
      },
    }),
    setViewportSize: (size) => page.setViewport({ ...viewport, ...size }),
    waitForEvent: (event) => page.waitForNavigation({ waitUntil: event }),
    waitForFunction: (fn, arg, options = {}) => page.mainFrame().waitForFunction(fn, options, arg),
  });
}

export async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    // Headless, Firefox finds no GL driver on its own and blocks the one it would find:
    // through EGL it has Mesa's software one (llvmpipe), as a desktop has its own, and the
    // page draws through WebGL as it does there.
    env: { ...process.env, MOZ_WEBGL_FORCE_EGL: '1' },
    // The page's colours as they are, and no first-run pages.
    extraPrefsFirefox: { 'gfx.color_management.mode': 0, 'browser.shell.checkDefaultBrowser': false,
                         'webgl.force-enabled': true },
  });
  const browserPid = browser.process().pid;
  return {
    name: 'Firefox',
    touch: false,
    close: () => browser.close(),
    async newContext(options) {
      const context = await browser.createBrowserContext();
      const scripts = [];
      const viewport = { ...options.viewport, deviceScaleFactor: options.deviceScaleFactor || 1 };
      return {
        addInitScript: (fn) => { scripts.push(fn); },
        async newPage() {
          const page = await context.newPage();
          await page.setViewport(viewport);
          for (const fn of scripts) await page.evaluateOnNewDocument(fn);
          return likePlaywright(page, viewport);
        },
        async mainThreadClock() {
          return async () => contentProcesses(browserPid).reduce((sum, pid) => sum + mainThreadSeconds(pid), 0);
        },
        close: () => context.close(),
      };
    },
  };
}
