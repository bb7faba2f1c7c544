// A small W3C WebDriver client over HTTP, enough for the browser tests: a
// session, windows, navigation, scripts, clicks and key actions.  Each call
// is one request to the driver; an error the driver answers with is thrown
// with its message.
export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', {capabilities: {alwaysMatch: capabilities}});
    return new WebDriverSession(base, value.sessionId);
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  delete() { return request(this.base, 'DELETE', `/session/${this.id}`); }

  navigate(url) { return this.call('POST', '/url', {url}); }
  currentUrl() { return this.call('GET', '/url'); }

  windowHandle() { return this.call('GET', '/window'); }
  async newWindow() { return (await this.call('POST', '/window/new', {type: 'window'})).handle; }
  switchToWindow(handle) { return this.call('POST', '/window', {handle}); }
  closeWindow() { return this.call('DELETE', '/window'); }
  setWindowRect(rect) { return this.call('POST', '/window/rect', rect); }

  // Runs a function in the page with JSON arguments; a promise it returns
  // is awaited.
  execute(fn, args = []) {
    return this.call('POST', '/execute/sync', {script: `return (${fn}).apply(null, arguments);`, args});
  }

  async element(selector) {
    const found = await this.call('POST', '/element', {using: 'css selector', value: selector});
    return Object.values(found)[0];
  }
  async click(selector) { return this.call('POST', `/element/${await this.element(selector)}/click`, {}); }

  // Key actions: [{type: 'keyDown' | 'keyUp', value}], sent as one sequence.
  keys(actions) { return this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions}]}); }
  releaseActions() { return this.call('DELETE', '/actions'); }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : {'Content-Type': 'application/json; charset=utf-8'},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok || (answer.value && answer.value.error)) {
    const error = answer.value || {};
    throw new Error(`WebDriver ${method} ${path}: ${error.error || response.status}: ${error.message || ''}`);
  }
  return answer.value;
}

// The WebDriver key value of a key by its code (KeyboardEvent.code), as the
// W3C tables give it: the character of a printing key of a US keyboard, a
// private-use code point for the others.
const NamedKeys = new Map([
  ['Backspace', '\uE003'], ['Tab', '\uE004'], ['Enter', '\uE006'], ['NumpadEnter', '\uE007'],
  ['ShiftLeft', '\uE008'], ['ControlLeft', '\uE009'], ['AltLeft', '\uE00A'], ['Pause', '\uE00B'],
  ['Escape', '\uE00C'], ['Space', ' '], ['PageUp', '\uE00E'], ['PageDown', '\uE00F'],
  ['End', '\uE010'], ['Home', '\uE011'], ['ArrowLeft', '\uE012'], ['ArrowUp', '\uE013'],
  ['ArrowRight', '\uE014'], ['ArrowDown', '\uE015'], ['Insert', '\uE016'], ['Delete', '\uE017'],
  ['NumpadEqual', '\uE019'], ['NumpadMultiply', '\uE024'], ['NumpadAdd', '\uE025'],
  ['NumpadSubtract', '\uE027'], ['NumpadDecimal', '\uE028'], ['NumpadDivide', '\uE029'],
  ['MetaLeft', '\uE03D'], ['ShiftRight', '\uE050'], ['ControlRight', '\uE051'],
  ['AltRight', '\uE052'], ['MetaRight', '\uE053'],
  ['Minus', '-'], ['Equal', '='], ['BracketLeft', '['], ['BracketRight', ']'],
  ['Backslash', '\\'], ['Semicolon', ';'], ['Quote', "'"], ['Backquote', '`'],
  ['Comma', ','], ['Period', '.'], ['Slash', '/'],
]);

export function keyValue(code) {
  const named = NamedKeys.get(code);
  if (named !== undefined) return named;
  let match = /^Key([A-Z])$/.exec(code);
  if (match) return match[1].toLowerCase();
  match = /^Digit([0-9])$/.exec(code);
  if (match) return match[1];
  match = /^Numpad([0-9])$/.exec(code);
  if (match) return String.fromCharCode(0xE01A + Number(match[1]));
  match = /^F([1-9]|1[0-2])$/.exec(code);
  if (match) return String.fromCharCode(0xE031 + Number(match[1]) - 1);
  throw new Error(`no WebDriver key value for the code ${code}`);
}
