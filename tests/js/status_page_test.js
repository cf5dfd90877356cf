// SPDX-License-Identifier: MIT
// The status page in a real browser (Debian's Chromium, driven by playwright-core): jetter-sim
// with live values and a control channel, jetter-gateway with its HTTP side, both started here
// on loopback. Checks that the live counter's cell follows the line, that the tags turn stale
// on the page when the controller falls silent, that the trend chart has points, and that a
// write from the page changes the controller's register with the token and is refused without
// it. Saves a screenshot of the page.
//
//   node status_page_test.js --gateway PATH --sim PATH --screenshot FILE
'use strict';

const {chromium} = require('playwright-core');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {children, start, portOf, control, stop} = require('./programs');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];

const intervalMs = 200;
const timeoutMs = 100;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'status-page-'));

function fail(message) {
  throw new Error(message);
}

function browserPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name]).toString().trim();
    } catch (e) {
      // the next name
    }
  }
  fail('no chromium on PATH');
}

async function main() {
  const sim = (await start(args.sim, ['--live', '--listen', '127.0.0.1:0', '--control', '127.0.0.1:0'],
                          ['listening', 'control'])).found;
  const controlPort = portOf(sim.control);
  const token = 'page-test-token-' + process.pid + '-' + Date.now();
  fs.writeFileSync(path.join(work, 'token'), token + '\n', {mode: 0o600});
  const config = path.join(work, 'gateway.toml');
  fs.writeFileSync(config, `[link]
kind = "tcp"
host = "127.0.0.1"
port = ${portOf(sim.listening)}

[driver]
interval_ms = ${intervalMs}
timeout_ms = ${timeoutMs}

[http]
port = 0
writable = true
token_file = "${path.join(work, 'token')}"

[[tag]]
name = "counter"
type = 6
address = 0

[[tag]]
name = "speed"
type = 6
address = 500
writable = true

[[tag]]
name = "pump"
type = 2
address = 0
`);
  const gateway = (await start(args.gateway, ['--config', config], ['http'])).found;
  const base = 'http://' + gateway.http;

  const browser = await chromium.launch({
    executablePath: browserPath(), headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []});
  try {
    const page = await browser.newPage({viewport: {width: 1280, height: 800}});
    const pageErrors = [];
    page.on('pageerror', (e) => pageErrors.push(String(e)));
    await page.goto(base + '/');
    const cell = (name, which) => page.locator(`#tag-${name} td.${which}`);
    await cell('counter', 'value').filter({hasText: /^\d+$/}).waitFor({timeout: 10000});

    // The live counter counts the requests: its cell changes within two cycles (and the
    // event's way to the page).
    const line = await (await fetch(base + '/api/line')).json();
    const before = await cell('counter', 'value').textContent();
    const withinMs = 2 * Math.max(line.cycleMs, intervalMs) + 1000;
    await page.waitForFunction(([b]) => document.querySelector('#tag-counter td.value').textContent !== b,
                               [before], {timeout: withinMs});
    console.log(`counter cell changed from ${before} within ${withinMs} ms`);

    // Tick the counter for the trend, and let cycle events bring points.
    await cell('counter', 'trend').locator('input').check();
    await page.waitForFunction(() => window.trendChart &&
                                     window.trendChart.data.datasets[0].data.length >= 3 &&
                                     window.trendChart.data.datasets[1].data.length >= 3,
                               null, {timeout: 10000});
    const points = await page.evaluate(() => window.trendChart.data.datasets.map((d) => d.data.length));
    console.log('trend points', points);

    // A write with the token reaches the controller's register.
    await page.fill('#token', token);
    await cell('speed', 'write').locator('input').fill('4321');
    await cell('speed', 'write').locator('button').click();
    await cell('speed', 'write').locator('.outcome[data-result]').waitFor({timeout: 10000});
    const written = await cell('speed', 'write').locator('.outcome').getAttribute('data-result');
    if (written !== 'done') fail('write with the token: ' + written);
    const register = await control(controlPort, 'get 6 500');
    if (!register.includes('4321')) fail('the controller holds ' + register + ' after the write');
    console.log('write with the token: done; controller: ' + register);

    // Without the token it is refused, and the register keeps its value.
    await page.fill('#token', '');
    await cell('speed', 'write').locator('input').fill('99');
    await cell('speed', 'write').locator('button').click();
    await page.waitForFunction(() => document.querySelector('#tag-speed .outcome').dataset.result === 'refused',
                               null, {timeout: 10000});
    if (!(await control(controlPort, 'get 6 500')).includes('4321')) fail('a refused write reached the controller');
    console.log('write without the token: refused');

    // Wait until the page shows the written value, then take the screenshot of a live line.
    await page.waitForFunction(() => document.querySelector('#tag-speed td.value').textContent === '4321',
                               null, {timeout: 10000});
    await page.screenshot({path: args.screenshot, fullPage: true});
    console.log('screenshot ' + args.screenshot);

    // The controller falls silent: every tag is stale on the page within a reply timeout and a
    // pass (the honest-values bound), with the event's way to the page on top.
    const silentAt = Date.now();
    await control(controlPort, 'silent on');
    const staleWithin = timeoutMs + 2 * Math.max(line.cycleMs, intervalMs) + 1000;
    await page.waitForFunction(() => [...document.querySelectorAll('#tags .q')]
                                         .every((q) => q.dataset.quality === 'stale'),
                               null, {timeout: staleWithin});
    console.log(`every tag stale on the page ${Date.now() - silentAt} ms after the silence ` +
                `(bound ${staleWithin} ms)`);
    await control(controlPort, 'silent off');
    await page.waitForFunction(() => [...document.querySelectorAll('#tags .q')]
                                         .every((q) => q.dataset.quality === 'good'),
                               null, {timeout: 10000});
    if (pageErrors.length) fail('errors on the page: ' + pageErrors.join('; '));
  } finally {
    await browser.close();
  }
}

main().then(async () => {
  // The gateway stops cleanly (a sanitizer's report would end it otherwise).
  const gatewayExit = await stop(children[1]);
  if (gatewayExit !== 0) throw new Error('jetter-gateway ended with ' + gatewayExit);
  console.log('status page: passed');
}).catch((error) => {
  console.error('status page: FAILED: ' + (error.stack || error));
  process.exitCode = 1;
}).finally(async () => {
  for (const child of children) await stop(child);
  fs.rmSync(work, {recursive: true, force: true});
});
