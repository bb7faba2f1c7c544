// The page in Debian's headless chromium, driven by puppeteer-core with real
// keyboard input, for the browser tests and benchmarks.  The page's folder
// and the browser come from the environment that ctest sets:
//   RTL_WEB_SITE   build/web/site
//   RTL_CHROMIUM   the chromium executable
// Without them, or without puppeteer-core in tests/web/node_modules,
// skipReason() says why and the tests skip.
import {existsSync} from 'node:fs';
import {serveSite} from './site_server.js';

export const Site = process.env.RTL_WEB_SITE || '';
export const Chromium = process.env.RTL_CHROMIUM || '';

let puppeteer = null;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  puppeteer = null;
}

export function skipReason() {
  if (!puppeteer) return 'browser tests skipped: puppeteer-core is not installed in tests/web (npm ci)';
  if (!Chromium || !existsSync(Chromium)) return 'browser tests skipped: chromium is not installed';
  if (!Site || !existsSync(`${Site}/index.html`)) return 'browser tests skipped: the web build is missing (emscripten)';
  return '';
}

// One browser and one server for a test file.
export async function startBrowser() {
  const server = await serveSite(Site);
  const browser = await puppeteer.launch({
    executablePath: Chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
  return {
    server, browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// A program's run in a page of its own: the screen and scrollback as rows of
// text, keys sent as a keyboard sends them, and the end of the run.
export class ConsolePage {
  // beforeLoad: a function that runs in the page before its own scripts.
  static async open(session, program, {beforeLoad = null} = {}) {
    const page = await session.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(`${session.server.url}index.html?program=${program}`);
    const console = new ConsolePage(page, errors);
    await console.settled();
    return console;
  }

  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }

  close() { return this.page.close(); }

  // Until the program waits for a key (and the page has drawn) or has ended.
  async settled(timeout = 20000) {
    await this.page.waitForFunction(
        () => window.consoleStats && (window.consoleStats.state === 'ended' ||
                                      window.consoleStats.state === 'failed' ||
                                      (window.consoleStats.state === 'running' && window.consoleStats.waiting)),
        {timeout, polling: 20});
  }

  // The screen's 25 rows, blanks at the end cut off.
  screen() {
    return this.page.$$eval('#screen .row', (rows) => rows.map((row) => row.textContent.trimEnd()));
  }

  // The rows of the scrollback, blanks at the end cut off.
  scrollback() {
    return this.page.$$eval('#scrollback .row', (rows) => rows.map((row) => row.textContent.trimEnd()));
  }

  // Every row as drawn, 80 cells each: the scrollback, then the screen.
  allRows() {
    return this.page.$$eval('#scrollback .row, #screen .row', (rows) => rows.map((row) => row.textContent));
  }

  // Where the console cursor is drawn: {row, column} from 0, or null.
  cursor() {
    return this.page.evaluate(() => {
      const cell = document.querySelector('#screen .cursor');
      if (!cell) return null;
      let column = 0;
      for (let span = cell.previousElementSibling; span; span = span.previousElementSibling) {
        column += span.textContent.length;
      }
      return {row: [...document.querySelectorAll('#screen .row')].indexOf(cell.parentElement), column};
    });
  }

  // Types text: each character a key press of a US keyboard; \r is Enter.
  async type(text) {
    for (const c of text) {
      if (c === '\r') await this.page.keyboard.press('Enter');
      else await this.page.keyboard.type(c);
    }
    await this.settled();
  }

  // Presses a key by its code ("F1", "ArrowUp", "Numpad6"), with the
  // modifier keys held ("ShiftLeft", "AltLeft", "ControlLeft"...).
  async press(code, ...modifiers) {
    for (const m of modifiers) await this.page.keyboard.down(m);
    await this.page.keyboard.press(code);
    for (const m of modifiers.reverse()) await this.page.keyboard.up(m);
    await this.settled();
  }

  stats() { return this.page.evaluate(() => ({...window.consoleStats})); }

  status() { return this.page.$eval('#status', (e) => e.textContent); }

  async runAgain() {
    await this.page.click('#again');
    await this.page.waitForFunction(() => window.consoleStats.state !== 'ended');
    await this.settled();
  }
}

// The report of a run-time error among rows of text: from the row that
// holds "Runtime error" to the empty row that ends it.
export function reportOf(rows) {
  const start = rows.findIndex((row) => row.includes('Runtime error '));
  if (start < 0) return null;
  const report = [rows[start].slice(rows[start].indexOf('Runtime error '))];
  for (let i = start + 1; i < rows.length; ++i) {
    report.push(rows[i]);
    if (rows[i] === '') break;
  }
  return report;
}
