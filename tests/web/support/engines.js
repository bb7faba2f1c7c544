// The three browser engines the page is tested in, each behind the same
// small page interface that ConsolePage drives:
//   chromium  Debian's chromium, headless, through puppeteer-core (CDP)
//   firefox   Debian's firefox-esr, headless, through puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (Debian's
//             webkit2gtk-driver), on an Xvfb display of its own, driven by
//             our own WebDriver client
// Each engine's executables are found on PATH (or where Debian puts them),
// or named by RTL_CHROMIUM, RTL_FIREFOX, RTL_WEBKIT_DRIVER, RTL_MINIBROWSER.
// Everything an engine starts, it stops on close (and on the process's exit).
import {execFile, spawn} from 'node:child_process';
import {accessSync, constants, readdirSync} from 'node:fs';
import {createServer} from 'node:net';
import {delimiter, join} from 'node:path';
import {WebDriverSession, keyValue} from './webdriver.js';

let puppeteer = null;
let devices = {};
try {
  const module = await import('puppeteer-core');
  puppeteer = module.default;
  devices = module.KnownDevices || {};
} catch {
  puppeteer = null;
}

const root = process.getuid?.() === 0;

// A phone or tablet of puppeteer's list ("Pixel 5", "iPad Mini"), or null.
export function knownDevice(name) {
  return devices[name] ?? null;
}

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The first of the names found on PATH, or the first existing path.
function findProgram(variable, names, paths = []) {
  if (process.env[variable]) return executable(process.env[variable]) ? process.env[variable] : '';
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) if (dir && executable(join(dir, name))) return join(dir, name);
  }
  return paths.find(executable) || '';
}

// MiniBrowser lives in WebKitGTK's library folder, not on PATH.
function miniBrowserPaths() {
  const paths = [];
  for (const lib of ['/usr/lib', '/usr/lib64', '/usr/libexec']) {
    let entries = [];
    try {
      entries = readdirSync(lib);
    } catch {
      continue;
    }
    for (const entry of ['', ...entries]) {
      for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
        paths.push(join(lib, entry, api, 'MiniBrowser'));
      }
    }
  }
  return paths;
}

// Children an engine started, ended if the test process exits without
// closing them.
const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});

function start(command, args, options = {}) {
  const child = spawn(command, args, {stdio: ['ignore', 'ignore', 'pipe'], ...options});
  children.add(child);
  child.stderrText = '';
  child.stderr?.on('data', (data) => { child.stderrText = (child.stderrText + data).slice(-4000); });
  child.ended = new Promise((resolve) => child.on('exit', (code, signal) => {
    children.delete(child);
    resolve({code, signal});
  }));
  return child;
}

async function stop(child, timeout = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
  await child.ended;
  clearTimeout(timer);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// WebDriver key actions of a sequence of keys (see PuppeteerPage.keys).
function keyActions(sequence) {
  const actions = [];
  for (const [what, key] of sequence) {
    if (what === 'char') actions.push({type: 'keyDown', value: key}, {type: 'keyUp', value: key});
    else actions.push({type: what === 'down' ? 'keyDown' : 'keyUp', value: keyValue(key)});
  }
  return actions;
}

// Puts text on the clipboard as a user's copy does, where a page's script
// may not copy by itself: a scratch element of the page selected, Ctrl+C
// (which the page leaves to the browser while there is a selection), and
// the copy event's data set to the text.
async function copyToClipboard(page, text) {
  await page.evaluate((clipboardText) => {
    const scratch = document.createElement('span');
    scratch.id = 'harness-copy';
    scratch.textContent = 'copy';
    document.body.append(scratch);
    const range = document.createRange();
    range.selectNodeContents(scratch);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    document.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', clipboardText);
      event.preventDefault();
    }, {once: true, capture: true});
  }, text);
  await page.keys([['down', 'ControlLeft'], ['down', 'KeyC'], ['up', 'KeyC'], ['up', 'ControlLeft']]);
  await page.evaluate(() => {
    getSelection().removeAllRanges();
    document.getElementById('harness-copy').remove();
  });
}

// ---- puppeteer-core: chromium and firefox ---------------------------------------

