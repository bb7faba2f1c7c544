// The page: a program picker, the console drawn as rows of text from the
// program's screen cells, the keyboard (a physical one, an on-screen one,
// the touch keys and pastes), the lines announced to a screen reader, and
// the end of a run with its exit code and a way to run again.  Each run is
// a fresh instance of the program's module (programs/NAME.js).
import {consoleKeyEvent, HeldModifiers} from './keys.js';
import {PasteLimit, typedCharacters} from './typing.js';
import {createProgram, loadProgram} from './program_loader.js';
import {SoftKeyboard} from './soft_keyboard.js';
import {SpokenLines} from './spoken_lines.js';

const ProgramName = /^[a-z][a-z0-9_]*$/;

// The program asked for in the address starts loading before anything else.
const asked = new URL(window.location.href).searchParams.get('program');
if (asked && ProgramName.test(asked)) loadProgram(asked).catch(() => {});

const consoleElement = document.getElementById('console');
const screenElement = document.getElementById('screen');
const scrollbackElement = document.getElementById('scrollback');
const statusElement = document.getElementById('status');
const againButton = document.getElementById('again');
const picker = document.getElementById('picker');
const touchKeys = document.getElementById('touch-keys');

// What tests and the benchmarks read: the state of the run and figures of
// the latest key and draw.
// Times are performance.now() values, from the navigation.
const stats = {
  program: null, state: 'idle', exitCode: null, waiting: false, draws: 0,
  firstPromptTime: 0,  // the first draw of a run at which the program waits for a key
  lastKeyTime: 0, lastDrawTime: 0,
  lastDrawDuration: 0, // how long the latest draw took
  lastFrameTime: 0,    // the animation frame after the latest draw
  keyToDraw: [],       // from each key press to the draw after it
};
window.consoleStats = stats;

let run = null;        // the running program: {name, module, ended}
let glyphs = null;     // the character each byte shows
let scrolledTaken = 0; // scrolled-off rows already in the scrollback
let keyPending = false;
let scrollPending = false;
// The scrollback's rows, oldest first.  They stand in blocks of at most
// BlockRows, and a block out of view is not laid out: per block, not per
// row, since WebKit's cost for the rows it skips grows with their number
// (seconds a draw with 10000 rows).
const scrollbackRows = [];
const BlockRows = 100;
const spoken = new SpokenLines(document.getElementById('spoken'));

// ---- Drawing -------------------------------------------------------------------

function attributeClass(attribute) {
  if (attribute === 7) return '';
  return `f${attribute & 15} b${attribute >> 4}`;
}

// One row of cells as spans of one attribute each; the cursor's cell gets a
// span of its own.
function drawRow(row, cells, offset, columns, cursorColumn) {
  const spans = [];
  let start = 0;
  const cellAttribute = (x) => cells[offset + 2 * x + 1];
  for (let x = 1; x <= columns; ++x) {
    const breaks = x === columns || x === cursorColumn || x - 1 === cursorColumn ||
                   cellAttribute(x) !== cellAttribute(start);
    if (!breaks) continue;
    let text = '';
    for (let i = start; i < x; ++i) text += glyphs[cells[offset + 2 * i]];
    const span = document.createElement('span');
    const names = attributeClass(cellAttribute(start));
    if (names) span.className = names;
    if (start === cursorColumn) span.classList.add('cursor');
    span.textContent = text;
    spans.push(span);
    start = x;
  }
  row.replaceChildren(...spans);
}

// The text of a row of the run, counted from its first (scrollback included),
// as drawn; empty for a row the scrollback no longer holds.
function rowText(row) {
  const onScreen = row - scrolledTaken;
  if (onScreen >= 0) return screenElement.children[onScreen]?.textContent ?? '';
  const kept = scrollbackRows.length + onScreen;
  return kept >= 0 ? scrollbackRows[kept].textContent : '';
}

// The console shows its last rows.  Scrolling needs the layout, which the
// browser makes at its next frame anyway: asked for then, not at each draw.
function scrollToEnd() {
  scrollPending = false;
  consoleElement.scrollTop = consoleElement.scrollHeight;
}

