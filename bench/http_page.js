// SPDX-License-Identifier: MIT
// Keeps the gateway's status page open in headless Chromium for a while, as an operator
// would: bench/http_cost measures what that costs the gateway. Prints "ready" once the page
// is loaded and every trend ticked, then keeps it open SECONDS.
//
//   node bench/http_page.js URL SECONDS
'use strict';

const {chromium} = require('playwright-core');
const {execFileSync} = require('child_process');

async function main() {
  const [url, seconds] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: execFileSync('which', ['chromium']).toString().trim(), headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []});
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.locator('#tags tr').first().waitFor({timeout: 10000});
    // The trend of every tag ticked, as a busy page draws it.
    for (const box of await page.locator('#tags input[type=checkbox]').all()) await box.check();
    console.log('ready');
    await page.waitForTimeout(Number(seconds) * 1000);
    const points = await page.evaluate(() => window.trendChart.data.datasets[0].data.length);
    console.log(`page open ${seconds} s, ${points} trend points`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