class PuppeteerPage {
  constructor(engine, page) {
    this.engine = engine;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  async goto(url, beforeLoad) {
    if (beforeLoad) await this.page.evaluateOnNewDocument(beforeLoad);
    await this.page.goto(url);
  }

  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }

  // One look first: setting up puppeteer's wait takes several requests,
  // in firefox tens of milliseconds.
  async waitFor(fn, timeout, ...args) {
    if (await this.page.evaluate(fn, ...args)) return;
    await this.page.waitForFunction(fn, {timeout, polling: 20}, ...args);
  }

  // Keys in order: ['down', code], ['up', code], ['char', a character
  // typed as one press].  chromium's keyboard takes a key's code; firefox
  // takes the whole sequence as WebDriver key actions in one request (the
  // input source is puppeteer's keyboard, so keys held stay held).
  async keys(sequence) {
    const context = this.engine === 'firefox' && this.page.mainFrame().browsingContext;
    if (context && context.performActions) {
      await context.performActions([{type: 'key', id: '__puppeteer_keyboard', actions: keyActions(sequence)}]);
      return;
    }
    for (const [what, key] of sequence) {
      if (what === 'char') await this.page.keyboard.type(key);
      else {
        const value = this.engine === 'firefox' ? keyValue(key) : key;
        await (what === 'down' ? this.page.keyboard.down(value) : this.page.keyboard.up(value));
      }
    }
  }

  // chromium only: a key event with the code and key a keyboard layout
  // gives, and CDP's modifier bits (Alt 1, Ctrl 2, Meta 4, Shift 8).
  async keyEvent(type, code, key, modifiers) {
    this.cdp ??= await this.page.createCDPSession();
    await this.cdp.send('Input.dispatchKeyEvent',
                        {type, code, key, modifiers, text: type === 'keyDown' && [...key].length === 1 ? key : undefined});
  }

  // chromium only: a phone's or tablet's screen, on-screen keyboards, taps
  // and the clipboard.
  emulate(device) { return this.page.emulate(device); }
  async cdpSend(method, params) {
    this.cdp ??= await this.page.createCDPSession();
    return this.cdp.send(method, params);
  }
  insertText(text) { return this.cdpSend('Input.insertText', {text}); }
  async compose(text) {
    for (let n = 1; n <= text.length; ++n) {
      await this.cdpSend('Input.imeSetComposition', {text: text.slice(0, n), selectionStart: n, selectionEnd: n});
    }
    await this.cdpSend('Input.insertText', {text});
  }
  softKey(type, key, keyCode, commands) {
    return this.cdpSend('Input.dispatchKeyEvent', {type, key, code: '', windowsVirtualKeyCode: keyCode, commands});
  }
  tap(selector) { return this.page.tap(selector); }
  // A copy made by the page puts the text on the clipboard (firefox: the
  // user's copy, see copyToClipboard).
  setClipboard(text) {
    if (this.engine === 'firefox') return copyToClipboard(this, text);
    return this.page.evaluate((clipboardText) => {
      document.addEventListener('copy', (event) => {
        event.clipboardData.setData('text/plain', clipboardText);
        event.preventDefault();
      }, {once: true, capture: true});
      return document.execCommand('copy');
    }, text);
  }

  click(selector) { return this.page.click(selector); }
  focus(selector) { return this.page.focus(selector); }
  url() { return this.page.url(); }
  viewport(width, height) { return this.page.setViewport({width, height}); }
  close() { return this.page.close(); }
}