// Rows scrolled off since the last draw move into the scrollback; changed
// rows of the screen are drawn anew.  waiting: the program now waits for a key.
function draw(module, waiting) {
  const started = performance.now();
  const screen = module.screen();
  if (!glyphs) glyphs = module.glyphs();
  if (screenElement.childElementCount !== screen.rows) {
    screenElement.replaceChildren();
    for (let y = 0; y < screen.rows; ++y) {
      const row = document.createElement('div');
      row.className = 'row';
      screenElement.append(row);
    }
    screen.changed.fill(1);
  }
  const first = Math.max(scrolledTaken, screen.scrolledTotal - screen.scrolledCapacity);
  if (first < screen.scrolledTotal) {
    const blocks = document.createDocumentFragment();
    let block = scrollbackElement.lastElementChild;
    for (let n = first; n < screen.scrolledTotal; ++n) {
      if (!block || block.childElementCount === BlockRows) {
        if (block) block.style.setProperty('--rows', BlockRows);
        block = document.createElement('div');
        block.className = 'rows';
        blocks.append(block);
      }
      const row = document.createElement('div');
      row.className = 'row';
      drawRow(row, screen.scrolled, (n % screen.scrolledCapacity) * screen.columns * 2,
              screen.columns, -1);
      block.append(row);
      scrollbackRows.push(row);
    }
    block.style.setProperty('--rows', block.childElementCount);
    scrollbackElement.append(blocks);
    // Rows kept above the screen: as many as the screen keeps for them.
    const excess = scrollbackRows.length - screen.scrolledCapacity;
    if (excess > 0) {
      for (const row of scrollbackRows.splice(0, excess)) row.remove();
      while (scrollbackElement.firstElementChild && !scrollbackElement.firstElementChild.childElementCount) {
        scrollbackElement.firstElementChild.remove();
      }
      const oldest = scrollbackElement.firstElementChild;
      if (oldest) oldest.style.setProperty('--rows', oldest.childElementCount);
    }
  }
  scrolledTaken = screen.scrolledTotal;
  const ending = !run || run.ended;
  for (let y = 0; y < screen.rows; ++y) {
    if (!screen.changed[y]) continue;
    const cursorColumn = !ending && y === screen.cursorY ? screen.cursorX : -1;
    drawRow(screenElement.children[y], screen.cells, y * screen.columns * 2, screen.columns,
            cursorColumn);
  }
  module.screenDrawn();
  // The rows above the cursor are finished; at the end, the cursor's too.
  spoken.finished(screen.scrolledTotal + screen.cursorY + (ending ? 1 : 0), rowText);
  if (!scrollPending) {
    scrollPending = true;
    requestAnimationFrame(scrollToEnd);
  }
  stats.draws += 1;
  stats.waiting = Boolean(waiting);
  stats.lastDrawTime = performance.now();
  stats.lastDrawDuration = stats.lastDrawTime - started;
  if (waiting && !stats.firstPromptTime) stats.firstPromptTime = stats.lastDrawTime;
  requestAnimationFrame(() => { stats.lastFrameTime = performance.now(); });
  if (keyPending) {
    stats.keyToDraw.push(stats.lastDrawTime - stats.lastKeyTime);
    keyPending = false;
  }
}

// The room beside column 80 (--scrollbar-room): 20 px, or the console's
// scrollbar where it is wider, as zoomed out (docs/web.md, "Any window").
let scrollbarRoom = 20;
function keepScrollbarRoom() {
  const room = Math.max(20, Math.ceil(consoleElement.offsetWidth - consoleElement.clientWidth));
  if (room === scrollbarRoom) return;
  scrollbarRoom = room;
  document.documentElement.style.setProperty('--scrollbar-room', `${room}px`);
}
window.addEventListener('load', keepScrollbarRoom);
window.addEventListener('resize', keepScrollbarRoom);

// ---- Keys ----------------------------------------------------------------------

const held = new HeldModifiers();

// What is still to type (a paste larger than the program's queue of key
// events): characters as code points, and key events that came after them;
// typed as the program takes them.
const typing = [];

