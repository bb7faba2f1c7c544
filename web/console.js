// The page: a program picker, the console drawn as rows of text from the
// program's screen cells, the keyboard, and the end of a run with its exit
// code and a way to run again.  Each run is a fresh instance of the
// program's module (programs/NAME.js).
import {consoleKeyEvent, HeldModifiers} from './keys.js';

const consoleElement = document.getElementById('console');
const screenElement = document.getElementById('screen');
const scrollbackElement = document.getElementById('scrollback');
const statusElement = document.getElementById('status');
const againButton = document.getElementById('again');
const picker = document.getElementById('picker');

const ScrollbackLimit = 10000;  // rows kept above the screen
const ProgramName = /^[a-z][a-z0-9_]*$/;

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
    const rows = document.createDocumentFragment();
    for (let n = first; n < screen.scrolledTotal; ++n) {
      const row = document.createElement('div');
      row.className = 'row';
      drawRow(row, screen.scrolled, (n % screen.scrolledCapacity) * screen.columns * 2,
              screen.columns, -1);
      rows.append(row);
    }
    scrollbackElement.append(rows);
    scrolledTaken = screen.scrolledTotal;
    let excess = scrollbackElement.childElementCount - ScrollbackLimit;
    while (excess-- > 0) scrollbackElement.firstElementChild.remove();
  }
  for (let y = 0; y < screen.rows; ++y) {
    if (!screen.changed[y]) continue;
    const cursorColumn = run && !run.ended && y === screen.cursorY ? screen.cursorX : -1;
    drawRow(screenElement.children[y], screen.cells, y * screen.columns * 2, screen.columns,
            cursorColumn);
  }
  module.screenDrawn();
  consoleElement.scrollTop = consoleElement.scrollHeight;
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

// ---- Keys ----------------------------------------------------------------------

const held = new HeldModifiers();

function onKey(event) {
  if (!run || run.ended) return;
  // Ctrl+C copies a selection, as a console does; without one it interrupts.
  if (event.type === 'keydown' && event.ctrlKey && !event.altKey && event.code === 'KeyC') {
    if (String(window.getSelection())) return;
    event.preventDefault();
    interrupt();
    return;
  }
  const key = consoleKeyEvent(event, held);
  if (key === null) return;
  // Tab, Backspace, the F-keys and Ctrl+letters go to the program, not to
  // the page.
  event.preventDefault();
  if (key.down) {
    stats.lastKeyTime = performance.now();
    keyPending = true;
  }
  stats.waiting = false;
  run.module.keyEvent(key.down, key.vk, key.scan, key.character, key.state);
}

consoleElement.addEventListener('keydown', onKey);
consoleElement.addEventListener('keyup', onKey);

// ---- Runs ----------------------------------------------------------------------

function setStatus(text) { statusElement.textContent = text; }

function ended(thisRun, text, exitCode) {
  if (run !== thisRun || thisRun.ended) return;
  thisRun.ended = true;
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

async function start(name) {
  if (run && !run.ended) run.ended = true;  // the old run is dropped as it stands
  const thisRun = {name, module: null, ended: false};
  run = thisRun;
  stats.program = name;
  stats.firstPromptTime = 0;
  stats.state = 'loading';
  stats.exitCode = null;
  againButton.hidden = true;
  consoleElement.classList.remove('ended');
  scrollbackElement.replaceChildren();
  screenElement.replaceChildren();
  scrolledTaken = 0;
  for (const button of picker.querySelectorAll('button')) {
    button.setAttribute('aria-pressed', String(button.dataset.program === name));
  }
  setStatus(`Loading ${name}…`);
  let create;
  try {
    ({default: create} = await import(`./programs/${name}.js`));
  } catch (error) {
    setStatus(`${name} could not be loaded: ${error.message}`);
    stats.state = 'failed';
    return;
  }
  const module = await create({webConsole: {draw}});
  if (run !== thisRun) return;
  thisRun.module = module;
  stats.state = 'running';
  setStatus(`${name} is running.`);
  consoleElement.focus();
  const outcome = await module.start();
  if ('exitCode' in outcome) {
    ended(thisRun, `${name} ended with exit code ${outcome.exitCode}.`, outcome.exitCode);
  } else {
    ended(thisRun, `${name} stopped: ${outcome.error}`, null);
  }
}

function pick(name) {
  if (!ProgramName.test(name)) return;
  const url = new URL(window.location.href);
  url.searchParams.set('program', name);
  window.history.replaceState(null, '', url);
  start(name);
}

picker.addEventListener('click', (event) => {
  const button = event.target.closest('button[data-program]');
  if (button) pick(button.dataset.program);
});
againButton.addEventListener('click', () => { if (run) pick(run.name); });

const asked = new URL(window.location.href).searchParams.get('program');
if (asked && ProgramName.test(asked)) start(asked);