async function launchPuppeteer(engine, executablePath) {
  const options = engine === 'firefox' ? {
    browser: 'firefox',
    executablePath,
    headless: true,
    extraPrefsFirefox: {
      // Each page fetches the fonts it uses, as in the other engines, so that
      // a test sees which one it loaded: firefox otherwise shares a font it
      // downloaded among all the pages of the browser.
      'gfx.downloadable_fonts.disable_cache': true,
    },
  } : {
    executablePath,
    headless: true,
    args: [...(root ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  };
  const browser = await puppeteer.launch(options);
  return {
    browser,
    async newPage() { return new PuppeteerPage(engine, await browser.newPage()); },
    close: () => browser.close(),
  };
}

// ---- WebKitGTK: MiniBrowser through WebKitWebDriver, under Xvfb --------------------

// A scratch port on 127.0.0.1 for the driver, free when asked.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X display of its own; -displayfd has the server pick a free number.
async function startXvfb(xvfb) {
  const server = start(xvfb, ['-displayfd', '3', '-screen', '0', '3840x2160x24', '-nolisten', 'tcp',
                              '-nolisten', 'unix', '-noreset'],
                       {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  const display = await new Promise((resolve, reject) => {
    let said = '';
    server.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) resolve(`:${said.trim()}`);
    });
    server.ended.then(() => reject(new Error(`Xvfb ended: ${server.stderrText}`)));
  });
  return {server, display};
}

// What the page's scripts see of errors where the driver reports none: the
// site server puts this at the head of every page it serves to WebKit.
export const ErrorCatcher = `window.harnessErrors = [];
window.addEventListener('error', (event) => window.harnessErrors.push(event.message));
window.addEventListener('unhandledrejection', (event) =>
    window.harnessErrors.push(String(event.reason && event.reason.message || event.reason)));`;

class WebDriverPage {
  constructor(browser, handle) {
    this.engine = 'webkit';
    this.page = null;
    this.browser = browser;
    this.handle = handle;
    this.errors = [];
  }

  async session() {
    if (this.browser.current !== this.handle) {
      await this.browser.session.switchToWindow(this.handle);
      this.browser.current = this.handle;
    }
    return this.browser.session;
  }

  async goto(url, beforeLoad) {
    const session = await this.session();
    this.browser.prelude = beforeLoad ? `${ErrorCatcher}\n(${beforeLoad})();` : ErrorCatcher;
    try {
      await session.navigate(url);
    } finally {
      this.browser.prelude = ErrorCatcher;
    }
  }

  async evaluate(fn, ...args) { return (await this.session()).execute(fn, args); }

  // Polls from here, so that the page itself runs no timer for it.  A
  // promise the function returns is awaited (as puppeteer's waitFor does):
  // a wait for the page's next frames is that wait, not a true at once.
  async waitFor(fn, timeout, ...args) {
    const session = await this.session();
    const deadline = Date.now() + timeout;
    const check = `async function (...args) {
      const done = await (${fn}).apply(null, args);
      return [Boolean(done), window.harnessErrors || []];
    }`;
    for (;;) {
      const [done, errors] = await session.execute(check, args);
      this.errors.splice(0, this.errors.length, ...errors);
      if (done) return;
      if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
      await sleep(10);
    }
  }

  async keys(sequence) { await (await this.session()).keys(keyActions(sequence)); }

  // The driver's own scrolling to an element below the window leaves the
  // click unsent, so the element is brought into view first.
  async click(selector) {
    const session = await this.session();
    await session.execute((s) => document.querySelector(s).scrollIntoView({block: 'center'}), [selector]);
    await session.click(selector);
  }
  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }
  async url() { return (await this.session()).currentUrl(); }

  // The window's outer size that gives this inner size, asked for until the
  // page sees it: the window changes size a while after the driver answers.
  async viewport(width, height) {
    const session = await this.session();
    let asked = null;
    for (let attempt = 0; attempt < 250; ++attempt) {
      const [innerWidth, innerHeight, outerWidth, outerHeight] = await session.execute(
          () => [window.innerWidth, window.innerHeight, window.outerWidth, window.outerHeight]);
      if (innerWidth === width && innerHeight === height) return;
      const wanted = {width: width + outerWidth - innerWidth, height: height + outerHeight - innerHeight};
      if (!asked || asked.width !== wanted.width || asked.height !== wanted.height) {
        await session.setWindowRect(wanted);
        asked = wanted;
      }
      await sleep(20);
    }
    throw new Error(`the window did not take an inner size of ${width} x ${height}`);
  }

  setClipboard(text) { return copyToClipboard(this, text); }

  async close() {
    await this.session();
    await this.browser.session.closeWindow();
    // The session's first window, left blank, is where the next one opens from.
    await this.browser.session.switchToWindow(this.browser.first);
    this.browser.current = this.browser.first;
  }
}

