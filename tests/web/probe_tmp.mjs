import { chromium } from 'playwright-core';
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const page = await ctx.newPage();
page.on('console', m => console.log(m.type(), m.text()));
page.on('pageerror', e => console.log('ERR', e.message, e.stack));
await page.goto('http://127.0.0.1:8922/');
await page.waitForTimeout(1000);
const cdp = await ctx.newCDPSession(page);
await page.evaluate(() => { for (const t of ['pointerdown','pointerup','pointercancel','lostpointercapture','touchstart','touchend']) window.addEventListener(t, (e) => console.log(t, e.pointerId, e.target.id || e.target.getAttribute('aria-label')), true); });
await page.evaluate(() => { window.held = []; const f = Module._web_touch_held; Module._web_touch_held = function (m) { window.held.push(m); return f.apply(this, arguments); }; });
async function touch(sel, ms) {
  const { x, y } = await page.evaluate((s) => { const r = document.querySelector(s).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; }, sel);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(300);
}
await touch('button[aria-label="Enter"]', 80);
await touch('#screen', 80);
await page.screenshot({ path: '/tmp/ph1.png' });
await touch('button[aria-label="Right"]', 4000);
await page.screenshot({ path: '/tmp/ph2.png' });
console.log(await page.evaluate(() => window.held));
await browser.close();
