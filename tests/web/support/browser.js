// The page in a browser engine, with real keyboard input, for the browser
// tests and benchmarks.  One interface for every engine (support/engines.js):
// a test file written against it runs in chromium, firefox and webkit, one
// ctest test each.  From the environment that ctest sets:
//   RTL_WEB_SITE     build/web/site
//   RTL_WEB_ENGINE   chromium (the default), firefox or webkit
// Without the site, the engine or puppeteer-core, skipReason() says why and
// the tests skip.
import {existsSync} from 'node:fs';
import {EngineNames, hasSetxkbmap, knownDevice, launch, missing} from './engines.js';
import {serveSite} from './site_server.js';

export const Site = process.env.RTL_WEB_SITE || '';
export const Engine = process.env.RTL_WEB_ENGINE || 'chromium';
export {EngineNames, knownDevice};

export function skipReason() {
  const why = missing(Engine);
  if (why) return `browser tests skipped in ${Engine}: ${why}`;
  if (!Site || !existsSync(`${Site}/index.html`)) return 'browser tests skipped: the web build is missing (emscripten)';
  return '';
}

// What an engine's driver can send beyond a keyboard's keys by code, and
// who can send it.
const Abilities = {
  // A key event with any code and key, as another keyboard layout gives
  // them: chromium's CDP; WebDriver's key actions follow the US layout.
  layoutKeys: {engines: ['chromium'], what: 'a key of another keyboard layout (its WebDriver keys follow the US layout)'},
  // A phone's or tablet's screen: its size, touch and taps.
  touch: {engines: ['chromium'], what: "a phone's or tablet's touch screen"},
  // Text as an on-screen keyboard or an input method inserts it, and
  // compositions (CDP's Input.insertText, Input.imeSetComposition).
  inputMethod: {engines: ['chromium'], what: 'text as an on-screen keyboard or an input method inserts it'},
  // Text put on the browser's clipboard for Ctrl+V to paste.
  clipboard: {engines: ['chromium', 'firefox', 'webkit'], what: "text on the browser's clipboard"},
  // Shift+Insert as the paste it is in a text field: WebKitWebDriver's keys
  // paste nothing for it, even in a textarea, where its Ctrl+V pastes.
  shiftInsertPaste: {engines: ['chromium', 'firefox'], what: 'Shift+Insert as a paste (even in a textarea it pastes nothing)'},
  // Characters typed on the keys of a real keyboard layout: WebKit's X
  // display takes the layout (setxkbmap), and its driver types a character
  // on the key that layout gives it.
  keyboardLayouts: {engines: hasSetxkbmap() ? ['webkit'] : [],
                    what: 'characters on the keys of a keyboard layout (setxkbmap on its X display)'},
};

// The narrowest page an engine's window can show: MiniBrowser's window is
// no narrower than its toolbar (447 px with WebKitGTK 2.50's).
const NarrowestPage = {chromium: 0, firefox: 0, webkit: 447};

// The reason a case skips in this engine when its page cannot be this
// narrow, or false.
export function unlessNarrow(width) {
  return width >= NarrowestPage[Engine] ? false
      : `${Engine}'s window is at least ${NarrowestPage[Engine]} px wide, so no page of ${width} px`;
}

// The reason a case skips in this engine when it needs an ability the
// engine's driver lacks, or false.
export function unlessAble(ability) {
  const {engines, what} = Abilities[ability];
  return engines.includes(Engine) ? false : `${Engine}'s driver cannot send ${what}`;
}

// One browser and one server for a test file.  session.engine names the
// engine; session.browser is puppeteer's Browser in chromium and firefox.
// serviceWorker: the server serves the site's service worker too.
export async function startBrowser({serviceWorker = false} = {}) {
  let browser = null;
  const server = await serveSite(Site, {prelude: () => browser?.prelude || '', serviceWorker});
  try {
    browser = await launch(Engine);
  } catch (error) {
    await server.close();
    throw error;
  }
  return {
    engine: Engine, server, browser: browser.browser || null,
    // Where unlessAble('keyboardLayouts') is false: the keyboard's layout,
    // by its XKB name ("fr", "de", "us").
    keyboardLayout: (layout) => browser.keyboardLayout(layout),
    newPage: () => browser.newPage(),
    async close() {
      try {
        await browser.close();
      } finally {
        await server.close();
      }
    },
  };
}

// A program's run in a page of its own: the screen and scrollback as rows of
// text, keys sent as a keyboard sends them, and the end of the run.
export class ConsolePage {
  // beforeLoad: a function that runs in the page before its own scripts;
  // device: a phone or tablet the page is shown on (puppeteer's
  // KnownDevices, where unlessAble('touch') is false); site: the address
  // of the site, when not the session's server.
  static async open(session, program, {beforeLoad = null, device = null, site = session.server.url} = {}) {
    const console = await ConsolePage.visit(session, `${site}index.html?program=${program}`,
                                            {beforeLoad, device});
    await console.settled();
    return console;
  }