// Types what is waiting, as far as the program's queue takes it; true when
// something went in.
function typeWaiting(module) {
  let typed = false;
  while (typing.length) {
    const next = typing[0];
    const queued = typeof next === 'number' ? module.typeCharacter(next)
        : module.keyEvent(next.down, next.vk, next.scan, next.character, next.state);
    if (!queued) break;
    typing.shift();
    typed = true;
  }
  return typed;
}

function typeText(text, limit = Infinity) {
  if (!run || run.ended || !run.module) return;
  const {characters, dropped} = typedCharacters(text, limit);
  if (!characters.length) return;
  typing.push(...characters);
  stats.waiting = false;
  typeWaiting(run.module);
  if (dropped) {
    setStatus(`The paste was cut to its first ${limit} characters: ${dropped} ${dropped === 1 ? 'was' : 'were'} dropped.`);
  }
}

function paste(text) { typeText(text, PasteLimit); }

// The keys that paste: Ctrl+V and Shift+Insert.  The browser then sends the
// clipboard's text as a paste event; the program never sees the keys.
function pastes(event) {
  const ctrl = event.ctrlKey && !event.altKey && !event.shiftKey && event.code === 'KeyV';
  const shift = event.shiftKey && !event.ctrlKey && !event.altKey && event.code === 'Insert';
  return ctrl || shift;
}
const pasteKeysDown = new Set();

function onKey(event) {
  if (!run || run.ended) return;
  // Ctrl+C copies a selection, as a console does; without one it interrupts.
  if (event.type === 'keydown' && event.ctrlKey && !event.altKey && event.code === 'KeyC') {
    if (String(window.getSelection())) return;
    if (event.preventDefault) event.preventDefault();
    interrupt();
    return;
  }
  if (event.type === 'keydown' && pastes(event)) {
    pasteKeysDown.add(event.code);
    // The paste goes to the page's own editable element in the console:
    // firefox and WebKitGTK paste nothing for Shift+Insert elsewhere.
    softKeyboard.focus();
    return;
  }
  if (event.type === 'keyup' && pasteKeysDown.delete(event.code)) return;
  const key = consoleKeyEvent(event, held);
  if (key === null) return;
  // Tab, Backspace, the F-keys and Ctrl+letters go to the program, not to
  // the page.
  if (event.preventDefault) event.preventDefault();
  if (!run.module) return;
  if (key.down) {
    stats.lastKeyTime = performance.now();
    keyPending = true;
  }
  stats.waiting = false;
  if (typing.length) {
    typing.push(key);  // after the text before it
    typeWaiting(run.module);
    return;
  }
  run.module.keyEvent(key.down, key.vk, key.scan, key.character, key.state);
}

consoleElement.addEventListener('keydown', onKey);
consoleElement.addEventListener('keyup', onKey);
// Firefox sends the paste of Ctrl+V on an element that is not editable to
// the body: a paste is the console's while the console has the focus.
document.addEventListener('paste', (event) => {
  if (!consoleElement.contains(event.target) && document.activeElement !== consoleElement) return;
  event.preventDefault();
  if (event.clipboardData) paste(event.clipboardData.getData('text/plain'));
});

// A press and a release of a key, as a key of a keyboard gives them.
const KeyNames = {KeyC: 'c'};
function pressKey(code, {ctrl = false} = {}) {
  const key = KeyNames[code] ?? code;
  const modifier = {code: 'ControlLeft', key: 'Control', ctrlKey: true};
  const events = [
    ctrl && {type: 'keydown', ...modifier},
    {type: 'keydown', code, key, ctrlKey: ctrl},
    {type: 'keyup', code, key, ctrlKey: ctrl},
    ctrl && {type: 'keyup', ...modifier, ctrlKey: false},
  ];
  for (const event of events) {
    if (event) onKey({altKey: false, shiftKey: false, ctrlKey: false, ...event});
  }
}

const softKeyboard = new SoftKeyboard(consoleElement, {typeText, press: pressKey, paste});