async function launchWebKit(driverPath, miniBrowser, xvfbPath) {
  const xvfb = await startXvfb(xvfbPath);
  let driver = null;
  try {
    const port = await freePort();
    const env = {...process.env, DISPLAY: xvfb.display};
    delete env.WAYLAND_DISPLAY;
    driver = start(driverPath, [`--port=${port}`, '--host=local'], {env});
    const base = `http://127.0.0.1:${port}`;
    for (let attempt = 0; ; ++attempt) {
      try {
        await fetch(`${base}/status`);
        break;
      } catch (error) {
        if (attempt === 200 || driver.exitCode !== null) {
          throw new Error(`WebKitWebDriver did not answer: ${driver.stderrText || error.message}`);
        }
        await sleep(25);
      }
    }
    const session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']},
    });
    // No script timeout: with one, the driver's scripts start a timer in the
    // page, which the page's own timers would be confused with.
    await session.call('POST', '/timeouts', {script: null});
    const first = await session.windowHandle();
    const browser = {
      session, first, current: first, prelude: ErrorCatcher,
      keyboardLayout(layout) {
        return new Promise((resolve, reject) => {
          execFile(findProgram('RTL_SETXKBMAP', ['setxkbmap']), ['-display', xvfb.display, layout],
                   (error) => (error ? reject(error) : resolve()));
        });
      },
      async newPage() {
        const handle = await session.newWindow();
        await session.switchToWindow(handle);
        browser.current = handle;
        const page = new WebDriverPage(browser, handle);
        await page.viewport(800, 600);
        return page;
      },
      async close() {
        try {
          await session.delete();
        } finally {
          await stop(driver);
          await stop(xvfb.server);
        }
      },
    };
    return browser;
  } catch (error) {
    await stop(driver);
    await stop(xvfb.server);
    throw error;
  }
}

// setxkbmap sets the layout of WebKit's X display (x11-xkb-utils, which
// comes with xvfb).
export function hasSetxkbmap() {
  return Boolean(findProgram('RTL_SETXKBMAP', ['setxkbmap']));
}

// ---- The engines ------------------------------------------------------------------

export const EngineNames = ['chromium', 'firefox', 'webkit'];

// Why an engine cannot run here, or ''.
export function missing(engine) {
  switch (engine) {
    case 'chromium':
      if (!puppeteer) return 'puppeteer-core is not installed in tests/web (npm ci)';
      if (!findProgram('RTL_CHROMIUM', ['chromium', 'chromium-browser'])) return 'chromium is not installed';
      return '';
    case 'firefox':
      if (!puppeteer) return 'puppeteer-core is not installed in tests/web (npm ci)';
      if (!findProgram('RTL_FIREFOX', ['firefox-esr', 'firefox'])) return 'firefox-esr is not installed';
      return '';
    case 'webkit':
      if (!findProgram('RTL_WEBKIT_DRIVER', ['WebKitWebDriver'])) return 'WebKitWebDriver (webkit2gtk-driver) is not installed';
      if (!findProgram('RTL_MINIBROWSER', [], miniBrowserPaths())) return 'MiniBrowser (WebKitGTK) is not installed';
      if (!findProgram('RTL_XVFB', ['Xvfb'])) return 'Xvfb (xvfb) is not installed';
      return '';
    default:
      return `there is no engine "${engine}" (one of ${EngineNames.join(', ')})`;
  }
}

// The running browser of an engine: newPage() and close().
export function launch(engine) {
  switch (engine) {
    case 'chromium': return launchPuppeteer(engine, findProgram('RTL_CHROMIUM', ['chromium', 'chromium-browser']));
    case 'firefox': return launchPuppeteer(engine, findProgram('RTL_FIREFOX', ['firefox-esr', 'firefox']));
    case 'webkit':
      return launchWebKit(findProgram('RTL_WEBKIT_DRIVER', ['WebKitWebDriver']),
                          findProgram('RTL_MINIBROWSER', [], miniBrowserPaths()), findProgram('RTL_XVFB', ['Xvfb']));
    default: throw new Error(missing(engine));
  }
}