  // A page at any address, without waiting for a program.
  static async visit(session, url, {beforeLoad = null, device = null} = {}) {
    const driver = await session.newPage();
    try {
      if (device) await driver.emulate(device);
      await driver.goto(url, beforeLoad);
    } catch (error) {
      await driver.close();
      throw error;
    }
    return new ConsolePage(driver);
  }

  constructor(driver) {
    this.driver = driver;
    this.engine = driver.engine;
    // puppeteer's Page in chromium and firefox, null in webkit.
    this.page = driver.page;
  }

  // The page's errors: uncaught exceptions and unhandled rejections.
  get errors() { return this.driver.errors; }

  close() { return this.driver.close(); }

  // Runs a function in the page with JSON arguments and gives its value (a
  // promise it returns is awaited).
  evaluate(fn, ...args) { return this.driver.evaluate(fn, ...args); }

  // Until a function in the page returns true.
  waitFor(fn, {timeout = 20000} = {}, ...args) { return this.driver.waitFor(fn, timeout, ...args); }

  // Until the program waits for a key (and the page has drawn) or has ended.
  settled(timeout = 20000) {
    return this.driver.waitFor(
        () => window.consoleStats && (window.consoleStats.state === 'ended' ||
                                      window.consoleStats.state === 'failed' ||
                                      (window.consoleStats.state === 'running' && window.consoleStats.waiting)),
        timeout);
  }

  // The screen's 25 rows, blanks at the end cut off.
  screen() {
    return this.evaluate(() => [...document.querySelectorAll('#screen .row')].map((row) => row.textContent.trimEnd()));
  }

  // The rows of the scrollback, blanks at the end cut off.
  scrollback() {
    return this.evaluate(() => [...document.querySelectorAll('#scrollback .row')].map((row) => row.textContent.trimEnd()));
  }

  // Every row as drawn, 80 cells each: the scrollback, then the screen.
  allRows() {
    return this.evaluate(() => [...document.querySelectorAll('#scrollback .row, #screen .row')].map((row) => row.textContent));
  }

  // Where the console cursor is drawn: {row, column} from 0, or null.
  cursor() {
    return this.evaluate(() => {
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
    await this.driver.keys([...text].flatMap((c) => (c === '\r' ? [['down', 'Enter'], ['up', 'Enter']] : [['char', c]])));
    await this.settled();
  }

  // Presses a key by its code ("F1", "ArrowUp", "Numpad6"), with the
  // modifier keys held ("ShiftLeft", "AltLeft", "ControlLeft"...).
  async press(code, ...modifiers) {
    await this.driver.keys([...modifiers.map((m) => ['down', m]), ['down', code], ['up', code],
                            ...modifiers.reverse().map((m) => ['up', m])]);
    await this.settled();
  }

  // A key held down or let go by its code, without waiting for the program.
  down(code) { return this.driver.keys([['down', code]]); }
  up(code) { return this.driver.keys([['up', code]]); }

  // A key event with the code and key of another keyboard layout: type
  // 'keyDown' or 'keyUp', modifiers as bits (Alt 1, Ctrl 2, Meta 4, Shift 8).
  // Only where unlessAble('layoutKeys') is false.
  layoutKey(type, code, key, modifiers) { return this.driver.keyEvent(type, code, key, modifiers); }

  // What an on-screen keyboard sends, where unlessAble('inputMethod') is
  // false: text inserted, a composition of text and its commit, and a key
  // by name alone with no physical key (code '') and its keyCode, with the
  // editing commands it makes the browser carry out ('deleteBackward').
  insertText(text) { return this.driver.insertText(text); }
  compose(text) { return this.driver.compose(text); }
  softKey(type, key, keyCode, commands = undefined) { return this.driver.softKey(type, key, keyCode, commands); }

  // A tap on an element, where unlessAble('touch') is false.
  tap(selector) { return this.driver.tap(selector); }

  // Text on the browser's clipboard, where unlessAble('clipboard') is false.
  setClipboard(text) { return this.driver.setClipboard(text); }

  click(selector) { return this.driver.click(selector); }
  focus(selector) { return this.driver.focus(selector); }
  url() { return this.driver.url(); }

  // The page's inner size in CSS pixels.
  viewport(width, height) { return this.driver.viewport(width, height); }

  stats() { return this.evaluate(() => ({...window.consoleStats})); }

  status() { return this.evaluate(() => document.getElementById('status').textContent); }

  async runAgain() {
    await this.click('#again');
    await this.waitFor(() => window.consoleStats.state !== 'ended');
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