// The touch keys press their key without taking the focus from the console
// (which would put the on-screen keyboard away).
touchKeys.addEventListener('mousedown', (event) => event.preventDefault());
touchKeys.addEventListener('click', (event) => {
  const button = event.target.closest('button[data-code]');
  if (!button) return;
  const ctrl = button.hasAttribute('data-ctrl');
  // Ctrl+C with text selected copies it, as the keyboard's does.
  if (ctrl && button.dataset.code === 'KeyC' && String(window.getSelection())) {
    document.execCommand('copy');
    return;
  }
  if (document.activeElement !== consoleElement) {
    softKeyboard.touch = true;
    consoleElement.focus({preventScroll: true});
  }
  pressKey(button.dataset.code, {ctrl});
});

// ---- Runs ----------------------------------------------------------------------

function setStatus(text) { statusElement.textContent = text; }

function ended(thisRun, text, exitCode) {
  if (run !== thisRun || thisRun.ended) return;
  thisRun.ended = true;
  typing.length = 0;
  consoleElement.classList.add('ended');
  if (thisRun.module) draw(thisRun.module, false);
  stats.state = 'ended';
  stats.exitCode = exitCode;
  setStatus(text);
  againButton.hidden = false;
}

// Ctrl+C ends the program the platform's way, with no report.
function interrupt() {
  ended(run, `${run.name} was interrupted (Ctrl+C).`, null);
}

// What the program's module asks of the page: to draw, and, before it
// sleeps for a key, whether text is still waiting to be typed.
const webConsole = {
  draw,
  typeWaiting: (module) => module === run?.module && typeWaiting(module),
};

async function start(name) {
  if (run && !run.ended) run.ended = true;  // the old run is dropped as it stands
  const thisRun = {name, module: null, ended: false};
  run = thisRun;
  typing.length = 0;
  stats.program = name;
  stats.firstPromptTime = 0;
  stats.state = 'loading';
  stats.exitCode = null;
  againButton.hidden = true;
  consoleElement.classList.remove('ended');
  scrollbackElement.replaceChildren();
  scrollbackRows.length = 0;
  screenElement.replaceChildren();
  scrolledTaken = 0;
  spoken.reset();
  for (const button of picker.querySelectorAll('button')) {
    button.setAttribute('aria-pressed', String(button.dataset.program === name));
  }
  setStatus(`Loading ${name}…`);
  let module;
  try {
    module = await createProgram(name, {webConsole});
  } catch (error) {
    if (run !== thisRun) return;
    setStatus(`${name} could not be loaded: ${error.message}`);
    stats.state = 'failed';
    return;
  }
  if (run !== thisRun) return;
  thisRun.module = module;
  stats.state = 'running';
  setStatus(`${name} is running.`);
  // The program runs to its first wait (and the page draws) before the
  // focus, which lays the page out.
  const running = module.start();
  if (!thisRun.ended) consoleElement.focus();
  const outcome = await running;
  if ('exitCode' in outcome) {
    ended(thisRun, `${name} ended with exit code ${outcome.exitCode}.`, outcome.exitCode);
  } else {
    ended(thisRun, `${name} stopped: ${outcome.error}`, null);
  }
}

// ---- Offline -------------------------------------------------------------------

// Over http the service worker keeps the site for use with no network.  When
// a new build takes over while the page is open, the next run loads the
// page anew, so that the page and the programs are of one build.  A page
// that came from the network is first claimed by its own build's worker;
// a change of worker after that is a new build.
let newBuild = false;
if ('serviceWorker' in navigator && /^https?:$/.test(window.location.protocol)) {
  let controlled = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (controlled) newBuild = true;
    controlled = true;
  });
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}

function pick(name) {
  if (!ProgramName.test(name)) return;
  const url = new URL(window.location.href);
  url.searchParams.set('program', name);
  if (newBuild) {
    window.location.assign(url);
    return;
  }
  window.history.replaceState(null, '', url);
  start(name);
}

picker.addEventListener('click', (event) => {
  const button = event.target.closest('button[data-program]');
  if (button) pick(button.dataset.program);
});
againButton.addEventListener('click', () => { if (run) pick(run.name); });

if (asked && ProgramName.test(asked)) start(asked);
